#pragma once
// The engine-side services the player relies on that libmpv itself does not
// offer: the registered player object that hears about video formats, the
// choice of the compatible renderer, the video mutex shared by rendering and
// teardown, a crash trap around the video teardown, and the uninit mode.
//
// Threads: all functions may be called from any thread unless noted.

#include <csetjmp>
#include <cstdint>

namespace engine {

// The object the engine tells about video formats (CoreController).
class EnginePlayer {
 public:
  virtual ~EnginePlayer() = default;
  // Called on an engine thread (never the main thread, never the event
  // queue) once per new video format, for both renderers. Returns 1.
  virtual std::int32_t startWithWidth(std::uint64_t width, std::uint64_t height,
                                      std::uint32_t pixelFormat, float aspect) = 0;
};

// Registers the player object (null unregisters). Not owned.
void SetPlayerProto(EnginePlayer* player);
EnginePlayer* registeredPlayer();

// Chooses the engine's own video output (into the "wid" window) instead of
// the render API for engine handles created from now on.
void ForceUseCompatibleRenderer(bool force);
bool compatibleRendererForced();

// The video mutex: rendering into the engine's render context and the video
// teardown never overlap.
void lock_mutex();
void unlock_mutex();
// For the rendering side: false while a teardown holds the mutex (the frame
// is then skipped rather than waited for, as the teardown may be waiting for
// the renderer's queue).
bool try_lock_mutex();

// The crash trap. Arm it with `sigsetjmp(catch_env, 1)` on the thread that
// does the teardown, then `set_signal_handler()`; a crash signal raised on
// that thread returns to `catch_env` with a non-zero value instead of ending
// the process. A crash on a thread without an armed trap still ends the
// process as usual. Each thread has its own `catch_env` and may arm its own
// trap while others are armed; `restore_signal_handler()` disarms the
// calling thread's, and the last one disarmed puts the previous handlers back.
extern thread_local sigjmp_buf catch_env;
void set_signal_handler();
void restore_signal_handler();

// How the video output is being torn down: 1 after the engine's shutdown
// event, 0 when stopping directly.
void set_uninit_video(int mode);
int uninit_video_mode();

}  // namespace engine
