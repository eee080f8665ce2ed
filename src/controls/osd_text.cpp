/*
 * Sets up the OSD label from the preferences, draws each text at a size worked out from the
 * parent's height, and hides the line on the second tick of a repeating timer. The constructor
 * reads the font limits, colour and hide interval, then starts the timer. `setStringValue` decides
 * whether a text may be shown and hands it to `render`, which sizes, colours and shows the line.
 * `tryToHide` and `setStringValue` share `shouldHide_`: putting a text up clears it, and each tick
 * either sets it or hides the line.
 */
#include "controls/osd_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "parameters/preference_catalogue.h"

namespace controls {
namespace {

constexpr double kTextPointsPerInch = 72.0;
// The smallest font size ever asked for, so that odd preferences (a maximum
// of 0) still give a font.
constexpr double kSmallestFontSize = 1.0;

}  // namespace

QColor toQColor(const platform::Color& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                          static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

OsdText::OsdText(QWidget* parent, platform::Preferences& preferences)
    : QLabel(parent), ud_(preferences), autoHideTimer_(new QTimer(this)) {
  parameters::registerOsdTextDefaults(ud_);
  fontSizeMin_ = ud_.doubleForKey(QStringLiteral("OSDFontSizeMin"));
  fontSizeMax_ = ud_.doubleForKey(QStringLiteral("OSDFontSizeMax"));
  // The size grows in a straight line with the parent's height, from the minimum at 300 pixels to
  // the maximum at 900. For example, with minimum 10 and maximum 70 the ratio is 0.1 and the
  // offset -20, so a 600-pixel parent gives 40.
  fontSizeRatio_ = (fontSizeMax_ - fontSizeMin_) / 600.0;
  fontSizeOffset_ = (3.0 * fontSizeMin_ - fontSizeMax_) / 2.0;
  // This is the size `fontSize()` reports before any text has been rendered.
  fontSize_ = std::max(fontSizeMin_, kSmallestFontSize);
  frontColor_ = toQColor(
      ud_.colorForKey(QStringLiteral("OSDFrontColor")).value_or(platform::Color::white(1.0, 1.0)));

  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAutoFillBackground(false);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setOffset(1, 1);  // (1, -1) in a y-up system
  shadow->setColor(Qt::black);
  shadow->setBlurRadius(8);
  setGraphicsEffect(shadow);

  setOpacity(0);
  autoHideTimer_->setTimerType(Qt::CoarseTimer);
  connect(autoHideTimer_, &QTimer::timeout, this, &OsdText::tryToHide);
  setAutoHideTimeInterval(ud_.doubleForKey(QStringLiteral("OSDAutoHideTime")));
}

OsdText::~OsdText() { autoHideTimer_->stop(); }

void OsdText::setStringValue(const std::optional<QString>& text, std::int32_t owner,
                             bool updateTimer) {
  if (!active_) return;
  // A refresh only redraws a line that is showing and belongs to the same owner.
  if (!updateTimer && !(opacity_ > 0 && owner == owner_)) return;
  // With no text given, the label's current text is drawn again.
  render(text.value_or(QLabel::text()));
  if (updateTimer) {
    owner_ = owner;
    // Clearing the flag makes the next tick only arm the hide, so the countdown restarts without
    // restarting the timer.
    shouldHide_ = false;
  }
}

void OsdText::setAutoHideTimeInterval(double seconds) {
  // Written as a negated comparison so that NaN is rejected as well.
  if (!(seconds > 0)) return;
  autoHideTimer_->stop();
  autoHideTimeInterval_ = seconds;
  // With the default of 5 seconds, the period is (5 + 1) / 2 × 1000 = 3000 ms.
  const double periodMs = (seconds + 1.0) / 2.0 * 1000.0;
  // The period is clamped before rounding, so that the conversion to int cannot overflow.
  const double longest = static_cast<double>(std::numeric_limits<int>::max());
  autoHideTimer_->start(static_cast<int>(std::lround(std::min(periodMs, longest))));
}

void OsdText::tryToHide() {
  if (!shouldHide_) {
    shouldHide_ = true;
    return;
  }
  setOpacity(0);
}

void OsdText::resetPosition() {
  const QWidget* parent = parentWidget();
  if (parent == nullptr) return;
  setGeometry(20, 25, std::max(parent->width() - 40, 0), height());
}

double OsdText::fontSizeForParentHeight() const {
  const QWidget* parent = parentWidget();
  const double height = parent != nullptr ? parent->height() : 0.0;
  double size = fontSizeRatio_ * height + fontSizeOffset_;
  size = std::max(size, fontSizeMin_);
  size = std::min(size, fontSizeMax_);
  // A size that is not finite, which can come from non-finite preferences, falls back to 1.
  return std::isfinite(size) ? std::max(size, kSmallestFontSize) : kSmallestFontSize;
}

void OsdText::render(const QString& text) {
  fontSize_ = fontSizeForParentHeight();
  QFont font(QStringLiteral("Helvetica"));
  font.setStyleHint(QFont::SansSerif);
  // Sizes are in device-independent pixels like the parent's height; Qt's
  // point sizes depend on the screen's logical resolution.
  font.setPointSizeF(fontSize_ * kTextPointsPerInch / logicalDpiY());
  setFont(font);

  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, frontColor_);
  setPalette(colours);

  setText(text);
  // The line is as high as the font asks, so large sizes are not cut off;
  // its top stays where it is.
  const QMargins margins = contentsMargins();
  resize(width(), QFontMetrics(font, this).height() + margins.top() + margins.bottom());
  setOpacity(1);
}

void OsdText::setOpacity(double opacity) {
  opacity_ = opacity;
  // Hiding stands in for opacity, because the widget already carries the shadow effect.
  setHidden(opacity_ <= 0);
}

}  // namespace controls
