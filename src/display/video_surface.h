#pragma once
// The native GL window that shows the video: it presents the renderer's
// newest frame texture straight into its own window surface, with one
// textured draw, and swaps (swap interval 1). Being a window of its own, it
// is not composed into the top-level window by Qt: a frame costs one draw
// and a swap.
//
// It takes no input: pointer events pass through to the window below it.
//
// Threads: main thread. Needs Qt::AA_ShareOpenGLContexts (its context shares
// objects with the renderer's).

#include <QOpenGLBuffer>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWindow>

namespace display {

class VideoRenderer;

// A setup failure of the video output leaves the program without a picture:
// it is logged with its reason and the program ends.
[[noreturn]] void fatalVideoError(const QString& message);

class VideoSurface : public QOpenGLWindow {
  Q_OBJECT
 public:
  VideoSurface();
  ~VideoSurface() override;

  // The renderer whose texture is shown; null shows black.
  void setRenderer(const VideoRenderer* renderer) { renderer_ = renderer; }
  void setDrawPaused(bool paused) { drawPaused_ = paused; }
  // The frame texture's size in pixels.
  void setTextureSize(QSize size) { textureSize_ = size; }

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  const VideoRenderer* renderer_ = nullptr;
  bool drawPaused_ = false;
  QSize textureSize_;
  QOpenGLShaderProgram program_;
  QOpenGLVertexArrayObject vao_;
  QOpenGLBuffer vbo_;
};

}  // namespace display
