#pragma once
// Renders the engine's frames into textures of the video's own size, on a
// private serial queue ("com.solvimedia.player.mpvgl") and a GL context of
// its own that shares objects with the presenting view's context (when one
// is given). Presenting is the view's job; this class keeps the newest
// complete frame in the front texture.
//
// Two textures: a frame is drawn into the back one and becomes the front when
// complete. The engine clears its target before drawing, so a presenter
// reading the texture being drawn would show a black or half-drawn picture.
// The presenter holds the front while it reads it (`acquireFront` …
// `releaseFront`), and the renderer never draws into a texture that is held
// or whose reads are still pending on the GPU (the release's fence).
//
// Threads: construct, start, setVideoSize, uninit and destroy on the main
// thread (they wait for the render queue). The engine's update callback only
// queues a render. `frameRendered` is called on the render queue.
// `acquireFront` and `releaseFront` come from the presenting thread, in
// pairs, with its context current.

#include <qopengl.h>

#include <QImage>
#include <QSize>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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
  // Makes the frame textures (width x height, RGBA8). Frames render only
  // once a size is known. False when the textures cannot be drawn into (the
  // framebuffer check fails, e.g. a picture larger than the GL's largest
  // texture): nothing is rendered then.
  bool setVideoSize(int width, int height);
  void setDrawPaused(bool paused) { drawPaused_ = paused; }
  // Releases the engine's render context with this renderer's GL context
  // current. Idempotent; must run before the engine handle is destroyed.
  void uninit();

  // The texture holding the newest complete frame, in the shared context's
  // namespace, not drawn into until released; 0 (and nothing held, nothing
  // to release) before the first frame.
  unsigned acquireFront();
  // Ends the hold of `acquireFront`; `readsDone` (may be null) is a fence
  // after the reads, which the renderer waits for before drawing into it.
  void releaseFront(GLsync readsDone);
  std::uint64_t framesRendered() const { return frames_; }
  // The newest frame read back (for snapshots and checks); null before one.
  QImage readFrame();

  void setFrameRendered(std::function<void()> callback);

 private:
  static void onUpdate(void* self);
  void drawFrame();
  void makeCurrent();
  // Waits for and deletes the fence on texture `index` (context current).
  void waitForReads(int index);
  void deleteTextures();  // render queue, context current

  QOpenGLContext* shareContext_;
  std::unique_ptr<QOffscreenSurface> surface_;  // main thread
  QOpenGLContext* context_ = nullptr;           // lives on the render queue
  engine::GlBridge bridge_;                     // render queue
  unsigned fbo_[2] = {}, texture_[2] = {};      // render queue
  std::optional<QSize> videoSize_;              // render queue
  std::atomic<bool> drawPaused_{false};
  std::atomic<bool> uninited_{false};
  std::atomic<std::uint64_t> frames_{0};
  std::function<void()> frameRendered_;  // set before start

  // The hand-over between the render queue and the presenter.
  std::mutex swapMutex_;
  std::condition_variable released_;
  int front_ = -1;             // the texture of the newest frame, −1 before one
  int held_ = -1;              // the texture the presenter reads, −1 when none
  GLsync readsDone_[2] = {};   // pending reads of each texture
  unsigned frontTexture_ = 0;  // texture_[front_], for the presenter
  platform::SerialQueue queue_{"com.solvimedia.player.mpvgl"};
};

}  // namespace display
