#include "display/software_renderer.h"

#include <sys/mman.h>

#include "platform/log.h"
#include "platform/start_trace.h"

namespace display {
namespace {

struct Mapping {
  void* address;
  std::size_t length;
};

void unmap(void* info) {
  auto* mapping = static_cast<Mapping*>(info);
  munmap(mapping->address, mapping->length);
  delete mapping;
}

}  // namespace

QImage frameImage(QSize size) {
  if (size.isEmpty()) return {};
  constexpr std::size_t kAlignment = 64;
  const std::size_t stride =
      (static_cast<std::size_t>(size.width()) * 4 + kAlignment - 1) / kAlignment * kAlignment;
  // A mapping rather than the heap: freed, a frame's worth of memory goes
  // back to the system at once instead of staying in the allocator.
  const std::size_t length = stride * static_cast<std::size_t>(size.height());
  void* address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (address == MAP_FAILED) {
    SV_LOG_ERROR("No memory for a %dx%d video frame", size.width(), size.height());
    return {};
  }
  return QImage(static_cast<uchar*>(address), size.width(), size.height(),
                static_cast<qsizetype>(stride), QImage::Format_RGB32, unmap,
                new Mapping{address, length});
}

SoftwareRenderer::~SoftwareRenderer() { uninit(); }

bool SoftwareRenderer::start(mpv_handle* mpv) {
  if (bridge_.initSoftware(mpv) < 0) return false;
  bridge_.setUpdateCallback(&SoftwareRenderer::onUpdate, this);
  return true;
}

void SoftwareRenderer::onUpdate(void* self) {
  // An engine thread: hand the news over and return at once.
  auto* renderer = static_cast<SoftwareRenderer*>(self);
  renderer->pending_ = true;
  if (renderer->frameReady_) renderer->frameReady_();
}

bool SoftwareRenderer::drawInto(uchar* pixels, QSize size, qsizetype stride) {
  if (uninited_ || !bridge_.initialised() || size.isEmpty()) return false;
  pending_ = false;
  const int status =
      bridge_.drawInto(pixels, size.width(), size.height(), static_cast<std::size_t>(stride));
  bridge_.reportFlip(0);
  // Until the engine hands over the first frame a draw only clears.
  if (status != 0 || !bridge_.hasVideoFrame()) return false;
  // A frame taken undrawn (the window not yet on screen) is drawn later as
  // the current one: the first drawn counts whichever it is.
  if ((bridge_.tookFrame() || frames_ == 0) && ++frames_ == 1) {
    platform::markStart(platform::start_stage::kFirstRender);
  }
  return true;
}

void SoftwareRenderer::skipFrame() {
  if (uninited_ || !bridge_.initialised() || !pending_.exchange(false)) return;
  bridge_.skip();
  bridge_.reportFlip(0);
}

void SoftwareRenderer::uninit() {
  if (uninited_) return;
  uninited_ = true;
  bridge_.uninitGL();
}

}  // namespace display
