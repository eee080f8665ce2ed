#pragma once
// The player window's content: a black video host (the engine's own output
// draws into it), the video view on top of it while the program draws, and
// the window's answers to the engine session: its display host and its
// display delegate.
//
// Threads: main thread, except coreControllerStartWithFormat (the engine's
// render thread), which records the format and waits while the main thread
// prepares the display.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "display/display_layer.h"
#include "display/video_view.h"
#include "display/window_environment.h"
#include "engine/core_controller_delegate.h"

namespace display {

// The smallest content of the player window.
inline constexpr QSizeF kPlayerWindowMinSize{480, 360};

class RootLayerView;

// What the engine session asks of the application, answered by the window
// alone: its root view as the display, nothing to show while opening.
class WindowApplicationHooks : public engine::ApplicationHooks {
 public:
  explicit WindowApplicationHooks(RootLayerView* root) : root_(root) {}
  engine::DisplayHost* getDisplayView() override;
  void showWaitPanel(const QString&) override {}
  void onPlaybackUnpaused() override {}

 private:
  RootLayerView* root_;
};

class RootLayerView : public QWidget,
                      public engine::DisplayHost,
                      public engine::CoreDisplayDelegate {
  Q_OBJECT
 public:
  explicit RootLayerView(QWidget* parent = nullptr);
  ~RootLayerView() override;

  // engine::DisplayHost
  std::optional<std::int64_t> videoHostWindowId() override;
  std::unique_ptr<engine::EngineVideoView> makeVideoView() override;
  void placeVideoView(engine::EngineVideoView* view, const engine::VideoFormat& format,
                      bool lockRatio, float aspectRatio) override;
  void useHostViewAsVideoView() override;
  void detachVideoView() override;
  // The playback ended for good (no next file follows): the next first
  // picture sizes the window afresh, full screen and fill-screen are left.
  // Also on the player's finalized notification.
  void setPlaybackFinalized() override;

  // engine::CoreDisplayDelegate
  std::int32_t coreControllerStartWithFormat(engine::CoreController* core,
                                             engine::VideoFormat format, void* const* buffers,
                                             std::uint64_t total) override;
  void coreControllerDraw(engine::CoreController*, std::uint64_t) override {}
  void coreControllerStop(engine::CoreController* core) override;

  // Called at the first display of a playback when it should play at once
  // ("PlayWhenOpened"): the engine opens every file paused.
  void setStartPlayback(std::function<void()> start) { startPlayback_ = std::move(start); }

  // The plain host view, and the video view while the program draws.
  QWidget* getDispView() const { return dispView_; }
  VideoView* videoView() const { return videoView_; }
  bool displaying() const { return displaying_; }
  // A playback stopped: the next format is a first display. Unless the
  // playback is then finalized, the next file continues it, and with
  // "DontResizeWhenContinuousPlay" the window keeps its size for it.
  void playBackStopped();

  // The video layer: the announced format and the picture's geometry.
  // Main thread.
  DisplayLayer& dispLayer() { return dispLayer_; }
  // Crop the picture to fill the window instead of fitting it; returns the
  // new setting.
  bool toggleFillScreen();
  bool fillScreen() const { return dispLayer_.fillScreen(); }

  // The window at `factor` times the picture's display size, about its
  // centre (the menus' half, actual and double size). Only while a picture
  // is shown.
  void zoomToSize(float factor);
  // The window grown or shrunk by a fraction of its size, about its centre,
  // then fitted to the picture's shape. Windowed only.
  void changeWindowSizeBy(QSizeF delta);

  // Full screen (only while a picture is shown): the window manager's own
  // full screen, or, when "OldFullScreenMethod2" is on, a frameless window
  // over the chosen screen (the second one with "AlwaysUseSecondaryScreen").
  // Leaving returns to the frame from before. Returns whether anything
  // happened.
  bool toggleFullScreen();
  // 0 windowed, 1 the window manager's full screen, 2 over a chosen screen.
  int fullScreenStatus() const { return fullScreenStatus_; }

  // The window floats above others in full screen while the application is
  // active, and windowed by "OnTopMode" (1 always, 2 while playing). Follows
  // starts, stops, pauses, activation and full-screen changes.
  void setPlayerWindowLevel();
  // Whether the player is playing (not paused, not stopped); the window's
  // level asks it. Unset: never playing.
  void setIsPlaying(std::function<bool()> isPlaying) { isPlaying_ = std::move(isPlaying); }
  // A playback started (the player's started notification). Sound alone
  // has no picture to size the window by: the window takes its smallest
  // content size and comes to the front.
  void playBackStarted(bool audioOnly);

  // The window and its screens, for the window geometry.
  WindowEnvironment windowEnvironment() const;

  // A child widget shown over the video (the OSD line). Where it lies over
  // the video its picture is drawn by the video view, which would hide it
  // otherwise; it is kept above the video view and its picture follows its
  // changes (shown, hidden, moved, resized, repainted).
  void addOverlay(QWidget* overlay);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sizes and shows the window for a newly announced video.
  void prepareForStartingDisplay();
  // A later format of the same playback: the window and the rendering
  // follow the new picture.
  void prepareForLaterDisplay();
  // Hands the overlays' current pictures to the video view, once per turn
  // of the event loop however many changes came.
  void scheduleOverlayRefresh();
  void refreshOverlays();

  QWidget* dispView_;
  // Owned by the engine session, which may delete it while it is still
  // placed here.
  QPointer<VideoView> videoView_;
  DisplayLayer dispLayer_;  // main thread
  bool displaying_ = false;
  bool lockAspectRatio_ = true;  // resizing keeps the video's shape
  std::function<void()> startPlayback_;
  std::function<bool()> isPlaying_;
  int fullScreenStatus_ = 0;
  QRect rcBeforeFullScrn_;
  bool firstDisplay_ = true;
  bool playbackFinalized_ = true;
  std::vector<QPointer<QWidget>> overlays_;
  bool overlayRefreshPending_ = false;
  bool grabbingOverlays_ = false;  // grabbing repaints the overlays: not a change
};

}  // namespace display
