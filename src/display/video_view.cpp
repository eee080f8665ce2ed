/*
 * Places and drives the video view in one of two modes, chosen once in the constructor. With a GL
 * surface, the view only sizes a window container and forwards pause, size and renderer changes to
 * it. In software, surface_ stays null and the view's own paint event draws the frames. Every
 * later method tests that null surface_ to pick its mode. Renderers exist only after
 * startMPVOpenGLCBWithMpv, so earlier calls find none: counts read 0 and frames come back null.
 */
#include "display/video_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "display/shared_gl_context.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/start_trace.h"

namespace display {

// Example: a 1000x1000 rect at (0, 0) with ratio 2 is wider than the rect's 1.0, so the height
// becomes 500 and the result is (0, 250, 1000, 500). A zero height makes w / h infinite or NaN, so
// the else branch gives width 0.
QRect aspectFit(const QRect& rect, double ratio) {
  int w = rect.width(), h = rect.height();
  const int cx = w / 2 + rect.x(), cy = h / 2 + rect.y();
  if (ratio > static_cast<double>(w) / h) {
    h = static_cast<int>(std::lround(w / ratio));
  } else {
    w = static_cast<int>(std::lround(h * ratio));
  }
  return {cx - w / 2, cy - h / 2, w, h};
}

// Example: 1600x900 at (0, 0) with ratio 4/3: 900 * 4/3 = 1200 fits within 1600, so the size is
// 1600x1200 and the origin's y is (900 - 1200) / 2 = -150; toRect rounds the result.
QRect aspectCover(const QRect& rect, double ratio) {
  const double w = rect.width(), h = rect.height();
  const QSizeF size = h * ratio <= w ? QSizeF(w, w / ratio) : QSizeF(h * ratio, h);
  const QPointF origin(rect.x() + (w - size.width()) / 2, rect.y() + (h - size.height()) / 2);
  return QRectF(origin, size).toRect();
}

VideoView::VideoView(QWidget* parent, VideoOutput output) : QWidget(parent) {
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  // The software path returns before any surface exists. With opaque painting Qt fills no
  // background, so paintEvent fills black itself when it has nothing to paint.
  if (output == VideoOutput::Software) {
    // Every pixel is painted each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    return;
  }
  // With a surface, the widget's own paint is the base class's, and this black palette fill is
  // what it draws.
  setAutoFillBackground(true);
  surface_ = new VideoSurface;
  // The container owns the surface from here on.
  container_ = QWidget::createWindowContainer(surface_, this);
  // Pointer events and focus stay with the view and the widgets over it, matching the surface's
  // own transparency for input.
  container_->setAttribute(Qt::WA_TransparentForMouseEvents);
  container_->setFocusPolicy(Qt::NoFocus);
}

VideoView::~VideoView() { uninit(); }

void VideoView::startMPVOpenGLCBWithMpv(mpv_handle* mpv) {
  // The render queue asks the main thread for a repaint; a view gone by then
  // is skipped.
  QPointer<VideoView> self(this);
  if (!surface_) {
    softwareRenderer_ = std::make_unique<SoftwareRenderer>();
    softwareRenderer_->setFrameReady([self] {
      platform::runOnMain([self] {
        if (self) self->softwareFrameReady();
      });
    });
    if (!softwareRenderer_->start(mpv)) fatalVideoError("Cannot initialize the video output");
    softwarePresenter_ = std::make_unique<SoftwarePresenter>(*softwareRenderer_);
    // Should no paint come for a ready frame (the view hidden under an opaque
    // widget, the window gone from the screen meanwhile), it is taken undrawn
    // so the engine goes on.
    unpaintedFrame_ = new QTimer(this);
    unpaintedFrame_->setSingleShot(true);
    unpaintedFrame_->setInterval(100);
    connect(unpaintedFrame_, &QTimer::timeout, this, [this] { softwareRenderer_->skipFrame(); });
    platform::markStart(platform::start_stage::kVideoOutput);
    return;
  }
  // Each rendered frame only asks the surface to repaint; paintGL then takes the renderer's front
  // texture.
  renderer_ = std::make_unique<VideoRenderer>(sharedGlContext());
  renderer_->setFrameRendered([self] {
    platform::runOnMain([self] {
      if (self) self->surface_->update();
    });
  });
  if (!renderer_->start(mpv)) fatalVideoError("Cannot initialize OpenGL Context");
  surface_->setRenderer(renderer_.get());
}

void VideoView::setDrawPaused(bool paused) {
  // drawPaused_ is kept in both modes because softwareFrameReady reads it to skip frames while
  // paused.
  drawPaused_ = paused;
  if (!surface_) return;
  surface_->setDrawPaused(paused);
  if (renderer_) renderer_->setDrawPaused(paused);
}

void VideoView::uninit() {
  if (isUninited_) return;
  isUninited_ = true;
  if (softwareRenderer_) softwareRenderer_->uninit();
  if (!surface_) return;
  // The surface lets go of the renderer before the renderer is shut down, so a paint in between
  // draws black instead of acquiring a texture.
  surface_->setRenderer(nullptr);
  if (renderer_) renderer_->uninit();
}

void VideoView::removeFromSuperview() {
  // Hidden, then unparented, so hasSuperview reports false afterwards.
  hide();
  setParent(nullptr);
}

void VideoView::adjustFrameByVideoSize(std::int64_t width, std::int64_t height) {
  // In software the picture is rendered at the view's size, whatever the
  // video's.
  if (!surface_) return;
  // On failure the texture size is emptied so paintGL shows black, then the failure handler runs;
  // with none set, the program ends.
  if (renderer_ && !renderer_->setVideoSize(static_cast<int>(width), static_cast<int>(height))) {
    surface_->setTextureSize(QSize());
    const QString message = QStringLiteral("Frame buffer check failed");
    if (!failed_) fatalVideoError(message);
    failed_(message);
    return;
  }
  surface_->setTextureSize(QSize(static_cast<int>(width), static_cast<int>(height)));
  surface_->update();
}

void VideoView::resizeWithOldSuperviewSize() {
  // A restore requested by restoreFrame wins for one resize, then fitting resumes.
  if (restore_) {
    setGeometry(savedFrame_);
    restore_ = false;
    return;
  }
  if (!parentWidget()) return;
  QRect frame = parentWidget()->rect();
  // Fill-screen is checked before the locked ratio. With no known ratio (<= 0), the view takes the
  // parent's whole rect.
  if (fillScreen_ && aspectRatio_ > 0) {
    frame = aspectCover(frame, aspectRatio_);
  } else if (lockRatio_ && aspectRatio_ > 0) {
    frame = aspectFit(frame, aspectRatio_);
  }
  setGeometry(frame);
}

std::uint64_t VideoView::framesRendered() const {
  if (softwareRenderer_) return softwareRenderer_->framesRendered();
  return renderer_ ? renderer_->framesRendered() : 0;
}

QImage VideoView::currentFrame() {
  if (softwareRenderer_) {
    // Rendered anew at device pixels: a 640x360 view at ratio 2 gives a 1280x720 image.
    QImage frame = frameImage(size() * devicePixelRatio());
    if (frame.isNull() || isUninited_ ||
        !softwareRenderer_->drawInto(frame.bits(), frame.size(), frame.bytesPerLine())) {
      return {};
    }
    return frame;
  }
  return renderer_ ? renderer_->readFrame() : QImage();
}

void VideoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (container_) container_->setGeometry(rect());
}

