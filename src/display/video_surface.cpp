#include "display/video_surface.h"

#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "display/video_renderer.h"
#include "platform/log.h"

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

QString shaderSource(const char* name) {
  QFile file(QStringLiteral(":/solvimedia/shaders/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) {
    fatalVideoError(QStringLiteral("Cannot load ") + QLatin1String(name) + ": " +
                    file.errorString());
  }
  return QString::fromUtf8(file.readAll());
}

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

VideoSurface::VideoSurface()
    : QOpenGLWindow(QOpenGLContext::globalShareContext(), QOpenGLWindow::NoPartialUpdate) {
  setFormat(surfaceFormat());
  setFlag(Qt::WindowTransparentForInput);
}

VideoSurface::~VideoSurface() {
  if (!context()) return;
  makeCurrent();
  vao_.destroy();
  vbo_.destroy();
  program_.removeAllShaders();
  doneCurrent();
}

void VideoSurface::initializeGL() {
  if (!program_.addShaderFromSourceCode(QOpenGLShader::Vertex, shaderSource("video.vert")) ||
      !program_.addShaderFromSourceCode(QOpenGLShader::Fragment, shaderSource("video.frag"))) {
    SV_LOG_ERROR("%@", program_.log().left(2000));
    fatalVideoError("Cannot compile shader video");
  }
  program_.bindAttributeLocation("vert", 0);
  program_.bindAttributeLocation("vertTexCoord", 1);
  if (!program_.link()) fatalVideoError("Cannot link program");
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

void VideoSurface::paintGL() {
  QOpenGLFunctions* gl = context()->functions();
  // The viewport stays at the size the surface had when the context was
  // first made current: set it to the surface's size now.
  const QSize pixels = size() * devicePixelRatio();
  gl->glViewport(0, 0, pixels.width(), pixels.height());
  const unsigned texture = renderer_ ? renderer_->texture() : 0;
  if (drawPaused_ || texture == 0 || renderer_->framesRendered() == 0) {
    gl->glClearColor(0, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  // The picture covers the whole surface: nothing to clear first.
  program_.bind();
  gl->glActiveTexture(GL_TEXTURE0);
  gl->glBindTexture(GL_TEXTURE_2D, texture);
  // A picture drawn at its own size samples texel centres, where nearest
  // and linear filtering agree; nearest costs far less on software GL.
  const GLint filter = pixels == textureSize_ ? GL_NEAREST : GL_LINEAR;
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  program_.setUniformValue("tex", 0);
  vao_.bind();
  gl->glDrawArrays(GL_TRIANGLES, 0, 6);
  vao_.release();
  gl->glBindTexture(GL_TEXTURE_2D, 0);
  program_.release();
}

}  // namespace display
