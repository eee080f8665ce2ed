#pragma once
// The geometry of the video layer at the bottom of the player window: the
// video format it was started with, the aspect ratio in force, the display
// size, fill-screen (the video view cropped by the window), the full-screen
// scale and pan offset, and the mirror and flip flags of its drawing. It
// holds no window or GL object: the window asks `reshape` what to change
// before every redisplay and applies the answer to its layer and video view.
//
// Coordinates are Qt's (top-left origin, y down). A positive position offset
// y moves the picture down, so the pan gesture, written in Qt's pointer
// deltas, moves it the way the fingers move.
//
// Threads: not thread-safe. The format is started on the engine's render
// thread and read on the main thread, so the window guards every call with
// one lock of its own; everything else runs on the main thread.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "engine/core_controller_delegate.h"

namespace display {

class DisplayLayer {
 public:
  // What the layer needs to know of the window for a reshape.
  struct ReshapeInput {
    QRectF superlayerBounds;        // the window content's layer (origin 0, 0)
    QRectF dispViewFrame;           // the video view's frame in its superview
    QRectF dispViewSuperviewFrame;  // the frame of the video view's superview
  };
  // What to change; an absent member stays as it is.
  struct Reshape {
    std::optional<QRectF> dispViewFrame;  // the video view's new frame
    std::optional<QSizeF> bounds;         // the layer's new size (whole numbers)
    std::optional<QPointF> position;      // the layer's new centre in its superlayer
  };

  DisplayLayer() = default;

  // Records the announced format (the window redisplays after it).
  void startWithFormat(const engine::VideoFormat& format);
  // Back to no format: all zero with aspect -1, which the window reads as
  // "no video".
  void stop();
  const engine::VideoFormat& format() const { return fmt_; }

  // The external aspect ratio if > 0, else the format's if > 0, else -1.
  double aspectRatio() const;
  double originalAspectRatio() const { return fmt_.aspect; }
  double externalAspectRatio() const { return externalAspectRatio_; }
  // A value <= 0 (or not finite) is stored as -1 (none).
  void setExternalAspectRatio(double ratio);

  // The format's size with its smaller side stretched to the format's aspect
  // (never shrunk): 720 x 480 at 16:9 is 853.33 x 480. The plain pixel size
  // when the format has no aspect.
  QSizeF displaySize() const;

  bool fillScreen() const { return fillScreen_; }
  // Setting the value it already has changes nothing (so a second "on" can
  // not save the cropped frame over the one to restore).
  void setFillScreen(bool fill);

  QPointF positionOffsetRatio() const { return offset_; }
  // Fractions of the layer's size; applied when enabled.
  void setPositoinOffsetRatio(QPointF offset);
  void enablePositionOffset(bool enable);
  bool isPositionOffsetEnabled() const { return positionOffset_; }

  QSizeF scaleRatio() const { return scale_; }
  void setScaleRatio(QSizeF scale);
  void enableScale(bool enable);
  bool isScaleEnabled() const { return scaleEnabled_; }

  // Mirror: drawn right-to-left; flip: drawn upside down.
  bool mirror() const { return mirror_; }
  void setMirror(bool mirror) { mirror_ = mirror; }
  bool flip() const { return flip_; }
  void setFlip(bool flip) { flip_ = flip; }

  // While set, every reshape recomputes the bounds.
  bool refitBounds() const { return refitBounds_; }
  void forceAdjustToFitBounds(bool refit) { refitBounds_ = refit; }

  // The pending geometry work, run before every redisplay:
  // 1. Fill-screen switched: on, the video view's frame is saved and the view
  //    gets the size that covers its superview at the aspect ratio in force,
  //    centred (so the window crops it); off, the saved frame comes back (or
  //    the superview's size at 0, 0 when none was saved).
  // 2. Bounds, when the aspect, fill-screen or scale changed or refitting is
  //    on: the picture's ratio fitted inside the superlayer (covering it in
  //    fill-screen), times the scale when enabled, rounded up to whole
  //    numbers. With no ratio at all the layer covers the superlayer.
  // 3. Position: the superlayer's centre plus, when enabled, the offset times
  //    the layer's size; recomputed when the offset or the bounds changed or
  //    the superlayer was resized (the layer is autoresized with it).
  Reshape reshape(const ReshapeInput& input);

  // The size and centre from the last reshape (zero before the first).
  QSizeF bounds() const { return bounds_; }
  QPointF position() const { return position_; }

 private:
  engine::VideoFormat fmt_{0, 0, 0, 0, -1};
  bool fillScreen_ = false;
  double externalAspectRatio_ = -1;
  bool mirror_ = false;
  bool flip_ = false;
  bool positionOffset_ = false;
  bool scaleEnabled_ = false;
  QPointF offset_{0, 0};
  QSizeF scale_{1, 1};
  bool flagFillScrnChanged_ = true;
  bool flagAspectRatioChanged_ = true;
  bool flagPositionOffsetChanged_ = true;
  bool flagScaleChanged_ = true;
  bool refitBounds_ = false;
  QRectF dispViewOrigin_;  // the video view's frame before fill-screen
  QSizeF bounds_;
  QPointF position_;
  QRectF lastSuperlayerBounds_;
};

}  // namespace display
