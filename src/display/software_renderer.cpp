#include "display/software_renderer.h"

#include <cstdlib>

#include "platform/log.h"
#include "platform/start_trace.h"

namespace display {

SoftwareRenderer::~SoftwareRenderer() {
  uninit();
  queue_.shutdown();
}

bool SoftwareRenderer::start(mpv_handle* mpv) {
  return queue_.syncValue(
      [this, mpv] {
        if (bridge_.initSoftware(mpv) < 0) return false;
        bridge_.setUpdateCallback(&SoftwareRenderer::onUpdate, this);
        return true;
      },
      false);
}

void SoftwareRenderer::onUpdate(void* self) {
  // An engine thread: queue the render and return at once.
  auto* renderer = static_cast<SoftwareRenderer*>(self);
  renderer->queue_.async([renderer] { renderer->drawFrame(); });
}

void SoftwareRenderer::setTargetSize(QSize size) {
  {
    std::lock_guard lock(mutex_);
    if (size == target_) return;
    target_ = size;
  }
  queue_.async([this] { drawFrame(); });
}

void SoftwareRenderer::uninit() {
  if (uninited_.exchange(true)) return;
  queue_.sync([this] { bridge_.uninitGL(); });
}

void SoftwareRenderer::readFront(const std::function<void(const QImage&)>& read) const {
  std::lock_guard lock(mutex_);
  read(holdsFrame_ ? image_ : QImage());
}

QImage SoftwareRenderer::alignedImage(QSize size) {
  constexpr std::size_t kAlignment = 64;
  const std::size_t stride =
      (static_cast<std::size_t>(size.width()) * 4 + kAlignment - 1) / kAlignment * kAlignment;
  // The engine may write up to the end of the last row's padding.
  void* pixels = std::aligned_alloc(kAlignment, stride * static_cast<std::size_t>(size.height()));
  if (!pixels) return {};
  return QImage(static_cast<uchar*>(pixels), size.width(), size.height(),
                static_cast<qsizetype>(stride), QImage::Format_RGB32, std::free, pixels);
}

void SoftwareRenderer::drawFrame() {
  if (uninited_ || !bridge_.initialised()) return;
  std::unique_lock lock(mutex_);
  const QSize target = target_;
  if (drawPaused_ || target.isEmpty()) {
    lock.unlock();
    // The engine waits for each frame to be taken: it is taken now and drawn
    // once there is somewhere to show it.
    bridge_.skip();
    bridge_.reportFlip(0);
    return;
  }
  int status = 0;
  if (image_.size() == target) {
    // Nobody else holds the image (readers copy it): bits() writes in place.
    status = bridge_.drawInto(image_.bits(), target.width(), target.height(),
                              static_cast<std::size_t>(image_.bytesPerLine()));
    // A skip leaves the last frame; an error may have drawn part of one.
    if (status == 0) holdsFrame_ = true;
    if (status < 0) holdsFrame_ = false;
    lock.unlock();
  } else {
    // A new size: the last frame is shown, stretched, until one is drawn at
    // this size into an image of its own.
    lock.unlock();
    QImage next = alignedImage(target);
    if (next.isNull()) {
      SV_LOG_ERROR("No memory for a %dx%d video frame", target.width(), target.height());
      bridge_.skip();
      bridge_.reportFlip(0);
      return;
    }
    status = bridge_.drawInto(next.bits(), target.width(), target.height(),
                              static_cast<std::size_t>(next.bytesPerLine()));
    if (status == 0) {
      std::lock_guard swap(mutex_);
      image_ = std::move(next);
      holdsFrame_ = true;
    }
  }
  bridge_.reportFlip(0);
  // Until the engine hands over the first frame a draw only clears.
  if (status != 0 || !bridge_.hasVideoFrame()) return;
  if (++frames_ == 1) platform::markStart(platform::start_stage::kFirstRender);
  if (frameRendered_) frameRendered_();
}

}  // namespace display
