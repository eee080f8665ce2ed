/*
 * Horizontal slider that keeps double values as scaled integers and handles left-button presses
 * itself. setDoubleValue and setRange multiply by kScale, clamp to ±2e9 so the rounded result fits
 * an int, and store it in QSlider. A press or drag maps the pointer's x to a value with valueAt,
 * sets it, and emits userMoved; any other press goes to QSlider. paintEvent draws the track, the
 * marked range, the ticks, the filled part and the knob, placing values with xOf, the inverse of
 * valueAt.
 */
#include "controls/hud_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace controls {

HudSlider::HudSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent), cell_(this) {
  setFocusPolicy(Qt::NoFocus);
  setFixedHeight(18);
  setMinimumWidth(40);
}

void HudSlider::setDoubleValue(double value) {
  // The clamp comes before lround, so a huge or infinite value saturates instead of overflowing
  // the int.
  setValue(static_cast<int>(std::lround(std::clamp(value * kScale, -2.0e9, 2.0e9))));
}

void HudSlider::setRange(double minimum, double maximum) {
  QSlider::setRange(static_cast<int>(std::lround(std::clamp(minimum * kScale, -2.0e9, 2.0e9))),
                    static_cast<int>(std::lround(std::clamp(maximum * kScale, -2.0e9, 2.0e9))));
}

double HudSlider::valueAt(int x) const {
  // The span leaves out half a knob at each end. x = kKnobHalf maps to the minimum, width −
  // kKnobHalf to the maximum, and the midpoint to halfway.
  const int span = width() - 2 * kKnobHalf;
  // A slider with no width to spare, or with an empty range, maps every x to the minimum.
  if (span <= 0 || maximum() <= minimum()) return minimumValue();
  const double fraction = std::clamp(double(x - kKnobHalf) / span, 0.0, 1.0);
  return minimumValue() + fraction * (maximumValue() - minimumValue());
}

void HudSlider::moveTo(int x) {
  const double v = valueAt(x);
  setDoubleValue(v);
  // This is emitted on the press and on every drag step, even when the value did not change.
  emit userMoved(v);
}

void HudSlider::mousePressEvent(QMouseEvent* event) {
  // Disabled sliders and presses of other buttons get QSlider's own handling.
  if (event->button() != Qt::LeftButton || !isEnabled()) return QSlider::mousePressEvent(event);
  pressed_ = true;
  cell_.startTracking();
  moveTo(qRound(event->position().x()));
  event->accept();
}

void HudSlider::mouseMoveEvent(QMouseEvent* event) {
  // Without a press taken by this slider, moves and releases fall through to QSlider.
  if (!pressed_) return QSlider::mouseMoveEvent(event);
  cell_.continueTracking();
  moveTo(qRound(event->position().x()));
  event->accept();
}

void HudSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return QSlider::mouseReleaseEvent(event);
  pressed_ = false;
  cell_.stopTracking();
  event->accept();
}

void HudSlider::setTicks(QList<double> values) {
  ticks_ = std::move(values);
  update();
}

void HudSlider::setMarkedRange(double from, double to) {
  markFrom_ = from;
  markTo_ = to;
  update();
}

qreal HudSlider::xOf(double value) const {
  const double lo = minimumValue(), hi = maximumValue();
  // With an empty range, every value sits at the left end of the track.
  const double fraction = hi > lo ? std::clamp((value - lo) / (hi - lo), 0.0, 1.0) : 0.0;
  return kKnobHalf + fraction * std::max(0, width() - 2 * kKnobHalf);
}

void HudSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal mid = height() / 2.0;
  const QRectF track(kKnobHalf, mid - 2, std::max(0, width() - 2 * kKnobHalf), 4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, isEnabled() ? 60 : 25));
  p.drawRoundedRect(track, 2, 2);
  // A disabled slider, or one with an empty range, shows only the bare track.
  if (!isEnabled() || maximum() <= minimum()) return;
  // The loop's range, shaded, and its ends as bars across the track.
  const bool hasFrom = !std::isnan(markFrom_), hasTo = !std::isnan(markTo_);
  // The shading needs both ends and to > from, but each set end still gets its bar.
  if (hasFrom && hasTo && markTo_ > markFrom_) {
    p.setBrush(QColor(255, 196, 0, 90));
    p.drawRect(QRectF(QPointF(xOf(markFrom_), mid - 5), QPointF(xOf(markTo_), mid + 5)));
  }
  p.setBrush(QColor(255, 196, 0));
  for (const auto& [has, value] : {std::pair{hasFrom, markFrom_}, std::pair{hasTo, markTo_}}) {
    if (has) p.drawRect(QRectF(xOf(value) - 1, mid - 6, 2, 12));
  }
  // Chapter starts as small ticks under the track.
  p.setBrush(QColor(255, 255, 255, 150));
  for (const double tick : ticks_) {
    // Ticks at or below the minimum are skipped, so a chapter at the very start adds no tick.
    if (tick > minimumValue()) p.drawRect(QRectF(xOf(tick) - 0.5, mid + 3, 1.5, 4));
  }
  // The filled part and the knob come from the integer value, as a fraction of the integer range.
  const double fraction =
      std::clamp(double(value() - minimum()) / double(maximum() - minimum()), 0.0, 1.0);
  const qreal x = track.left() + fraction * track.width();
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawRoundedRect(QRectF(track.left(), track.top(), x - track.left(), track.height()), 2, 2);
  p.setBrush(QColor(235, 235, 235));
  p.drawEllipse(QPointF(x, mid), kKnobHalf - 1, kKnobHalf - 1);
}

}  // namespace controls
