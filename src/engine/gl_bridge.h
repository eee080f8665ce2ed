#pragma once
// The engine's OpenGL output as the video view uses it: initialise the GL
// side on a handle, be told when a frame is ready, draw into a framebuffer,
// report the flip, release the GL side. Built on libmpv's render API.
//
// The same context can instead be made for drawing into memory
// (`initSoftware`, `drawInto`), where OpenGL is itself done in software and
// the engine's own scaler into the window's pixels costs less than any GL
// pass.
//
// Threads: initGL, draw, reportFlip and uninitGL run on the thread where the
// view's render GL context is current (the view's render queue), with that
// context current; in memory, every call but the update callback runs on one
// thread (the main thread). uninitGL must run before the engine handle is
// destroyed.
// The update callback is called on an engine thread: it must only queue work
// and return, never call the engine. draw skips the frame while the video
// mutex is held, so a frame is never rendered during the video teardown.

#include <cstddef>
#include <cstdint>

struct mpv_handle;
struct mpv_render_context;
struct mpv_render_param;

namespace engine {

class GlBridge {
 public:
  using GetProcAddress = void* (*)(void* context, const char* name);
  using UpdateCallback = void (*)(void* context);

  GlBridge() = default;
  ~GlBridge();  // uninitGL if still initialised (needs the GL context current)
  GlBridge(const GlBridge&) = delete;
  GlBridge& operator=(const GlBridge&) = delete;

  // Creates the render context on `mpv`. Returns the engine's error code.
  int initGL(mpv_handle* mpv, GetProcAddress getProcAddress, void* procContext);
  // Creates the render context for drawing into memory. Returns the engine's
  // error code.
  int initSoftware(mpv_handle* mpv);
  void setUpdateCallback(UpdateCallback callback, void* context);
  // Renders the newest frame into framebuffer `fbo` of width x |height|; a
  // negative height draws it upside down. Returns the engine's error code.
  int draw(int fbo, int width, int height);
  // What the drawing calls return when the video is being torn down and
  // nothing was drawn.
  static constexpr int kSkipped = 1;

  // Renders the newest frame (or the current one again) into `pixels`,
  // width x height pixels of 4 bytes, `stride` bytes apart, blue first in
  // memory and every pixel opaque: Qt's RGB32 and ARGB32_Premultiplied alike.
  // Returns the engine's error code, or kSkipped.
  int drawInto(void* pixels, int width, int height, std::size_t stride);
  // Takes the newest frame without drawing it, so that the engine's output
  // goes on (it waits for each frame to be taken); a later draw shows it.
  int skip();
  void reportFlip(std::int64_t time);
  void uninitGL();
  bool initialised() const { return context_ != nullptr; }
  // Whether the engine has handed over a video frame since the context was
  // made: drawing calls before that only clear the target.
  bool hasVideoFrame() const { return hasVideoFrame_; }
  // Whether the last drawing call drew a frame new to it, not the current
  // one again.
  bool tookFrame() const { return tookFrame_; }

 private:
  // One render call with `params`, skipped while the video is torn down.
  int render(mpv_render_param* params);
  mpv_render_context* context_ = nullptr;
  bool hasVideoFrame_ = false;
  bool tookFrame_ = false;
};

}  // namespace engine
