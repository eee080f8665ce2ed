/*
 * Builds the controller panel's widgets and layout, paints its rounded gradient background, and
 * turns left-button drags on that background into `dragged` deltas. The constructor creates the
 * buttons, both sliders and the two time labels, stacks the button row, the time row and the
 * hidden auxiliary row in one vertical layout, and fixes the panel's height to that layout's hint;
 * setAuxiliaryRowShown recomputes the height when the row folds or unfolds. Visibility follows
 * opacity: setAlphaValue hides the panel at zero, and alphaValue reports zero while it is hidden.
 * The drag state lives in dragFrom_, which is set on a left press, advanced on each move and
 * cleared on release.
 */
#include "controls/controller_panel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/localization.h"

namespace controls {
namespace {

QLabel* timeLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAccessibleName(name);
  label->setFocusPolicy(Qt::NoFocus);
  QFont font = label->font();
  font.setPixelSize(11);
  font.setStyleHint(QFont::Monospace);
  label->setFont(font);
  // The minimum width is measured on "-000:00:00" in this font, a signed time with three hour
  // digits.
  label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("-000:00:00")));
  label->setAlignment(Qt::AlignCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(225, 225, 225));
  label->setPalette(palette);
  return label;
}

// An editable number of the auxiliary row, with its caption before it.
ArrowTextField* numberField(const QString& caption, QHBoxLayout* row, QWidget* parent,
                            const NumberFormatter* formatter) {
  // The caption and the field share the same accessible name and the same 11-pixel font, taken
  // from the label.
  auto* label = new QLabel(caption, parent);
  label->setAccessibleName(caption);
  label->setFocusPolicy(Qt::NoFocus);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(200, 200, 200));
  label->setPalette(palette);
  auto* field = new ArrowTextField(parent);
  field->setAccessibleName(caption);
  field->setFormatter(formatter);
  field->setFixedWidth(48);
  field->setAlignment(Qt::AlignRight);
  // Editable by a click; otherwise the keys stay with the video.
  field->setFocusPolicy(Qt::ClickFocus);
  field->setStyleSheet(QStringLiteral(
      "QLineEdit { background: rgba(255,255,255,30); color: rgb(235,235,235);"
      " border: 1px solid rgba(255,255,255,60); border-radius: 3px; padding: 0 3px; }"
      "QLineEdit:disabled { color: rgba(255,255,255,90); }"));
  QFont font = label->font();
  font.setPixelSize(11);
  label->setFont(font);
  field->setFont(font);
  row->addWidget(label);
  row->addWidget(field);
  // The 8-pixel gap separates this caption and field from the next pair in the row.
  row->addSpacing(8);
  return field;
}

}  // namespace

