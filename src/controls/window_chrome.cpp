/*
 * Draws the player window's own frame pieces over the content: a fading base widget whose opacity
 * effect also decides visibility, a title bar with four buttons and the window's title, and a
 * corner resize grip. The first piece constructed registers one accessibility factory, so
 * assistive programs see the bar as a title bar named by the current title and the grip as a grip.
 * The title bar filters its top-level window's events to copy each title change, repaint and
 * announce the new name. Neither piece follows its superview's size by itself; resetPosition
 * re-anchors it.
 */
#include "controls/window_chrome.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "platform/localization.h"

namespace controls {
namespace {

// Assistive programs read the bar as a title bar named by the title, and
// the grip as a grip.
class AccessibleChrome : public QAccessibleWidget {
 public:
  AccessibleChrome(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      // For the grip the cast yields null, so it keeps the default name, which is its accessible
      // name set in its constructor.
      if (const auto* bar = qobject_cast<const WindowTitleBar*>(widget())) return bar->title();
    }
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* chromeFactory(const QString& className, QObject* object) {
  // Qt consults the factory for every object it builds an interface for; anything but a widget is
  // left to other factories.
  if (!object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // The names compared carry the namespace, as the meta-object reports class names.
  if (className == QLatin1String("controls::WindowTitleBar")) {
    return new AccessibleChrome(widget, QAccessible::TitleBar);
  }
  if (className == QLatin1String("controls::ResizeGrip")) {
    return new AccessibleChrome(widget, QAccessible::Grip);
  }
  return nullptr;
}

void installAccessibility() {
  // A function-local static runs the lambda once, so however many pieces are built the factory is
  // installed a single time.
  static const bool installed = [] {
    QAccessible::installFactory(chromeFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace

FadingWidget::FadingWidget(QWidget* parent)
    : QWidget(parent), effect_(new QGraphicsOpacityEffect(this)) {
  // Runs in every FadingWidget constructor, so the factory is in place before any title bar or
  // grip can be queried.
  installAccessibility();
  setFocusPolicy(Qt::NoFocus);
  setGraphicsEffect(effect_);
}

// A hidden widget reports 0 whatever opacity the effect still holds, so alpha 0 and hidden are one
// state to callers.
double FadingWidget::alphaValue() const { return isVisible() ? effect_->opacity() : 0.0; }

void FadingWidget::setAlphaValue(double alpha) {
  // Example: a hidden widget whose effect holds 1 gets setAlphaValue(0); alphaValue() is already
  // 0, so nothing changes.
  if (alpha == alphaValue()) return;
  effect_->setOpacity(alpha);
  // Any positive alpha shows the widget; 0 or below hides it, so it takes no clicks.
  setVisible(alpha > 0);
}

// Accepting stops the release from propagating to the parent widget.
void FadingWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// --- title bar ---

WindowTitleBar::WindowTitleBar(QWidget* superview) : FadingWidget(superview) {
  setAccessibleName(platform::localized("Title bar"));
  closeButton = new HudButton(HudButton::Glyph::kClose, platform::localized("Close"), this);
  minimizeButton =
      new HudButton(HudButton::Glyph::kMinimize, platform::localized("Minimize"), this);
  zoomButton = new HudButton(HudButton::Glyph::kZoom, platform::localized("Zoom"), this);
  menuButton = new HudButton(HudButton::Glyph::kMenu, platform::localized("Main Menu"), this);
  // The buttons at the right end, as this desktop's windows have them.
  auto* row = new QHBoxLayout(this);
  // Six pixels before the menu button and four after the close button.
  row->setContentsMargins(6, 0, 4, 0);
  row->setSpacing(0);
  row->addWidget(menuButton);
  // The stretch pushes the last three buttons to the right end and leaves the middle for the
  // painted title.
  row->addStretch(1);
  row->addWidget(minimizeButton);
  row->addWidget(zoomButton);
  row->addWidget(closeButton);
  // The superview must not be null; its top-level window supplies the title.
  QWidget* window = superview->window();
  title_ = window->windowTitle();
  // The filter sits on the top-level window, because title changes arrive there, not at the
  // superview.
  window->installEventFilter(this);
  resetPosition();
}

void WindowTitleBar::resetPosition() {
  if (const QWidget* superview = parentWidget()) {
    // Spans the full width at the fixed height kHeight, 24 pixels.
    setGeometry(0, 0, superview->width(), kHeight);
  }
}

bool WindowTitleBar::eventFilter(QObject* watched, QEvent* event) {
  // Only the own top-level window's title changes count; other events pass untouched.
  if (event->type() == QEvent::WindowTitleChange && watched == window()) {
    title_ = window()->windowTitle();
    update();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
  }
  // Never consumes an event; the window still handles each one itself.
  return QWidget::eventFilter(watched, event);
}

void WindowTitleBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The title's centring and elision depend on the width, so a resize repaints.
  update();
}

void WindowTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  // Any other button goes to the base handler, which lets the event reach the parent.
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  emit doubleClicked();
  event->accept();
}

void WindowTitleBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Dark glass, lighter at the top, with a thin line under it.
  QLinearGradient fill(0, 0, 0, height());
  fill.setColorAt(0, QColor::fromRgbF(0.22, 0.22, 0.22, 0.92));
  fill.setColorAt(1, QColor::fromRgbF(0.08, 0.08, 0.08, 0.92));
  p.fillRect(rect(), fill);
  p.setPen(QColor::fromRgbF(0.35, 0.35, 0.35));
  p.drawLine(0, height() - 1, width(), height() - 1);
  // The title centred on the whole bar while it fits beside the buttons,
  // else elided between the left edge and the buttons.
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  // Reserves three close-button widths plus 10 on each side, so the text box stays centred on the
  // whole bar. Example: 20-pixel buttons give 70; a 400-wide bar leaves room 260, a box from 70 to
  // 330 centred at 200.
  const int buttons = 3 * closeButton->width() + 10;
  // Room never goes negative on a bar narrower than both reserves.
  const int room = std::max(0, width() - 2 * buttons);
  // ElideMiddle keeps both ends of the title and drops its middle.
  const QString shown = QFontMetrics(font).elidedText(title_, Qt::ElideMiddle, room);
  p.setPen(QColor(225, 225, 225));
  p.drawText(QRect(buttons, 0, room, height()), Qt::AlignCenter | Qt::TextSingleLine, shown);
}

// --- resize grip ---

ResizeGrip::ResizeGrip(QWidget* superview) : FadingWidget(superview) {
  setAccessibleName(platform::localized("Resize"));
  // A fixed 16 by 16 square.
  setFixedSize(kSize, kSize);
  setCursor(Qt::SizeFDiagCursor);
  resetPosition();
}

void ResizeGrip::resetPosition() {
  if (const QWidget* superview = parentWidget()) {
    // Puts the square flush with the superview's bottom-right corner.
    move(superview->width() - kSize, superview->height() - kSize);
  }
}

void ResizeGrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Three short diagonals in the corner.
  p.setPen(QPen(QColor(220, 220, 220, 200), 1.2, Qt::SolidLine, Qt::RoundCap));
  for (int i = 1; i <= 3; ++i) {
    const qreal d = 4.0 * i;
    // With kSize 16 each line runs from (13.5, 13.5 - d) to (13.5 - d, 13.5) for d = 4, 8, 12:
    // three parallel diagonals growing toward the corner, inset so the round caps stay inside.
    p.drawLine(QPointF(kSize - 2.5, kSize - 2.5 - d), QPointF(kSize - 2.5 - d, kSize - 2.5));
  }
}

}  // namespace controls
