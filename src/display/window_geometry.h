#pragma once
// The window's size steps and the full-screen picture scale, on top of the
// frame fitting: zoom to a multiple of the video's display size, grow or
// shrink the window by a fraction, and step, reset or re-centre the picture's
// scale and pan offset in full screen. It computes target frames; setting
// them on the window (animated or not) is the window's job.
//
// Coordinates are Qt's (see window_environment.h). Resizing "about the
// centre" keeps the rectangle's centre, which is the same rule whichever way
// y points.
//
// Threads: main thread (it changes the layer it was given).

#include <QRectF>
#include <QSizeF>

#include "display/display_layer.h"
#include "display/window_environment.h"

namespace display {

class WindowGeometry {
 public:
  // `layer` is not owned and must outlive this object. The environment's
  // original aspect ratio is taken from the layer.
  WindowGeometry(DisplayLayer& layer, WindowEnvironment environment);

  // The frame fitting (frame_fitting.h) in this window's environment.
  QRectF calculateFrameFrom(const QRectF& frame, double ratio, unsigned mode) const;

  // Windowed zoom: a content area of the layer's display size times
  // `factor`, centred on the current content rectangle, fitted to the layer's
  // aspect ratio (keep the diagonal, centre). Returns the window frame to set.
  QRectF zoomToSize(float factor) const;

  // Full-screen zoom: scales the layer's picture so that it shows the display
  // size times `factor` (the wider of the two measures wins), then the window
  // redisplays. Nothing happens while the layer has no size yet.
  void zoomToSizeInFullScreen(float factor);

  // Windowed only: the current frame grown by (1 + dw, 1 + dh) about its
  // centre, then fitted to the layer's aspect ratio (keep the diagonal,
  // centre). Returns the window frame to set.
  QRectF changeWindowSizeBy(QSizeF delta) const;

  // Steps the layer's picture scale: each delta is cut to +-0.2 (sign kept),
  // and no scale goes below 0.05.
  void changeFrameScaleRatioBy(QSizeF delta);
  // Scale back to (1, 1).
  void resetFrameScaleRatio();
  // Pan offset back to (0, 0).
  void moveFrameToCenter();

 private:
  DisplayLayer& layer_;
  WindowEnvironment environment_;
};

}  // namespace display