ControllerPanel::ControllerPanel(QWidget* parent)
    : QWidget(parent), effect_(new QGraphicsOpacityEffect(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(platform::localized("Controller"));
  setFocusPolicy(Qt::NoFocus);
  setGraphicsEffect(effect_);

  playButton = new HudButton(HudButton::Glyph::kPlay, platform::localized("Play/Pause"), this);
  previousButton =
      new HudButton(HudButton::Glyph::kPrevious, platform::localized("Previous Episode"), this);
  nextButton = new HudButton(HudButton::Glyph::kNext, platform::localized("Next Episode"), this);
  volumeButton = new HudButton(HudButton::Glyph::kVolume, platform::localized("Mute"), this);
  fillScreenButton =
      new HudButton(HudButton::Glyph::kFillScreen, platform::localized("Fill Screen"), this);
  fullScreenButton =
      new HudButton(HudButton::Glyph::kFullScreen, platform::localized("Full Screen"), this);
  auxiliaryButton =
      new HudButton(HudButton::Glyph::kAuxiliary, platform::localized("Auxiliary Controls"), this);
  // The auxiliary button's check state drives the row through the toggled connection at the end of
  // the constructor. Play, volume, fill-screen and full-screen use their check state to pick the
  // other face of their glyph. Previous and next stay plain push buttons.
  auxiliaryButton->setCheckable(true);
  for (HudButton* b : {playButton, volumeButton, fillScreenButton, fullScreenButton}) {
    b->setCheckable(true);
  }
  volumeSlider = new HudSlider(this);
  volumeSlider->setAccessibleName(platform::localized("Volume"));
  volumeSlider->setFixedWidth(80);
  timeSlider = new HudSlider(this);
  timeSlider->setAccessibleName(platform::localized("Time"));
  elapsedText = timeLabel(platform::localized("Elapsed Time"), this);
  alternateText = timeLabel(platform::localized("Remaining Time"), this);

  // Volume sits at the left, the episode and play buttons sit between two equal stretches, and the
  // auxiliary, fill and full-screen buttons sit at the right.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  buttons->addWidget(volumeButton);
  buttons->addWidget(volumeSlider);
  buttons->addStretch(1);
  buttons->addWidget(previousButton);
  buttons->addWidget(playButton);
  buttons->addWidget(nextButton);
  buttons->addStretch(1);
  buttons->addWidget(auxiliaryButton);
  buttons->addWidget(fillScreenButton);
  buttons->addWidget(fullScreenButton);

  auto* time = new QHBoxLayout;
  time->setSpacing(4);
  time->addWidget(elapsedText);
  time->addWidget(timeSlider, 1);
  time->addWidget(alternateText);

  auxiliaryRow = new QWidget(this);
  auxiliaryRow->setAccessibleName(platform::localized("Auxiliary Controls"));
  auxiliaryRow->setFocusPolicy(Qt::NoFocus);
  auto* aux = new QHBoxLayout(auxiliaryRow);
  // The 2-pixel top margin is the row's only margin.
  aux->setContentsMargins(0, 2, 0, 0);
  aux->addStretch(1);
  speedField = numberField(platform::localized("Speed"), aux, auxiliaryRow, &formatter_);
  subDelayField = numberField(platform::localized("Sub Delay"), aux, auxiliaryRow, &formatter_);
  audioDelayField = numberField(platform::localized("Audio Delay"), aux, auxiliaryRow, &formatter_);
  aux->addStretch(1);
  // The row starts hidden, so the fixed height set below covers only the two rows above it.
  auxiliaryRow->hide();

  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(10, 6, 10, 6);
  rows->setSpacing(2);
  rows->addLayout(buttons);
  rows->addLayout(time);
  rows->addWidget(auxiliaryRow);
  // This must follow the layout setup, because sizeHint comes from the layout. The height stays
  // fixed until setAuxiliaryRowShown sets it again.
  setFixedHeight(sizeHint().height());
  connect(auxiliaryButton, &QAbstractButton::toggled, this, &ControllerPanel::setAuxiliaryRowShown);
}

void ControllerPanel::setAuxiliaryRowShown(bool shown) {
  // Setting the check first keeps the button in step when this is called directly. That call
  // re-enters through toggled at most once, since a second setChecked with the same value emits
  // nothing.
  auxiliaryButton->setChecked(shown);
  auxiliaryRow->setVisible(shown);
  // The panel grows upwards, so its bottom stays where it was.
  const int bottom = geometry().bottom();
  setFixedHeight(layout()->totalSizeHint().height());
  move(x(), std::max(0, bottom - height() + 1));
}

// While the panel is hidden this reports 0, whatever opacity the effect still holds.
double ControllerPanel::alphaValue() const { return isVisible() ? effect_->opacity() : 0.0; }

void ControllerPanel::setAlphaValue(double alpha) {
  effect_->setOpacity(alpha);
  // Any positive alpha shows the panel; zero or less hides it.
  setVisible(alpha > 0);
}

void ControllerPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Dark glass: a vertical gradient with a lighter top edge.
  QLinearGradient fill(0, 0, 0, height());
  fill.setColorAt(0, QColor::fromRgbF(0.22, 0.22, 0.22));
  fill.setColorAt(0.3, QColor::fromRgbF(0.15, 0.15, 0.15));
  fill.setColorAt(0.33, QColor::fromRgbF(0.09, 0.09, 0.09));
  fill.setColorAt(1, QColor::fromRgbF(0.05, 0.05, 0.05));
  p.setPen(QPen(QColor::fromRgbF(0.45, 0.45, 0.45), 1));
  p.setBrush(fill);
  // The half-pixel inset puts the 1-pixel pen on pixel centres inside the widget, so the border is
  // not cut off at the edges.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void ControllerPanel::mousePressEvent(QMouseEvent* event) {
  // Only the left button starts a drag. Every press is accepted, so none reaches the superview.
  if (event->button() == Qt::LeftButton) dragFrom_ = event->globalPosition();
  event->accept();
}

void ControllerPanel::mouseMoveEvent(QMouseEvent* event) {
  // Moves without a left press on the panel do nothing.
  if (!dragFrom_) return;
  const QPointF delta = event->globalPosition() - *dragFrom_;
  // Each delta runs from the previous step, not from the press point, so the receiver has to add
  // the deltas up.
  dragFrom_ = event->globalPosition();
  emit dragged(delta.toPoint());
  event->accept();
}

void ControllerPanel::mouseReleaseEvent(QMouseEvent* event) {
  // A release of any button ends the drag.
  dragFrom_.reset();
  event->accept();
}

}  // namespace controls
