#pragma once
// What the engine session tells the rest of the player, and what it needs
// from the window and the application. All interfaces are held, not owned.

#include <QRect>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>

struct mpv_handle;

namespace engine {

class CoreController;

// The video format the engine announced.
struct VideoFormat {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t bytes = 0;  // per pixel, from the pixel format
  std::uint32_t pixelFormat = 0;
  double aspect = 0;
};

// 3 for packed 24-bit RGB (code 24), 2 for '2vuy' and 'yuvs', else 4.
std::uint64_t bytesPerPixel(std::uint32_t pixelFormat);

// Keys of the stop information.
inline constexpr const char* kPlayStoppedByForceKey = "PlayStoppedByForce";
inline constexpr const char* kPlayStoppedTimeKey = "PlayStoppedTime";
inline constexpr const char* kPlayStoppedAbnormalKey = "PlayStoppedAbnormal";

// The playback delegate (the player controller). Main thread unless noted.
class CoreControllerDelegate {
 public:
  virtual ~CoreControllerDelegate() = default;
  virtual void playbackOpened(CoreController* core) = 0;
  virtual void playbackStarted(CoreController* core) = 0;
  virtual void playbackWillStop(CoreController* core) = 0;
  virtual void playbackStopped(CoreController* core, const QVariantMap& info) = 0;
  virtual void playbackError(CoreController* core) = 0;
  // On the "mpv" queue: move to the main thread before touching the interface.
  virtual void onPausedForCache() = 0;
  virtual void onEndOfFile() = 0;
};

// The display delegate (the window's root view).
class CoreDisplayDelegate {
 public:
  virtual ~CoreDisplayDelegate() = default;
  // On the render thread; the session passes no buffers and total 2.
  virtual std::int32_t coreControllerStartWithFormat(CoreController* core, VideoFormat format,
                                                     void* const* buffers, std::uint64_t total) = 0;
  virtual void coreControllerDraw(CoreController* core, std::uint64_t frame) = 0;
  virtual void coreControllerStop(CoreController* core) = 0;
};

// The per-playback video view the engine renders into through its render
// context. Main thread unless noted.
class EngineVideoView {
 public:
  virtual ~EngineVideoView() = default;
  // Creates the engine's render context for `mpv` (after mpv_initialize,
  // before "loadfile").
  virtual void startMPVOpenGLCBWithMpv(mpv_handle* mpv) = 0;
  virtual void setDrawPaused(bool paused) = 0;
  // Frees the render context with its GL context current. Idempotent.
  virtual void uninit() = 0;
  virtual void clearGLContext() = 0;
  virtual bool hasSuperview() const = 0;
  virtual void removeFromSuperview() = 0;
  virtual void adjustFrameByVideoSize(std::int64_t width, std::int64_t height) = 0;
  // The picture's shape: a forced ratio (0 = the video's own), and whether
  // the view keeps it when resized.
  virtual void setAspectRatio(float ratio) = 0;
  virtual void setLockAspectRatio(bool lock) = 0;
  // Remembers the view's frame, and puts it back.
  virtual void saveFrame() = 0;
  virtual void restoreFrame() = 0;
  // Whether the engine draws into memory at the view's own size (the view
  // then neither turns nor stretches the picture: the engine does both).
  virtual bool drawsInSoftware() const { return false; }
};

// The window's display view, as the engine session uses it. Main thread.
class DisplayHost {
 public:
  virtual ~DisplayHost() = default;
  // The native window of the inner video host view ("wid"), if any.
  virtual std::optional<std::int64_t> videoHostWindowId() = 0;
  // A new video view sized to the inner video host view.
  virtual std::unique_ptr<EngineVideoView> makeVideoView() = 0;
  // Puts the view on screen above the inner host view, fitted to the format
  // (the locked `aspectRatio` when `lockRatio` is set), as the video view.
  virtual void placeVideoView(EngineVideoView* view, const VideoFormat& format, bool lockRatio,
                              float aspectRatio) = 0;
  // The engine draws into the inner host view itself.
  virtual void useHostViewAsVideoView() = 0;
  // The video view is no longer shown.
  virtual void detachVideoView() = 0;
  virtual void setPlaybackFinalized() = 0;
};

// What the engine session asks of the application controller.
class ApplicationHooks {
 public:
  virtual ~ApplicationHooks() = default;
  virtual DisplayHost* getDisplayView() = 0;
  // Main thread.
  virtual void showWaitPanel(const QString& text) = 0;
  // Any thread: the controller moves to the main thread itself.
  virtual void onPlaybackUnpaused() = 0;
};

}  // namespace engine
