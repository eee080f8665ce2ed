#pragma once
// The window's video view: the engine renders each new frame into a texture
// of the video's size on its own thread and GL context (VideoRenderer); the
// view's native GL window (VideoSurface) presents the newest texture with one
// blit whenever a frame arrives, synchronised to the screen (swap interval
// 1). The view itself only places that window.
//
// Where OpenGL is software (see video_output.h) the view draws in software
// instead, an ordinary widget that Qt composes with the widgets over it: the
// engine renders each frame at the view's own size in the view's paint
// (SoftwareRenderer, SoftwarePresenter), straight into the window's pixels
// where it can. A frame that comes while the window is not on screen is
// taken undrawn.
//
// The view keeps the shape it is given: with the ratio locked, a resize of
// its parent fits it, centred, to `aspectRatio`; `saveFrame` and
// `restoreFrame` put a frame back at the next resize.
//
// Threads: main thread, except that the renderers tell of a new frame from
// their own threads.
// On OpenGL the renderer's context shares objects with every view's through
// sharedGlContext().

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "display/software_presenter.h"
#include "display/software_renderer.h"
#include "display/video_output.h"
#include "display/video_renderer.h"
#include "display/video_surface.h"
#include "engine/core_controller_delegate.h"

class QTimer;

namespace display {

// A rectangle fitted, centred, to `ratio` in whole numbers: the fitted side
// rounded, the offsets by integer halving.
QRect aspectFit(const QRect& rect, double ratio);
// The rectangle of `ratio` that covers `rect`, centred on it (the part
// outside is cropped by the window).
QRect aspectCover(const QRect& rect, double ratio);

class VideoView : public QWidget, public engine::EngineVideoView {
  Q_OBJECT
 public:
  explicit VideoView(QWidget* parent = nullptr, VideoOutput output = VideoOutput::OpenGL);
  ~VideoView() override;

  // engine::EngineVideoView
  void startMPVOpenGLCBWithMpv(mpv_handle* mpv) override;
  void setDrawPaused(bool paused) override;
  void uninit() override;
  void clearGLContext() override {}
  bool hasSuperview() const override { return parentWidget() != nullptr; }
  void removeFromSuperview() override;
  void adjustFrameByVideoSize(std::int64_t width, std::int64_t height) override;
  void setAspectRatio(float ratio) override { aspectRatio_ = ratio; }
  void setLockAspectRatio(bool lock) override { lockRatio_ = lock; }
  void saveFrame() override { savedFrame_ = geometry(); }
  void restoreFrame() override { restore_ = savedFrame_.width() > 0 && savedFrame_.height() > 0; }
  bool drawsInSoftware() const override { return surface_ == nullptr; }

  // Called when the view cannot show the picture (its textures cannot be
  // drawn into); unset, that ends the program.
  void setFailureHandler(std::function<void(const QString&)> failed) {
    failed_ = std::move(failed);
  }

  // Fits the view to its parent's new size (see above); in fill-screen mode
  // the view covers its parent at the ratio instead.
  void resizeWithOldSuperviewSize();
  void setFillScreen(bool fill) { fillScreen_ = fill; }
  bool lockRatio() const { return lockRatio_; }
  float aspectRatio() const { return aspectRatio_; }
  // The GL window the video and its overlays are drawn in; null when the
  // view draws in software.
  VideoSurface* surface() const { return surface_; }
  // Pictures of widgets to draw over the video (see VideoSurface), with
  // rectangles in this view's coordinates.
  void setOverlays(std::vector<VideoSurface::Overlay> overlays) {
    if (surface_) surface_->setOverlays(std::move(overlays));
  }
  // Frames rendered so far, and the newest one read back.
  std::uint64_t framesRendered() const;
  QImage currentFrame();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // In software: a frame is ready (main thread), and a paint draws it.
  void softwareFrameReady();

  std::unique_ptr<VideoRenderer> renderer_;
  std::unique_ptr<SoftwareRenderer> softwareRenderer_;
  std::unique_ptr<SoftwarePresenter> softwarePresenter_;
  VideoSurface* surface_ = nullptr;  // owned by container_; null in software
  QWidget* container_ = nullptr;     // child widget
  bool isUninited_ = false;
  bool drawPaused_ = false;
  // In software: the wait for a paint after a frame is ready (made with the
  // renderer).
  QTimer* unpaintedFrame_ = nullptr;
  float aspectRatio_ = 0;
  bool lockRatio_ = false;
  QRect savedFrame_;
  bool restore_ = false;
  bool fillScreen_ = false;
  std::function<void(const QString&)> failed_;
};

}  // namespace display
