#include "display/video_surface.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPainter>

#include "display/shared_gl_context.h"
#include "display/video_renderer.h"
#include "platform/log.h"
#include "platform/start_trace.h"

namespace display {
namespace {

QSurfaceFormat surfaceFormat() {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setVersion(3, 2);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setSwapInterval(1);
  return format;
}

}  // namespace

void fatalVideoError(const QString& message) {
  SV_LOG_ERROR("Fatal error: %@ \nThe application will exit now.", message);
  platform::Logger::shared().flush();
  std::abort();
}

VideoSurface::VideoSurface() : QOpenGLWindow(sharedGlContext(), QOpenGLWindow::NoPartialUpdate) {
  setFormat(surfaceFormat());
  setFlag(Qt::WindowTransparentForInput);
  // The start trace's last stage: the first picture swapped to the screen.
  firstPresentWatch_ = connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
    if (!drewPicture_) return;
    platform::markStart(platform::start_stage::kFirstPresent);
    disconnect(firstPresentWatch_);
  });
}

VideoSurface::~VideoSurface() {
  if (!context() || readFramebuffer_ == 0) return;
  makeCurrent();
  context()->extraFunctions()->glDeleteFramebuffers(1, &readFramebuffer_);
  doneCurrent();
}

void VideoSurface::initializeGL() {
  platform::markStart(platform::start_stage::kVideoOutput);
  QOpenGLExtraFunctions* gl = context()->extraFunctions();
  gl->glGenFramebuffers(1, &readFramebuffer_);
  if (readFramebuffer_ == 0) fatalVideoError("Cannot generate fbo");
}

void VideoSurface::setOverlays(std::vector<Overlay> overlays) {
  if (overlays.empty() && overlays_.empty()) return;
  overlays_ = std::move(overlays);
  update();
  // Drawn now rather than at the window system's next update tick (about
  // 5 ms away): a hover picture or an OSD line shows that much sooner. The
  // overlays change at most once per pass of the event loop.
  if (isExposed()) {
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
  }
}

void VideoSurface::drawOverlays() {
  if (overlays_.empty()) return;
  QPainter painter(this);
  for (const Overlay& overlay : overlays_) painter.drawImage(overlay.rect, overlay.image);
}

void VideoSurface::paintGL() {
  QOpenGLExtraFunctions* gl = context()->extraFunctions();
  const QSize pixels = size() * devicePixelRatio();
  VideoRenderer* renderer = drawPaused_ || textureSize_.isEmpty() ? nullptr : renderer_;
  // Held (when there is one) from here to the release below: the renderer
  // draws the next frame into its other texture meanwhile.
  const unsigned texture = renderer ? renderer->acquireFront() : 0;
  if (texture == 0) {
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    drawOverlays();
    return;
  }
  // The picture covers the whole surface: nothing to clear first. The
  // texture is attached here each time: there are two, and the renderer
  // makes new ones when the video's size changes.
  gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
  gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
  // Source rows top first, read from the bottom up: upright on screen.
  // At the picture's own size nearest and linear filtering give the same
  // pixels, and only the former lets the driver copy.
  const GLenum filter = pixels == textureSize_ ? GL_NEAREST : GL_LINEAR;
  gl->glBlitFramebuffer(0, textureSize_.height(), textureSize_.width(), 0, 0, 0, pixels.width(),
                        pixels.height(), GL_COLOR_BUFFER_BIT, filter);
  gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The fence tells the renderer when the copy is done; flushed so that it
  // can signal while the renderer's context waits for it.
  GLsync copied = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  gl->glFlush();
  renderer->releaseFront(copied);
  drewPicture_ = true;
  drawOverlays();
}

}  // namespace display
