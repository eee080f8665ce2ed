/*
 * Turns window-size and picture-scale requests into either a new window frame or a change to the
 * layer's scale and offset. The windowed calls read the current frame from the stored environment
 * and hand their raw target to the shared frame fitting; they change nothing themselves. The
 * full-screen calls write the layer directly and return nothing. The environment is copied once at
 * construction, so its current frame is the one captured then.
 */
#include "display/window_geometry.h"

#include <algorithm>
#include <utility>

#include "display/frame_fitting.h"

namespace display {
namespace {

constexpr double kScaleStepLimit = 0.2;
constexpr double kSmallestScale = 0.05;

// Example: scale 0.1 with delta -0.5 steps by -0.2 to -0.1, then is held at 0.05.
double steppedScale(double scale, double delta) {
  return std::max(kSmallestScale, scale + std::clamp(delta, -kScaleStepLimit, kScaleStepLimit));
}

}  // namespace

WindowGeometry::WindowGeometry(DisplayLayer& layer, WindowEnvironment environment)
    : layer_(layer), environment_(std::move(environment)) {
  // The layer's ratio replaces whatever ratio the environment brought in.
  environment_.originalAspectRatio = layer_.originalAspectRatio();
}

QRectF WindowGeometry::calculateFrameFrom(const QRectF& frame, double ratio, unsigned mode) const {
  return display::calculateFrameFrom(frame, ratio, mode, environment_);
}

QRectF WindowGeometry::zoomToSize(float factor) const {
  const QSizeF size = layer_.displaySize() * static_cast<double>(factor);
  const QRectF content = environment_.contentRect(environment_.currentFrame);
  // Example: content (100, 100, 800x450) and a 960x540 target give x = 100 - 80 = 20 and y = 100 -
  // 45 = 55, which keeps the same centre.
  const QRectF target(content.x() - (size.width() - content.width()) / 2,
                      content.y() - (size.height() - content.height()) / 2, size.width(),
                      size.height());
  return calculateFrameFrom(environment_.frameRect(target), layer_.aspectRatio(),
                            fit_mode::kKeepDiagonalCentred);
}

void WindowGeometry::zoomToSizeInFullScreen(float factor) {
  const QSizeF size = layer_.displaySize() * static_cast<double>(factor);
  const QSizeF bounds = layer_.bounds();
  // A layer with no size would divide by zero below.
  if (bounds.width() <= 0 || bounds.height() <= 0) return;
  const double ratio = layer_.aspectRatio();
  // Example: bounds 1920x1080, target 960x540, ratio 16/9: both terms are 0.5, so a (1, 1) scale
  // becomes (0.5, 0.5).
  const double multiplier = std::max(std::min(size.width(), ratio * size.height()) / bounds.width(),
                                     size.height() / bounds.height());
  const QSizeF scale = layer_.scaleRatio();
  layer_.setScaleRatio({scale.width() * multiplier, scale.height() * multiplier});
}

QRectF WindowGeometry::changeWindowSizeBy(QSizeF delta) const {
  QRectF frame = environment_.currentFrame;
  // The delta is a fraction of the current size: 800x600 with (0.1, 0.1) becomes 880x660, moved by
  // (-40, -30).
  frame.setRect(frame.x() - delta.width() * frame.width() / 2,
                frame.y() - delta.height() * frame.height() / 2,
                frame.width() + delta.width() * frame.width(),
                frame.height() + delta.height() * frame.height());
  return calculateFrameFrom(frame, layer_.aspectRatio(), fit_mode::kKeepDiagonalCentred);
}

void WindowGeometry::changeFrameScaleRatioBy(QSizeF delta) {
  const QSizeF scale = layer_.scaleRatio();
  layer_.setScaleRatio(
      {steppedScale(scale.width(), delta.width()), steppedScale(scale.height(), delta.height())});
}

void WindowGeometry::resetFrameScaleRatio() { layer_.setScaleRatio({1, 1}); }

void WindowGeometry::moveFrameToCenter() { layer_.setPositoinOffsetRatio({0, 0}); }

}  // namespace display
