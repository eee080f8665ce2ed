#include "display/video_view.h"

#include <QPointer>
#include <cmath>

#include "platform/log.h"
#include "platform/main_thread.h"

namespace display {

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

QRect aspectCover(const QRect& rect, double ratio) {
  const double w = rect.width(), h = rect.height();
  const QSizeF size = h * ratio <= w ? QSizeF(w, w / ratio) : QSizeF(h * ratio, h);
  const QPointF origin(rect.x() + (w - size.width()) / 2, rect.y() + (h - size.height()) / 2);
  return QRectF(origin, size).toRect();
}

VideoView::VideoView(QWidget* parent) : QWidget(parent), surface_(new VideoSurface) {
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  // The container owns the surface from here on.
  container_ = QWidget::createWindowContainer(surface_, this);
  container_->setAttribute(Qt::WA_TransparentForMouseEvents);
  container_->setFocusPolicy(Qt::NoFocus);
}

VideoView::~VideoView() { uninit(); }

void VideoView::startMPVOpenGLCBWithMpv(mpv_handle* mpv) {
  renderer_ = std::make_unique<VideoRenderer>(QOpenGLContext::globalShareContext());
  // The render queue asks the main thread for a repaint; a view gone by then
  // is skipped.
  QPointer<VideoView> self(this);
  renderer_->setFrameRendered([self] {
    platform::runOnMain([self] {
      if (self) self->surface_->update();
    });
  });
  if (!renderer_->start(mpv)) fatalVideoError("Cannot initialize OpenGL Context");
  surface_->setRenderer(renderer_.get());
}

void VideoView::setDrawPaused(bool paused) {
  surface_->setDrawPaused(paused);
  if (renderer_) renderer_->setDrawPaused(paused);
}

void VideoView::uninit() {
  if (isUninited_) return;
  isUninited_ = true;
  surface_->setRenderer(nullptr);
  if (renderer_) renderer_->uninit();
}

void VideoView::removeFromSuperview() {
  hide();
  setParent(nullptr);
}

void VideoView::adjustFrameByVideoSize(std::int64_t width, std::int64_t height) {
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
  if (restore_) {
    setGeometry(savedFrame_);
    restore_ = false;
    return;
  }
  if (!parentWidget()) return;
  QRect frame = parentWidget()->rect();
  if (fillScreen_ && aspectRatio_ > 0) {
    frame = aspectCover(frame, aspectRatio_);
  } else if (lockRatio_ && aspectRatio_ > 0) {
    frame = aspectFit(frame, aspectRatio_);
  }
  setGeometry(frame);
}

std::uint64_t VideoView::framesRendered() const {
  return renderer_ ? renderer_->framesRendered() : 0;
}

QImage VideoView::currentFrame() { return renderer_ ? renderer_->readFrame() : QImage(); }

void VideoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  container_->setGeometry(rect());
}

}  // namespace display
