/*
 * Gives the knob's travel as the control view's frame inset by half the knob on each side, and
 * runs a three-state tracking machine. A press starts tracking, the first move only marks it as
 * moved, later moves set the drag flag, and a release clears both.
 */
#include "controls/time_slider_cell.h"

#include <algorithm>

namespace controls {
namespace {

constexpr double kKnobHalfWidth = 7.0;

}  // namespace

QRectF TimeSliderCell::effectiveRect() const {
  if (controlView_.isNull()) return {};
  const QRectF frame = controlView_->geometry();
  // A frame at x 10 with width 200 gives x 17 and width 186.
  return {frame.x() + kKnobHalfWidth, frame.y(), std::max(frame.width() - 2 * kKnobHalfWidth, 0.0),
          frame.height()};
}

void TimeSliderCell::startTracking() {
  tracking_ = Tracking::kStarted;
  dragging_ = false;
}

void TimeSliderCell::continueTracking() {
  switch (tracking_) {
    case Tracking::kIdle:
      break;
    case Tracking::kStarted:
      tracking_ = Tracking::kMoved;
      break;
    case Tracking::kMoved:
      dragging_ = true;
      break;
  }
}

void TimeSliderCell::stopTracking() {
  tracking_ = Tracking::kIdle;
  dragging_ = false;
}

}  // namespace controls
