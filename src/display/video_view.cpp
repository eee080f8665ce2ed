#include "display/video_view.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <cmath>

#include "platform/log.h"
#include "platform/main_thread.h"

namespace display {
namespace {

// Two triangles over the whole viewport: (x, y, u, v) per vertex.
constexpr float kVertexData[] = {
    -1, -1, 0, 0,  //
    -1, 1,  0, 1,  //
    1,  1,  1, 1,  //
    1,  1,  1, 1,  //
    1,  -1, 1, 0,  //
    -1, -1, 0, 0,  //
};

// A setup failure of the view leaves the program without a picture: it is
// logged with its reason and the program ends.
[[noreturn]] void fatal(const QString& message) {
  SV_LOG_ERROR("Fatal error: %@ \nThe application will exit now.", message);
  platform::Logger::shared().flush();
  std::abort();
}

QString shaderSource(const char* name) {
  QFile file(QStringLiteral(":/solvimedia/shaders/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) {
    fatal(QStringLiteral("Cannot load ") + QLatin1String(name) + ": " + file.errorString());
  }
  return QString::fromUtf8(file.readAll());
}

}  // namespace

QRect aspectFit(const QRect& rect, double ratio) {
  int w = rect.width(), h = rect.height();
  const int cx = w / 2 + rect.x(), cy = h / 2 + rect.y();
  if (ratio > static_cast<double>(w) / h) {
    h = static_cast<int>(w / ratio);
  } else {
    w = static_cast<int>(h * ratio);
  }
  return {cx - w / 2, cy - h / 2, w, h};
}

QRect aspectCover(const QRect& rect, double ratio) {
  const double w = rect.width(), h = rect.height();
  const QSizeF size = h * ratio <= w ? QSizeF(w, w / ratio) : QSizeF(h * ratio, h);
  const QPointF origin(rect.x() + (w - size.width()) / 2, rect.y() + (h - size.height()) / 2);
  return QRectF(origin, size).toRect();
}

VideoView::VideoView(QWidget* parent) : QOpenGLWidget(parent) {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setVersion(3, 2);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setSwapInterval(1);
  setFormat(format);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoView::~VideoView() { uninit(); }

void VideoView::startMPVOpenGLCBWithMpv(mpv_handle* mpv) {
  renderer_ = std::make_unique<VideoRenderer>(QOpenGLContext::globalShareContext());
  // The render queue asks the main thread for a repaint; a view gone by then
  // is skipped.
  QPointer<VideoView> self(this);
  renderer_->setFrameRendered([self] {
    platform::runOnMain([self] {
      if (self) self->update();
    });
  });
  if (!renderer_->start(mpv)) fatal("Cannot initialize OpenGL Context");
}

void VideoView::setDrawPaused(bool paused) {
  drawPaused_ = paused;
  if (renderer_) renderer_->setDrawPaused(paused);
}

void VideoView::uninit() {
  if (isUninited_) return;
  isUninited_ = true;
  if (renderer_) renderer_->uninit();
}

void VideoView::removeFromSuperview() {
  hide();
  setParent(nullptr);
}

void VideoView::adjustFrameByVideoSize(std::int64_t width, std::int64_t height) {
  if (renderer_) renderer_->setVideoSize(static_cast<int>(width), static_cast<int>(height));
  update();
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

void VideoView::initializeGL() {
  if (!program_.addShaderFromSourceCode(QOpenGLShader::Vertex, shaderSource("video.vert")) ||
      !program_.addShaderFromSourceCode(QOpenGLShader::Fragment, shaderSource("video.frag"))) {
    SV_LOG_ERROR("%@", program_.log().left(2000));
    fatal("Cannot compile shader video");
  }
  program_.bindAttributeLocation("vert", 0);
  program_.bindAttributeLocation("vertTexCoord", 1);
  if (!program_.link()) fatal("Cannot link program");
  vao_.create();
  vao_.bind();
  vbo_.create();
  vbo_.bind();
  vbo_.allocate(kVertexData, sizeof(kVertexData));
  program_.enableAttributeArray(0);
  program_.setAttributeBuffer(0, GL_FLOAT, 0, 2, 4 * sizeof(float));
  program_.enableAttributeArray(1);
  program_.setAttributeBuffer(1, GL_FLOAT, 2 * sizeof(float), 2, 4 * sizeof(float));
  vao_.release();
  vbo_.release();
}

void VideoView::paintGL() {
  QOpenGLFunctions* gl = context()->functions();
  gl->glClearColor(0, 0, 0, 1);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  if (drawPaused_ || !renderer_ || renderer_->framesRendered() == 0) return;
  program_.bind();
  gl->glActiveTexture(GL_TEXTURE0);
  gl->glBindTexture(GL_TEXTURE_2D, renderer_->texture());
  program_.setUniformValue("tex", 0);
  vao_.bind();
  gl->glDrawArrays(GL_TRIANGLES, 0, 6);
  vao_.release();
  gl->glBindTexture(GL_TEXTURE_2D, 0);
  program_.release();
}

}  // namespace display
