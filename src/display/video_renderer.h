#pragma once
// Renders the engine's frames into a texture of the video's own size, on a
// private serial queue ("com.solvimedia.player.mpvgl") and a GL context of
// its own that shares objects with the presenting view's context (when one
// is given). Presenting the texture is the view's job; this class only keeps
// the newest frame in it.
//
// Threads: construct, start, setVideoSize, uninit and destroy on the main
// thread (they wait for the render queue). The engine's update callback only
// queues a render. `frameRendered` is called on the render queue.

#include <QImage>
#include <QSize>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "engine/gl_bridge.h"
#include "platform/serial_queue.h"

class QOffscreenSurface;
class QOpenGLContext;
struct mpv_handle;

namespace display {

class VideoRenderer {
 public:
  // `shareContext`: the presenting view's context, or null to render alone.
  explicit VideoRenderer(QOpenGLContext* shareContext = nullptr);
  ~VideoRenderer();
  VideoRenderer(const VideoRenderer&) = delete;
  VideoRenderer& operator=(const VideoRenderer&) = delete;

  // Creates the engine's render context on `mpv`. False when no GL context
  // can be made here.
  bool start(mpv_handle* mpv);
  // Makes the frame texture (width x height, RGBA8). Frames render only once
  // a size is known.
  void setVideoSize(int width, int height);
  void setDrawPaused(bool paused) { drawPaused_ = paused; }
  // Releases the engine's render context with this renderer's GL context
  // current. Idempotent; must run before the engine handle is destroyed.
  void uninit();

  // The texture holding the newest frame (0 before the size is known), in
  // the shared context's namespace.
  unsigned texture() const { return presented_; }
  std::uint64_t framesRendered() const { return frames_; }
  // The newest frame read back (for snapshots and checks); null before one.
  QImage readFrame();

  void setFrameRendered(std::function<void()> callback);

 private:
  static void onUpdate(void* self);
  void drawFrame();
  void makeCurrent();

  QOpenGLContext* shareContext_;
  std::unique_ptr<QOffscreenSurface> surface_;  // main thread
  QOpenGLContext* context_ = nullptr;           // lives on the render queue
  engine::GlBridge bridge_;                     // render queue
  unsigned fbo_ = 0, texture_ = 0;              // render queue
  std::optional<QSize> videoSize_;              // render queue
  std::atomic<bool> drawPaused_{false};
  std::atomic<bool> uninited_{false};
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<unsigned> presented_{0};   // texture_, for the presenting thread
  std::function<void()> frameRendered_;  // set before start
  platform::SerialQueue queue_{"com.solvimedia.player.mpvgl"};
};

}  // namespace display
