#include "display/video_renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <utility>

#include "platform/log.h"
#include "platform/start_trace.h"

namespace display {
namespace {

// A presenter's copy takes a millisecond or so; a fence still pending after
// this long is given up on rather than stalling the video.
constexpr GLuint64 kReadsTimeoutNs = 1000000000;

void* procAddress(void* context, const char* name) {
  auto* ctx = static_cast<QOpenGLContext*>(context);
  return reinterpret_cast<void*>(ctx->getProcAddress(name));
}

}  // namespace

VideoRenderer::VideoRenderer(QOpenGLContext* shareContext) : shareContext_(shareContext) {
  surface_ = std::make_unique<QOffscreenSurface>();
  surface_->setFormat(shareContext ? shareContext->format() : QSurfaceFormat::defaultFormat());
  surface_->create();
}

VideoRenderer::~VideoRenderer() {
  uninit();
  queue_.sync([this] {
    delete context_;
    context_ = nullptr;
  });
  queue_.shutdown();
}

void VideoRenderer::setFrameRendered(std::function<void()> callback) {
  frameRendered_ = std::move(callback);
}

void VideoRenderer::makeCurrent() { context_->makeCurrent(surface_.get()); }

bool VideoRenderer::start(mpv_handle* mpv) {
  return queue_.syncValue(
      [this, mpv] {
        context_ = new QOpenGLContext();
        context_->setFormat(surface_->format());
        if (shareContext_) context_->setShareContext(shareContext_);
        if (!context_->create() || !context_->makeCurrent(surface_.get())) {
          SV_LOG_ERROR("Cannot initialize OpenGL Context");
          return false;
        }
        const bool ok = bridge_.initGL(mpv, procAddress, context_) >= 0;
        if (ok) bridge_.setUpdateCallback(&VideoRenderer::onUpdate, this);
        context_->doneCurrent();
        return ok;
      },
      false);
}

void VideoRenderer::onUpdate(void* self) {
  // An engine thread: queue the render and return at once.
  auto* renderer = static_cast<VideoRenderer*>(self);
  renderer->queue_.async([renderer] { renderer->drawFrame(); });
}

bool VideoRenderer::setVideoSize(int width, int height) {
  const bool complete = queue_.syncValue(
      [this, width, height] {
        if (!context_ || uninited_) return true;
        bool complete = true;
        makeCurrent();
        deleteTextures();
        auto* gl = context_->extraFunctions();
        gl->glGenFramebuffers(2, fbo_);
        gl->glGenTextures(2, texture_);
        for (int i = 0; i < 2; ++i) {
          gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i]);
          gl->glBindTexture(GL_TEXTURE_2D, texture_[i]);
          // Laid out as the window's pixels (BGRA; an unsized internal format
          // lets the driver follow the given layout), so that presenting at the
          // picture's own size is a plain copy (see VideoSurface).
          gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                           nullptr);
          gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                     texture_[i], 0);
          if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            complete = false;
          }
        }
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        while (gl->glGetError() != GL_NO_ERROR) {
        }
        if (complete) {
          videoSize_ = QSize(width, height);
        } else {
          // Rendering into them would show black: no frame is rendered.
          deleteTextures();
          videoSize_.reset();
        }
        context_->doneCurrent();
        return complete;
      },
      true);
  if (!complete) return false;
  // A frame may already be waiting.
  queue_.async([this] { drawFrame(); });
  return true;
}

void VideoRenderer::drawFrame() {
  if (!context_ || uninited_ || drawPaused_) return;
  if (!videoSize_) {
    // The first frame comes before the window has its size: the engine would
    // hold the start of the playback until the frame is taken (a fifth of a
    // second). It is taken now and drawn once the size is set.
    makeCurrent();
    bridge_.skip();
    bridge_.reportFlip(0);
    context_->doneCurrent();
    return;
  }
  int back = 0;
  {
    std::unique_lock<std::mutex> lock(swapMutex_);
    back = front_ == 0 ? 1 : 0;
    // Held only while a paint copies it, which does not wait for this queue.
    released_.wait(lock, [&] { return held_ != back; });
  }
  makeCurrent();
  waitForReads(back);
  // Rows top first, as in an image; the view turns them over as it copies.
  bridge_.draw(static_cast<int>(fbo_[back]), videoSize_->width(), videoSize_->height());
  // Errors of a frame are dropped; the next frame proceeds.
  while (context_->functions()->glGetError() != GL_NO_ERROR) {
  }
  // The frame is complete before another context samples it.
  context_->functions()->glFinish();
  bridge_.reportFlip(0);
  context_->doneCurrent();
  {
    std::lock_guard<std::mutex> lock(swapMutex_);
    front_ = back;
    frontTexture_ = texture_[back];
  }
  if (++frames_ == 1) platform::markStart(platform::start_stage::kFirstRender);
  if (frameRendered_) frameRendered_();
}

unsigned VideoRenderer::acquireFront() {
  std::lock_guard<std::mutex> lock(swapMutex_);
  if (front_ < 0) return 0;
  held_ = front_;
  return frontTexture_;
}

void VideoRenderer::releaseFront(GLsync readsDone) {
  GLsync superseded = readsDone;
  {
    std::lock_guard<std::mutex> lock(swapMutex_);
    if (held_ >= 0) {
      // Fences signal in order: the newer one covers the older reads too.
      superseded = readsDone_[held_];
      readsDone_[held_] = readsDone;
    }
    held_ = -1;
  }
  released_.notify_all();
  if (superseded) QOpenGLContext::currentContext()->extraFunctions()->glDeleteSync(superseded);
}

void VideoRenderer::waitForReads(int index) {
  GLsync fence = nullptr;
  {
    std::lock_guard<std::mutex> lock(swapMutex_);
    std::swap(fence, readsDone_[index]);
  }
  if (!fence) return;
  auto* gl = context_->extraFunctions();
  gl->glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, kReadsTimeoutNs);
  gl->glDeleteSync(fence);
}

void VideoRenderer::deleteTextures() {
  for (int i = 0; i < 2; ++i) waitForReads(i);
  auto* gl = context_->extraFunctions();
  if (fbo_[0]) gl->glDeleteFramebuffers(2, fbo_);
  if (texture_[0]) gl->glDeleteTextures(2, texture_);
  fbo_[0] = fbo_[1] = texture_[0] = texture_[1] = 0;
  std::lock_guard<std::mutex> lock(swapMutex_);
  front_ = -1;
  frontTexture_ = 0;
}

QImage VideoRenderer::readFrame() {
  return queue_.syncValue(
      [this] {
        if (!videoSize_ || !context_ || uninited_) return QImage();
        int front = -1;
        {
          std::lock_guard<std::mutex> lock(swapMutex_);
          front = front_;
        }
        if (front < 0) return QImage();
        makeCurrent();
        auto* gl = context_->extraFunctions();
        QImage image(*videoSize_, QImage::Format_RGBA8888);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo_[front]);
        gl->glReadPixels(0, 0, videoSize_->width(), videoSize_->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                         image.bits());
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        context_->doneCurrent();
        // The frame's rows are top first, as the image's.
        return image;
      },
      QImage());
}

void VideoRenderer::uninit() {
  if (uninited_.exchange(true)) return;
  queue_.sync([this] {
    if (!context_) return;
    makeCurrent();
    bridge_.uninitGL();
    deleteTextures();
    context_->doneCurrent();
  });
}

}  // namespace display
