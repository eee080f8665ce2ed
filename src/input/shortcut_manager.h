#pragma once
// The first stop for the player window's keys: the arrow keys with their
// modifiers (seeking, speed, audio and subtitle delay, frame stepping), the
// three media-key notifications, and the buttons of a remote control. A key
// the manager does not take goes on to the window and the main menu's
// shortcuts; a key it takes never reaches them.
//
// Modifiers. The four that count, and the keys that press them here (Qt's own
// mapping of a Mac keyboard, which the menus follow too: the menus' "Ctrl+O"
// is the Mac's Command-O):
//   Shift   - Shift           (Qt::ShiftModifier)
//   Command - Ctrl            (Qt::ControlModifier)
//   Option  - Alt             (Qt::AltModifier)
//   Control - Super (Meta)    (Qt::MetaModifier)
// Any other modifier (the keypad's) is ignored; a key's combination is the
// exact set of the four that is down.
//
// The arrow keys:
//   none          Up/Down/Left/Right  seek by "SeekStepTimeU"/"B"/"L"/"R"
//                                     (Right frame-steps while paused); a
//                                     held key seeks at most once per
//                                     "KBSeekStepPeriod" seconds (frame steps
//                                     once per 0.05 s); a fresh press acts at
//                                     once
//   Control       Up/Down/Left        speed +/- "SpeedStepIncre", speed 1.0
//   Option        Up/Down/Left        audio delay +/- "AudioDelayStepTime", 0
//   Command       Up/Down/Left        subtitle delay +/- "SubDelayStepTime", 0
//   Command+Control  F                the main menu's F (full screen)
//   Control+Option+Command  arrows    as the plain arrows with no limit: the
//                                     channel of synthesized events (remote,
//                                     swipes)
// Every other key and combination is passed on.
//
// Threads: main thread only; repeats of a held remote button are timers on the
// main thread's event loop.

#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/lirc_remote.h"
#include "platform/notification_center.h"
#include "platform/preferences.h"

namespace controls {
class ControlUIView;
}
namespace player {
class PlayerController;
}

namespace input {

// The media-key notifications (posted by the MPRIS service when the desktop
// routes its media keys to the player).
inline constexpr const char* kMediaKeyPlayPauseNotification = "ZelMediaKeyPlayPause";
inline constexpr const char* kMediaKeyForwardNotification = "ZelMediaKeyForward";
inline constexpr const char* kMediaKeyBackwardNotification = "ZelMediaKeyBackward";

// The counted modifiers, in Qt's terms (see above).
inline constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
inline constexpr Qt::KeyboardModifiers kCommand = Qt::ControlModifier;
inline constexpr Qt::KeyboardModifiers kOption = Qt::AltModifier;
inline constexpr Qt::KeyboardModifiers kControl = Qt::MetaModifier;
// Control+Option+Command: the unthrottled channel of synthesized arrows.
inline constexpr Qt::KeyboardModifiers kSynthesized = kControl | kOption | kCommand;

// The remote's button codes: the hold variants add kRemoteHold.
enum RemoteButton : std::int32_t {
  kRemoteUp = 1,
  kRemoteDown = 2,
  kRemoteLeft = 3,
  kRemoteRight = 4,
  kRemoteCenter = 5,
  kRemoteMenu = 6,
  kRemotePlay = 7,
  kRemoteHold = 0x10000,
};
// The remote model with a separate Play button (its Center is ignored).
inline constexpr int kRemoteModelAluminium = 2;

// Something that runs the command whose key equivalent is `key` (the main
// menu, the on-screen controller). Answers whether a command ran.
class KeyEquivalentTarget {
 public:
  virtual ~KeyEquivalentTarget() = default;
  virtual bool performKeyEquivalent(const QKeySequence& key) = 0;
};

// A synthesized key-down: `key` with `modifiers`, time stamp 0, not a repeat.
std::unique_ptr<QKeyEvent> makeKeyDownEvent(int key, Qt::KeyboardModifiers modifiers);

class ShortCutManager : public QObject {
  Q_OBJECT
 public:
  // What the computer does for the remote's volume and sleep buttons. The
  // defaults step the default PulseAudio sink by 5 % on a worker thread and
  // ask logind to suspend on the system bus; tests pass private services.
  struct SystemActions {
    std::function<void(int percent)> changeSystemVolumeBy;
    std::function<void()> sleep;
  };
  static SystemActions defaultSystemActions();

