#pragma once
// The on-screen controller: the controller panel floating over the bottom
// of the window content (buttons, time slider, time texts, volume) and the
// OSD line above the video. Every user command runs through here: it calls
// the player or the window's root view and says what happened on the OSD
// line. It follows the playback notifications to keep the controls in step,
// and hides the panel after a while without pointer movement. It warns once
// on the OSD line when the battery runs low.
//
// Threads: main thread. The preference store must outlive the object.

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>

#include "controls/controller_panel.h"
#include "controls/osd_text.h"
#include "controls/track_list_menus.h"
#include "controls/window_chrome.h"
#include "display/root_layer_view.h"
#include "platform/notification_center.h"
#include "platform/power_source_monitor.h"
#include "platform/preferences.h"
#include "player/player_hooks.h"
#include "thumbnails/hint_view_controller.h"
#include "thumbnails/preview_controller.h"

class QLabel;
class QWidget;

namespace player {
class PlayerController;
}

namespace controls {

class ControlUIView : public QObject, public player::ControlUIHooks {
  Q_OBJECT
 public:
  // The OSD line is made as a child of `superview`, the window content. The
  // battery is watched through UPower on `systemBus` (tests pass a private
  // bus).
  explicit ControlUIView(QWidget* superview,
                         platform::Preferences& preferences = platform::Preferences::standard(),
                         QDBusConnection systemBus = QDBusConnection::systemBus());
  ~ControlUIView() override;

  // Follows the playback notifications posted by `player` (the sender of
  // the notifications); detach before the player goes. Attached to a
  // player controller, the panel's controls command it.
  void attach(const void* player);
  void attach(player::PlayerController* player);
  void detach();

  OsdText* osdText() const { return osd_; }
  ControllerPanel* panel() const { return panel_; }
  // The window's own title bar and resize grip, shown and hidden with the
  // panel while windowed.
  WindowTitleBar* titleBar() const { return titleBar_; }
  ResizeGrip* resizeGrip() const { return resizeGrip_; }
  thumbnails::HintViewController* hintViewController() const { return hintViewController_; }
  // The preview sheet, hidden with the other panels when playback stops.
  void setPreviewController(thumbnails::PreviewController* preview) {
    previewController_ = preview;
  }
  thumbnails::PreviewController* previewController() const { return previewController_; }
  // The subtitle, audio, video and chapter lists of the playing media.
  TrackListMenus& trackMenus() const { return *trackMenus_; }
  // The time under the pointer on the time slider, as text, shown when no
  // picture is (audio, a network file, while dragging, previews off).
  QLabel* hintTimeLabel() const { return hintTimeLabel_; }
  // The window's root view the display commands go to; found from the
  // superview when it is one.
  void setDispView(display::RootLayerView* view) { dispView_ = view; }

  // player::ControlUIHooks
  void setStringValue(const QString& text, int owner, bool updateTimer) override;
  void setSuppressOSD(bool suppress) override { suppressOSD_ = suppress; }
  bool togglePlayPause() override;

  // --- user commands (each shows its OSD message) ---
  void toggleMute();
  // Refused while the volume slider is disabled (muted or pass-through).
  void setVolume(float volume);
  void changeVolumeBy(float steps);
  // Seeks to `seconds` (the slider's fast mode while its knob is dragged).
  void seekTo(float seconds);
  // `keyFrames`: to the nearest key frame that way (a held key's repeats).
  void changeTimeBy(float seconds, bool keyFrames = false);
  void changeSpeed(float speed);
  void changeSubDelay(float seconds);
  void changeAudioDelay(float seconds);
  void toggleFullScreen();
  void toggleFillScreen();
  // The fill-screen button's look in full screen: "LR" (the picture would
  // stretch sideways) or "UB" (up and down), and whether it is on. Other
  // modes leave the look alone.
  void setFillScreenMode(const QString& mode, bool state);
  void nextEpisode();
  void previousEpisode();
  // The A-B loop: A at the current time, B at the current time, or off.
  // Each says "A-B Loop: A ~ B" (an unset point as an empty text).
  void setABLoopStart();
  void setABLoopReturn();
  void stopABLoop();
  // The loop's points in milliseconds; kNoPoint when not set.
  static constexpr std::int64_t kNoPoint = -1000;
  std::int64_t abLoopStartMs() const { return abStartMs_; }
  std::int64_t abLoopReturnMs() const { return abReturnMs_; }