void VideoView::softwareFrameReady() {
  if (!softwareRenderer_ || isUninited_) return;
  const QWindow* window = this->window()->windowHandle();
  // A frame that cannot be shown is skipped at once, so the renderer is not left waiting for a
  // paint that will not come.
  if (drawPaused_ || !isVisible() || size().isEmpty() || !window || !window->isExposed()) {
    softwareRenderer_->skipFrame();
    return;
  }
  // The timer restarts with each ready frame; paintEvent stops it only once the renderer has no
  // frame pending.
  update();
  unpaintedFrame_->start();
}

void VideoView::paintEvent(QPaintEvent* event) {
  if (surface_) return QWidget::paintEvent(event);
  const bool painted =
      softwarePresenter_ && !isUninited_ && softwarePresenter_->paint(*this, event->region());
  // A paint that left the frame pending keeps the timer running, so that frame is still skipped
  // after 100 ms.
  if (softwareRenderer_ && !softwareRenderer_->framePending()) {
    unpaintedFrame_->stop();
  }
  if (!painted) {
    // Opaque painting leaves no background, so an unpainted view is filled black here.
    QPainter(this).fillRect(rect(), Qt::black);
    return;
  }
  // Qt puts the painted window on screen as this paint returns.
  platform::markStart(platform::start_stage::kFirstPresent);
}

}  // namespace display