  // Registers the manager's preference defaults (once per process).
  static void initialize(platform::Preferences& ud);

  // Reads the seek steps and the period once; observes the media keys; with
  // "SupportAppleRemote" on, listens to the remote control (LIRC) while the
  // application is active.
  explicit ShortCutManager(platform::Preferences& ud = platform::Preferences::standard(),
                           SystemActions system = defaultSystemActions());
  ~ShortCutManager() override;

  // The collaborators; none is owned, each may stay unset (its commands do
  // nothing then).
  void setPlayerController(player::PlayerController* player) { playerController_ = player; }
  void setControlUI(controls::ControlUIView* controlUI) { controlUI_ = controlUI; }
  void setDispView(QWidget* view) { dispView_ = view; }
  void setMainMenu(KeyEquivalentTarget* menu) { mainMenu_ = menu; }
  // The on-screen controller's own key equivalents (the remote's " ").
  void setControlUIKeys(KeyEquivalentTarget* keys) { controlUIKeys_ = keys; }

  // Takes the keys of `window` and its children (but not of a text field
  // being edited) before its shortcuts and widgets see them.
  void attachTo(QWidget* window);

  // True when the manager takes `key` with `modifiers` (whatever the player's
  // state): the key does not reach the menus.
  static bool takesKey(int key, Qt::KeyboardModifiers modifiers);
  // Carries out a key-down; true when it was consumed (a consumed key may do
  // nothing, like a held arrow within its period).
  bool processKeyDown(const QKeyEvent& event);
  // Always false; a plain arrow's release lets its next press act at once
  // (the releases between auto-repeated presses do not count).
  bool processKeyUp(const QKeyEvent& event);

  void mediaKeyPressed(const platform::Notification& notification);

  // The application became active: the remote listener starts unless it
  // runs; it resigned: the listener stops.
  void applicationWillBecomeActive();
  void applicationWillResignActive();
  // The remote listener; null unless "SupportAppleRemote" was on.
  platform::LircRemote* appleRemoteControl() const { return appleRemoteControl_.get(); }

  // A remote button pressed or released, as the remote listener reports it.
  void hidRemoteButton(std::int32_t button, bool pressed, int lastSeenModel = 0);
  // Performs `operation` on `event` unless the held button was released, and
  // schedules the next repeat while a button is held.
  void simulateEvent(std::function<void(const QKeyEvent&)> operation,
                     std::shared_ptr<QKeyEvent> event);

  // The held remote button's state (tests read it).
  bool repeatEntered() const { return repeatEntered_; }
  std::uint64_t repeatCounter() const { return repeatCounter_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The plain arrows' rate limit: whether an event at `t` may act, given the
  // arrow's last action at `last` (0 = none) and the period.
  static bool mayAct(double t, double last, double period) {
    return last == 0 || t - last > period;
  }
  void seekBy(float seconds, bool keyFrames = false);
  void frameStep();
  bool paused() const;
  // The main menu's or the controller's command of `key` (no modifiers).
  void performKeyEquivalent(KeyEquivalentTarget* target, int key,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void remoteKeyDown(int key);

  platform::Preferences& ud_;
  SystemActions system_;
  std::unique_ptr<platform::LircRemote> appleRemoteControl_;

  bool repeatEntered_ = false;
  bool repeatCanceled_ = false;
  std::uint64_t repeatCounter_ = 0;
  float arKeyRepTime_ = 0;

  float seekStepTimeL_ = 0, seekStepTimeR_ = 0, seekStepTimeU_ = 0, seekStepTimeB_ = 0;
  float seekStepPeriod_ = 0;
  double lastSeekL_ = 0, lastSeekR_ = 0, lastSeekU_ = 0, lastSeekB_ = 0;

  player::PlayerController* playerController_ = nullptr;
  controls::ControlUIView* controlUI_ = nullptr;
  QPointer<QWidget> dispView_;
  KeyEquivalentTarget* mainMenu_ = nullptr;
  KeyEquivalentTarget* controlUIKeys_ = nullptr;

  QPointer<QWidget> window_;
  bool filtering_ = false;  // installed as the application's event filter
  std::vector<platform::NotificationCenter::ObserverId> observers_;
};

}  // namespace input