  // --- auto-hide ---
  // Restarts the hide timer when "CtrlUIAutoHideTime" changed (> 0 only).
  void refreshAutoHideTimer();
  void showUp();
  void tryToHide();
  void doHide();
  // The panel's opacity when shown: "CtrlUIBackGroundAlpha".
  void refreshBackgroundAlpha();
  bool isShown() const;
  // Moves the panel by `delta`, kept inside the content and at least 120
  // pixels below its top.
  void moveBy(QPoint delta);
  // Stores the panel's height in the window ("ControlUICenterYRatio", its
  // centre over the content's height) for the next launch.
  void appWillTerminate();

  // Shows the time `seconds` ("hh:mm:ss / total") as the running time: owner
  // kOwnerTime, hide countdown restarted. Times of 0 or less show nothing
  // (a seek the player could not make answers -1).
  void updateOSDTime(float seconds);
  // The window content changed size: the line moves with it and re-renders
  // its text at the size the new height asks for. Called by itself when the
  // superview is resized.
  void windowHasResized();
  // Re-reads the OSD preferences and says so on the line.
  void refreshOSDSetting();

  // The playback notifications and reports, also callable directly.
  void playBackOpened();
  void playBackStarted();
  void playBackWillStop();
  void playBackStopped();
  void gotMediaLength(double seconds);
  void gotCurentTime(double seconds);
  void gotCachingPercent(double fraction);
  void gotSeekableState(bool seekable);
  void gotSpeed(double speed);
  void gotSubDelay(double seconds);
  void gotAudioDelay(double seconds);

  // --- low-power warning ---
  // The power source's estimate changed: the early warning shows "Warning:
  // Low Power" once, until the level has gone back to none; the final
  // warning adds nothing.
  void powerSourceTimeRemainingChanged(platform::BatteryWarningLevel level, double seconds);
  // The warning has been shown in the current low-battery episode.
  bool lowPowerWarning() const { return lowPowerWarning_; }
  platform::PowerSourceMonitor* powerSource() const { return powerSource_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The pointer (global) moved over the time slider, or `dragging` it:
  // shows the hover picture or the hint-time label for the time under it.
  void updateHintTime(QPoint pointer, bool dragging);
  void hideHint();

  // "hh:mm:ss", and " / hh:mm:ss" of the length when it is known.
  QString timeText(double seconds) const;

  void message(const QString& text);
  void showABLoop();
  // The loop's points as a shaded range on the time slider.
  void showABLoopOnSlider();
  static QString abPointText(std::int64_t ms);
  void placePanel();
  void setPlaybackControlsEnabled(bool enabled);
  // The pointer lies inside the panel.
  bool pointerInPanel() const;
  bool inFullScreen() const { return dispView_ && dispView_->fullScreenStatus() != 0; }
  // The title bar and the grip as the panel is (windowed), hidden in full
  // screen; the pointer back wherever it was hidden.
  void followFullScreen();

  platform::Preferences& ud_;
  OsdText* osd_;                                        // child of the superview
  ControllerPanel* panel_;                              // child of the superview
  QLabel* hintTimeLabel_;                               // child of the superview
  WindowTitleBar* titleBar_;                            // child of the superview
  ResizeGrip* resizeGrip_;                              // child of the superview
  thumbnails::HintViewController* hintViewController_;  // child of this
  TrackListMenus* trackMenus_;                          // child of this
  QPointer<thumbnails::PreviewController> previewController_;
  bool mediaIsLocal_ = false;
  player::PlayerController* playerController_ = nullptr;
  QPointer<display::RootLayerView> dispView_;
  QTimer autoHideTimer_;
  double autoHideTimeInterval_ = 0;
  bool shouldHide_ = false;
  float volStep_ = 10;
  std::int64_t abStartMs_ = kNoPoint;
  std::int64_t abReturnMs_ = kNoPoint;
  bool placed_ = false;  // the panel was put at its first place
  // The panel's centre height over the content's, once the user moved it.
  std::optional<double> centerYRatio_;
  bool suppressOSD_ = false;
  double mediaLength_ = 0;
  bool seekable_ = false;
  std::vector<platform::NotificationCenter::ObserverId> observers_;
  platform::PowerSourceMonitor* powerSource_;  // child of this
  bool lowPowerWarning_ = false;
};

}  // namespace controls
