/*
 * Keeps the video layer's geometry and hands changes out as deltas: each setter stores a value and
 * raises a dirty flag, and reshape consumes the flags in three stages, fill-screen frame, then
 * bounds, then position. A bounds change forces the position stage, so the stages must run in that
 * order. The frame saved before fill-screen and the last superlayer bounds persist between reshape
 * calls.
 */
#include "display/display_layer.h"

#include <algorithm>
#include <cmath>

namespace display {
namespace {

// Rejects NaN, infinities, zero and negatives.
bool isUsableRatio(double ratio) { return std::isfinite(ratio) && ratio > 0; }

}  // namespace

void DisplayLayer::startWithFormat(const engine::VideoFormat& format) {
  fmt_ = format;
  // Raises the flag so the next reshape recomputes the bounds for the new aspect.
  flagAspectRatioChanged_ = true;
}

void DisplayLayer::stop() {
  // Aspect -1 leaves no usable ratio; aspectRatio() then returns -1 unless an external ratio is
  // set.
  fmt_ = engine::VideoFormat{0, 0, 0, 0, -1};
  flagAspectRatioChanged_ = true;
}

double DisplayLayer::aspectRatio() const {
  // setExternalAspectRatio stores only usable ratios or -1, so a positive value here is usable.
  if (externalAspectRatio_ > 0) return externalAspectRatio_;
  if (isUsableRatio(fmt_.aspect)) return fmt_.aspect;
  return -1;
}

void DisplayLayer::setExternalAspectRatio(double ratio) {
  externalAspectRatio_ = isUsableRatio(ratio) ? ratio : -1;
  flagAspectRatioChanged_ = true;
}

QSizeF DisplayLayer::displaySize() const {
  const double width = static_cast<double>(fmt_.width);
  const double height = static_cast<double>(fmt_.height);
  const double aspect = fmt_.aspect;
  if (!isUsableRatio(aspect)) return {width, height};
  // A width larger than height times aspect is kept and the height grows: 1920 x 1080 at 4:3 gives
  // 1920 x 1440.
  if (height * aspect < width) return {width, width / aspect};
  return {height * aspect, height};
}

void DisplayLayer::setFillScreen(bool fill) {
  // Deduplicated so a second "on" cannot overwrite the saved frame with the cropped one.
  if (fill == fillScreen_) return;
  fillScreen_ = fill;
  flagFillScrnChanged_ = true;
}

void DisplayLayer::setPositoinOffsetRatio(QPointF offset) {
  offset_ = offset;
  flagPositionOffsetChanged_ = true;
}

void DisplayLayer::enablePositionOffset(bool enable) {
  positionOffset_ = enable;
  flagPositionOffsetChanged_ = true;
}

void DisplayLayer::setScaleRatio(QSizeF scale) {
  scale_ = scale;
  flagScaleChanged_ = true;
}

void DisplayLayer::enableScale(bool enable) {
  scaleEnabled_ = enable;
  flagScaleChanged_ = true;
}

DisplayLayer::Reshape DisplayLayer::reshape(const ReshapeInput& input) {
  Reshape result;

  if (flagFillScrnChanged_) {
    const QSizeF area = input.dispViewSuperviewFrame.size();
    if (!fillScreen_) {
      // Only a saved frame with positive area is restored; otherwise the view fills its superview
      // from 0, 0.
      if (dispViewOrigin_.width() > 0 && dispViewOrigin_.height() > 0) {
        result.dispViewFrame = dispViewOrigin_;
      } else {
        result.dispViewFrame = QRectF(QPointF(0, 0), area);
      }
      // Cleared so the next turn-off without a new save falls back to the superview size.
      dispViewOrigin_ = QRectF();
    } else {
      dispViewOrigin_ = input.dispViewFrame;
      const double ratio = externalAspectRatio_ > 0
                               ? externalAspectRatio_
                               : static_cast<double>(static_cast<float>(fmt_.aspect));
      const double w = area.width();
      const double h = area.height();
      // No ratio: nothing to crop to, the view stays as it is.
      if (isUsableRatio(ratio)) {
        // Example: a 1600 x 900 area at 4:3 gives 1200 <= 1600, and 1200 > 900 yields the frame
        // (0, -150, 1600, 1200). When the ratios match exactly, no frame is set.
        if (h * ratio <= w) {
          // Relatively taller than the window: full width, cropped above and below.
          if (w / ratio > h) result.dispViewFrame = QRectF(0, (h - w / ratio) / 2, w, w / ratio);
        } else {
          // Example: 1600 x 900 at 2.35 is 2115 wide, so the frame is (-257.5, 0, 2115, 900).
          result.dispViewFrame = QRectF((w - h * ratio) / 2, 0, h * ratio, h);
        }
      }
    }
  }

  const QRectF& outer = input.superlayerBounds;
  bool boundsChanged = false;
  if (flagFillScrnChanged_ || flagAspectRatioChanged_ || flagScaleChanged_ || refitBounds_) {
    const double ratio = aspectRatio();
    QSizeF size = outer.size();
    if (ratio > 0) {
      // Fits inside unless fill-screen is on, which covers instead. For a 1000 x 1000 superlayer
      // at ratio 2: off gives 1000 x 500, on gives 2000 x 1000.
      if ((outer.width() < ratio * outer.height()) == fillScreen_) {
        size = {std::round(ratio * outer.height()), outer.height()};
      } else {
        size = {outer.width(), std::round(outer.width() / ratio)};
      }
    }
    if (scaleEnabled_) size = {size.width() * scale_.width(), size.height() * scale_.height()};
    // Rounded up to whole numbers and clamped at 0, so a negative scale gives an empty layer.
    bounds_ = {std::max(0.0, std::ceil(size.width())), std::max(0.0, std::ceil(size.height()))};
    result.bounds = bounds_;
    boundsChanged = true;
    // refitBounds_ is not cleared, so while it is set every reshape refits.
    flagFillScrnChanged_ = flagAspectRatioChanged_ = flagScaleChanged_ = false;
  }

  // Comparing with the last bounds catches a superlayer resize even when no flag is raised.
  if (flagPositionOffsetChanged_ || boundsChanged || outer != lastSuperlayerBounds_) {
    position_ = outer.center();
    if (positionOffset_) {
      // Example: an offset of (0.1, 0) on a 2000-wide layer moves the centre 200 to the right.
      position_ += QPointF(offset_.x() * bounds_.width(), offset_.y() * bounds_.height());
    }
    result.position = position_;
    flagPositionOffsetChanged_ = false;
  }
  // Recorded on every call, whether or not the position was recomputed.
  lastSuperlayerBounds_ = outer;
  return result;
}

}  // namespace display
