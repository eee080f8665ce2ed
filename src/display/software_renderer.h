#pragma once
// Renders the engine's frames into memory, at the size the picture has on
// the screen, on a private serial queue ("com.solvimedia.player.mpvsw"). For
// machines whose OpenGL is itself software (virtual machines, remote
// desktops, no GPU driver): there every GL pass is a CPU pass too, and the
// engine's own scaler into memory followed by one copy to the window is the
// cheapest way to a picture.
//
// One image, as large as the picture on the screen: the engine draws each
// frame into it under the renderer's lock, and the presenter copies it under
// the same lock, so a frame is never read half drawn. The engine hands each
// frame over at its display time and drawing takes a few milliseconds, so
// a paint rarely waits; a second image would cost a whole frame of memory.
// Only at a new size is the next frame drawn into an image of its own, so
// the last one is shown until it is complete.
//
// Threads: construct, start, uninit and destroy on the main thread (they wait
// for the render queue). setTargetSize and setDrawPaused from any thread. The
// engine's update callback only queues a render. `frameRendered` is called on
// the render queue.

#include <QImage>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/gl_bridge.h"
#include "platform/serial_queue.h"

struct mpv_handle;

namespace display {

class SoftwareRenderer {
 public:
  SoftwareRenderer() = default;
  ~SoftwareRenderer();
  SoftwareRenderer(const SoftwareRenderer&) = delete;
  SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

  // Creates the engine's render context on `mpv`; false when it cannot.
  bool start(mpv_handle* mpv);
  // The size to render at, in device pixels; a change draws the current
  // frame again at the new size. Empty: nothing is rendered.
  void setTargetSize(QSize size);
  void setDrawPaused(bool paused) { drawPaused_ = paused; }
  // Releases the engine's render context. Idempotent; must run before the
  // engine handle is destroyed.
  void uninit();

  // Calls `read` with the newest complete frame (null before the first),
  // which stays unchanged until `read` returns. Keep it short: the next
  // frame waits for it.
  void readFront(const std::function<void(const QImage&)>& read) const;
  std::uint64_t framesRendered() const { return frames_; }
  void setFrameRendered(std::function<void()> callback) { frameRendered_ = std::move(callback); }

 private:
  static void onUpdate(void* self);
  void drawFrame();
  // An image of `size` whose rows start on 64-byte boundaries, as the
  // engine's scaler works fastest with.
  static QImage alignedImage(QSize size);

  engine::GlBridge bridge_;  // render queue
  std::function<void()> frameRendered_;
  std::atomic<bool> drawPaused_{false};
  std::atomic<bool> uninited_{false};
  std::atomic<std::uint64_t> frames_{0};
  mutable std::mutex mutex_;
  QSize target_;             // guarded by mutex_
  QImage image_;             // guarded by mutex_; written on the render queue
  bool holdsFrame_ = false;  // guarded by mutex_
  platform::SerialQueue queue_{"com.solvimedia.player.mpvsw"};
};

}  // namespace display
