#include "display/frame_fitting.h"

#include <algorithm>
#include <cmath>

namespace display {
namespace {

bool hasArea(const QRectF& rect) { return rect.width() > 0 && rect.height() > 0; }

bool isUsableRatio(double ratio) { return std::isfinite(ratio) && ratio > 0; }

// The ratio in force: the one asked for, else the video's own, else the
// working rectangle's shape, else the minimum size's, else square.
double ratioInForce(double ratio, const QRectF& working, const WindowEnvironment& environment) {
  if (isUsableRatio(ratio)) return ratio;
  if (isUsableRatio(environment.originalAspectRatio)) return environment.originalAspectRatio;
  if (hasArea(working)) return working.width() / working.height();
  const QSizeF& minimum = environment.contentMinSize;
  if (minimum.width() > 0 && minimum.height() > 0) return minimum.width() / minimum.height();
  return 1.0;
}

QSizeF sizeForRatio(const QRectF& working, double ratio, unsigned mode) {
  if ((mode & 0xff) == fit_mode::kSizeFitInside) {
    QSizeF size = working.size();
    if (working.width() > ratio * working.height()) {
      size.setWidth(ratio * working.height());
    } else {
      size.setHeight(working.width() / ratio);
    }
    return size;
  }
  // The same diagonal at the new ratio, in 32-bit floats.
  const float diagonal =
      std::hypot(static_cast<float>(working.width()), static_cast<float>(working.height()));
  const float angle = std::atan(1.0f / static_cast<float>(ratio));
  return {diagonal * std::cos(angle), diagonal * std::sin(angle)};
}

// Reduces `size` to `area` keeping `ratio`: the height when the area is wider
// than the picture, otherwise the width.
void limitToArea(QSizeF& size, const QSizeF& area, double ratio) {
  if (area.width() > area.height() * ratio) {
    if (size.height() > area.height()) size = {area.height() * ratio, area.height()};
  } else if (size.width() > area.width()) {
    size = {area.width(), area.width() / ratio};
  }
}

// Raises `size` to `minimum` keeping `ratio`, the same way round.
void raiseToMinimum(QSizeF& size, const QSizeF& minimum, double ratio) {
  if (minimum.width() > minimum.height() * ratio) {
    if (size.height() < minimum.height()) size = {minimum.height() * ratio, minimum.height()};
  } else if (size.width() < minimum.width()) {
    size = {minimum.width(), minimum.width() / ratio};
  }
}

// Limits a coordinate to [low, high - extent]; `low` wins when the extent
// does not fit, so the left and top edges stay visible.
double keepInside(double position, double extent, double low, double high) {
  return std::max(std::min(position, high - extent), low);
}

}  // namespace

std::optional<std::size_t> findScreenFor(const QRectF& rect,
                                         const std::vector<ScreenGeometry>& screens) {
  std::optional<std::size_t> found;
  float largest = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const QRectF common = screens[i].frame.intersected(rect);
    const float area = static_cast<float>(common.width() * common.height());
    if (area > largest) {
      largest = area;
      found = i;
    }
  }
  return found;
}

QRectF calculateFrameFrom(const QRectF& frame, double ratio, unsigned mode,
                          const WindowEnvironment& environment) {
  const QRectF working = environment.contentRect(hasArea(frame) ? frame : environment.currentFrame);
  ratio = ratioInForce(ratio, working, environment);

  // The screen of the window as it will be fitted: the one of the working
  // rectangle, or the main screen when it lies on none.
  const std::vector<ScreenGeometry>& screens = environment.screens;
  std::optional<QRectF> visible;
  if (!screens.empty()) {
    const auto index = findScreenFor(environment.frameRect(working), screens);
    visible = screens[index.value_or(0)].visibleFrame;
  }

  QSizeF size = sizeForRatio(working, ratio, mode);
  if (visible) limitToArea(size, environment.contentRect(*visible).size(), ratio);
  raiseToMinimum(size, environment.contentMinSize, ratio);

  QPointF origin;
  if ((mode & 0xff00) == fit_mode::kPlaceKeepTop) {
    origin = working.topLeft();
  } else {
    origin = working.topLeft() +
             QPointF((working.width() - size.width()) / 2, (working.height() - size.height()) / 2);
    if (visible) {
      origin.setX(keepInside(origin.x(), size.width(), visible->left(), visible->right()));
      origin.setY(keepInside(origin.y(), size.height(), visible->top(), visible->bottom()));
    }
  }
  return environment.frameRect(QRectF(origin, size));
}

}  // namespace display
