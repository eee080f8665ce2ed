#pragma once
// Renders the engine's frames into memory, for machines whose OpenGL is
// itself software (virtual machines, remote desktops, no GPU driver): there
// every GL pass is a CPU pass too, and the engine's own scaler straight into
// the window's pixels is the cheapest way to a picture.
//
// The renderer holds no picture of its own. The engine says a frame is ready
// (`setFrameReady`, on an engine thread); the presenter then either draws it
// where it paints (`drawInto`, normally the window's own backing store, so a
// frame is written once and copied by nobody) or, when it cannot show it,
// takes it undrawn (`skipFrame`), since the engine waits for each frame to
// be taken. The engine keeps the current frame, so a repaint draws it again.
//
// Threads: everything but the frame-ready callback runs on the main thread;
// the callback must only hand the news over and return.

#include <QImage>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/gl_bridge.h"

struct mpv_handle;

namespace display {

// An image of `size` in Qt's RGB32, rows 64-byte aligned as the engine's
// scaler works fastest with, in memory of its own that goes back to the
// system when the image is freed (a frame is large, and short-lived here).
// Null when there is no memory for it.
QImage frameImage(QSize size);

class SoftwareRenderer {
 public:
  SoftwareRenderer() = default;
  ~SoftwareRenderer();
  SoftwareRenderer(const SoftwareRenderer&) = delete;
  SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

  // Creates the engine's render context on `mpv`; false when it cannot.
  bool start(mpv_handle* mpv);
  // Called on an engine thread each time the engine has something new to
  // show; set before start.
  void setFrameReady(std::function<void()> callback) { frameReady_ = std::move(callback); }
  // Draws the newest frame, or the current one again, into `pixels`: `size`
  // opaque pixels of 4 bytes (Qt's RGB32 or ARGB32_Premultiplied), `stride`
  // bytes apart. The engine may write anywhere from `pixels` to
  // `pixels + stride * height`. True when a video frame is there now; false
  // before the engine handed one over, after uninit, or when it failed (the
  // pixels may then hold anything).
  bool drawInto(uchar* pixels, QSize size, qsizetype stride);
  // Takes a waiting frame without drawing it; nothing when none waits.
  void skipFrame();
  // Whether a frame waits to be drawn or skipped.
  bool framePending() const { return pending_; }
  // Releases the engine's render context. Idempotent; must run before the
  // engine handle is destroyed.
  void uninit();

  std::uint64_t framesRendered() const { return frames_; }

 private:
  static void onUpdate(void* self);

  engine::GlBridge bridge_;
  std::function<void()> frameReady_;
  std::atomic<bool> pending_{false};
  bool uninited_ = false;
  std::uint64_t frames_ = 0;
};

}  // namespace display
