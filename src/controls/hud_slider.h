#pragma once
// A dark horizontal slider for the controller (the time and volume sliders).
// Its value is a double; the underlying QSlider holds it in thousandths so the
// accessibility layer still sees an ordinary slider.
//
// A press anywhere on the track moves the knob there at once, and every drag
// step follows the pointer; both report `userMoved` with the new value. The
// tracking calls of the TimeSliderCell follow the press, moves and release,
// so `cell().isDragging()` tells a drag from a click.
//
// Threads: main thread only.

#include <QList>
#include <QSlider>
#include <limits>

#include "controls/time_slider_cell.h"

namespace controls {

class HudSlider : public QSlider {
  Q_OBJECT
 public:
  explicit HudSlider(QWidget* parent = nullptr);

  double doubleValue() const { return value() / kScale; }
  void setDoubleValue(double value);
  double maximumValue() const { return maximum() / kScale; }
  double minimumValue() const { return minimum() / kScale; }
  void setRange(double minimum, double maximum);

  const TimeSliderCell& cell() const { return cell_; }

  // The value at `x` in the slider's own coordinates, along the track.
  double valueAt(int x) const;

  // Values marked on the track: ticks (chapter starts) and a shaded range
  // with its two ends (the A-B loop; an end that is not set is NaN, and a
  // range with only its start shows that end alone).
  void setTicks(QList<double> values);
  void setMarkedRange(double from, double to);
  const QList<double>& ticks() const { return ticks_; }
  double markedFrom() const { return markFrom_; }
  double markedTo() const { return markTo_; }

 signals:
  void userMoved(double value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  static constexpr double kScale = 1000.0;
  static constexpr int kKnobHalf = 7;  // the track stops this short of each end
  void moveTo(int x);

  // The x of `value` on the track.
  qreal xOf(double value) const;

  TimeSliderCell cell_;
  bool pressed_ = false;
  QList<double> ticks_;
  double markFrom_ = std::numeric_limits<double>::quiet_NaN();
  double markTo_ = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace controls
