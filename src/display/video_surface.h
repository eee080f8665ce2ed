#pragma once
// The native GL window that shows the video. Each paint presents the
// renderer's newest complete frame (held while it is copied) straight into the window's own surface
// with one framebuffer blit (linear filtering when the sizes differ), then
// swaps (swap interval 1). Being a window of its own, it is not composed into
// the top-level window by Qt: a frame costs the blit and the swap.
//
// The texture is laid out as the window's pixels and its rows are top first,
// so at the picture's own size the blit is a straight copy: GL drivers can
// copy memory for a blit with no scaling, no net flip (the window's rows run
// the other way, and the source is read upside down) and no format change.
// Mesa's software renderer does; a shader pass over a 1080p frame costs it
// more than the copy by an order of magnitude.
//
// Widgets over the video (the OSD line, later the controller) cannot show
// through a native window: their pictures are handed over as overlays and
// drawn over the frame, blended, after the copy. Only their rectangles cost
// extra.
//
// It takes no input: pointer events pass through to the window below it,
// where the overlaid widgets themselves take them.
//
// Threads: main thread. Its context shares objects with the renderer's
// through sharedGlContext().

#include <QImage>
#include <QOpenGLWindow>
#include <QRect>
#include <QSize>
#include <vector>

namespace display {

class VideoRenderer;

// A setup failure of the video output leaves the program without a picture:
// it is logged with its reason and the program ends.
[[noreturn]] void fatalVideoError(const QString& message);

class VideoSurface : public QOpenGLWindow {
  Q_OBJECT
 public:
  // A picture drawn over the video at `rect` (in the surface's coordinates,
  // device-independent pixels).
  struct Overlay {
    QImage image;
    QRect rect;
  };

  VideoSurface();
  ~VideoSurface() override;

  // The renderer whose texture is shown; null shows black.
  void setRenderer(VideoRenderer* renderer) { renderer_ = renderer; }
  void setDrawPaused(bool paused) { drawPaused_ = paused; }
  // The frame texture's size in pixels.
  void setTextureSize(QSize size) { textureSize_ = size; }
  // Replaces the overlays and repaints.
  void setOverlays(std::vector<Overlay> overlays);

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  void drawOverlays();

  VideoRenderer* renderer_ = nullptr;
  bool drawPaused_ = false;
  bool drewPicture_ = false;  // a frame was drawn: the next swap shows it
  QMetaObject::Connection firstPresentWatch_;
  QSize textureSize_;
  std::vector<Overlay> overlays_;
  unsigned readFramebuffer_ = 0;  // the texture as a blit source, in this context
};

}  // namespace display
