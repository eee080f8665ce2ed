#pragma once
// What the controller needs of its time slider beyond the slider itself: the
// track's extent for placing time hints, and whether the knob is being
// dragged (a drag seeks in the engine's fast mode).
//
// The slider feeds the tracking calls from its mouse events: `startTracking`
// on the press on the knob or track, `continueTracking` on every move while
// the button is held, `stopTracking` on the release.
//
// `isDragging` turns true on the second move of a tracking, not on the press
// or the first move (a click with a little jitter is not a drag), and turns
// false again when tracking stops, so a plain click after a drag is a click.
//
// Threads: main thread only. The control view is watched, not owned: once it
// is destroyed the rectangle is empty.

#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace controls {

class TimeSliderCell {
 public:
  explicit TimeSliderCell(const QWidget* controlView = nullptr) : controlView_(controlView) {}

  const QWidget* controlView() const { return controlView_; }
  void setControlView(const QWidget* view) { controlView_ = view; }

  // The control view's frame (in its parent's coordinates) less the knob's
  // half-width, 7 points, on each side: x + 7, width - 14. A view narrower
  // than 14 points gives width 0, which callers dividing by it must check.
  // Empty without a control view.
  QRectF effectiveRect() const;

  bool isDragging() const { return dragging_; }

  void startTracking();
  void continueTracking();
  void stopTracking();

 private:
  enum class Tracking { kIdle, kStarted, kMoved };

  QPointer<const QWidget> controlView_;
  Tracking tracking_ = Tracking::kIdle;
  bool dragging_ = false;
};

}  // namespace controls
