/*
 * Turns the player window's keys, the media-key notifications and remote-control buttons into
 * seeks, frame steps, speed and delay changes, and menu commands. attachTo installs an
 * application-wide event filter that passes the attached window's key presses to processKeyDown
 * and its releases to processKeyUp. These two keep one time stamp per arrow to rate-limit held
 * plain arrows. Remote buttons arrive through the LIRC listener's signal at hidRemoteButton, which
 * turns them into synthesized key-downs or menu key equivalents. simulateEvent replays a held Left
 * or Right with single-shot timers, and at the sixth call switches to the synthesized Down or Up
 * at the long interval.
 */
#include "input/shortcut_manager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <utility>

#include "controls/control_ui_view.h"
#include "engine/core_controller.h"
#include "parameters/preference_catalogue.h"
#include "platform/serial_queue.h"
#include "platform/system_sleep.h"
#include "platform/system_volume.h"
#include "player/player_controller.h"

namespace input {
namespace {

// The plain Right arrow's frame steps while paused: at most one per 0.05 s.
constexpr double kFrameStepPeriod = 0.05;
// The system volume's step, percent.
constexpr int kSystemVolumeStep = 5;
// The held remote button's repeat that switches to the long steps.
constexpr std::uint64_t kAccelerationRepeat = 6;

// Only these four modifiers make up a key's combination; counted() masks off keypad and any other
// modifiers.
constexpr Qt::KeyboardModifiers kCounted = kShift | kCommand | kOption | kControl;

Qt::KeyboardModifiers counted(Qt::KeyboardModifiers modifiers) { return modifiers & kCounted; }

bool isArrow(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// The event's time in seconds. Events of the window system carry its time
// stamp (milliseconds); synthesized ones carry none and take the time of
// their arrival on a monotonic clock.
double eventSeconds(const QKeyEvent& event) {
  if (event.timestamp() != 0) return static_cast<double>(event.timestamp()) / 1000.0;
  // The static clock starts on the first synthesized event, and later synthesized events measure
  // from that moment.
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  // Never 0, which stands for "no seek yet".
  return 1.0 + static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// A text field keeps its own keys (the controller's speed and delay fields).
bool isEditingText(QObject* focus) {
  return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
         qobject_cast<QAbstractSpinBox*>(focus);
}

platform::SerialQueue& systemVolumeQueue() {
  // Lives as long as the process: a step in flight finishes at exit.
  static auto* queue = new platform::SerialQueue("system-volume");
  return *queue;
}

}  // namespace

// Key codes in the printable ASCII range get their lowercase character, and Shift uppercases it.
// For example, Key_F with kShift gives "F", while the arrows fall outside the range and get empty
// text. The zero time stamp makes eventSeconds use its own clock.
std::unique_ptr<QKeyEvent> makeKeyDownEvent(int key, Qt::KeyboardModifiers modifiers) {
  // The characters of a letter key are the letter; the arrows have none.
  QString text;
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) text = QChar(key).toLower();
  if (modifiers & kShift) text = text.toUpper();
  auto event = std::make_unique<QKeyEvent>(QEvent::KeyPress, key, modifiers, text, false);
  event->setTimestamp(0);
  return event;
}

ShortCutManager::SystemActions ShortCutManager::defaultSystemActions() {
  SystemActions actions;
  actions.changeSystemVolumeBy = [](int percent) {
    systemVolumeQueue().async(
        [percent] { platform::SystemVolume::changeDefaultSinkVolumeBy(percent); });
  };
  actions.sleep = [] { platform::requestSystemSleep(); };
  return actions;
}

void ShortCutManager::initialize(platform::Preferences& ud) {
  parameters::registerShortCutManagerDefaults(ud);
}

ShortCutManager::ShortCutManager(platform::Preferences& ud, SystemActions system)
    : ud_(ud), system_(std::move(system)) {
  // Defaults are registered before the first reads so every key has a value. The seek steps and
  // the period are read only here, so later changes to those preferences do not reach this
  // manager.
  initialize(ud_);
  seekStepTimeL_ = ud_.floatForKey("SeekStepTimeL");
  seekStepTimeR_ = ud_.floatForKey("SeekStepTimeR");
  seekStepTimeU_ = ud_.floatForKey("SeekStepTimeU");
  seekStepTimeB_ = ud_.floatForKey("SeekStepTimeB");
  seekStepPeriod_ = ud_.floatForKey("KBSeekStepPeriod");

  // Remote events go to hidRemoteButton along with the model last seen. The listener starts and
  // stops with the application's active state, and starts at once if the application is already
  // active.
  if (ud_.boolForKey("SupportAppleRemote")) {
    appleRemoteControl_ = std::make_unique<platform::LircRemote>();
    connect(appleRemoteControl_.get(), &platform::LircRemote::buttonEvent, this,
            [this](std::int32_t button, bool pressed) {
              hidRemoteButton(button, pressed, appleRemoteControl_->lastSeenModel());
            });
    // Without a QGuiApplication the listener is created but never started.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      connect(gui, &QGuiApplication::applicationStateChanged, this,
              [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                  applicationWillBecomeActive();
                } else {
                  applicationWillResignActive();
                }
              });
      if (gui->applicationState() == Qt::ApplicationActive) applicationWillBecomeActive();
    }
  }

  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Each observer id is kept so the destructor can remove it, because the callbacks capture this.
  for (const char* name : {kMediaKeyPlayPauseNotification, kMediaKeyForwardNotification,
                           kMediaKeyBackwardNotification}) {
    observers_.push_back(center.addObserver(
        name, nullptr, [this](const platform::Notification& n) { mediaKeyPressed(n); }));
  }
}

ShortCutManager::~ShortCutManager() {
  if (appleRemoteControl_) appleRemoteControl_->stopRemoteControl();
  for (const auto id : observers_) platform::NotificationCenter::defaultCenter().removeObserver(id);
  // The filter is removed only if attachTo installed it and an application object still exists.
  if (filtering_ && qApp) qApp->removeEventFilter(this);
}

void ShortCutManager::attachTo(QWidget* window) {
  // The filter is installed only once however often attachTo is called; a later call only changes
  // which window's keys are taken.
  if (!filtering_) qApp->installEventFilter(this);
  filtering_ = true;
  window_ = window;
}

void ShortCutManager::applicationWillBecomeActive() {
  if (appleRemoteControl_ && !appleRemoteControl_->isStarted()) {
    appleRemoteControl_->startRemoteControl();
  }
}

void ShortCutManager::applicationWillResignActive() {
  if (appleRemoteControl_ && appleRemoteControl_->isStarted()) {
    appleRemoteControl_->stopRemoteControl();
  }
}

bool ShortCutManager::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  // window_ is a QPointer, so once the window is destroyed every event passes through untouched.
  if (!widget || !window_ || widget->window() != window_) return false;
  // The application's focus widget decides this, not the watched object.
  if (isEditingText(QApplication::focusWidget())) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  switch (type) {
    case QEvent::ShortcutOverride:
      // A key the manager takes is not a shortcut: its key press follows.
      if (takesKey(key->key(), key->modifiers())) key->accept();
      return false;
    case QEvent::KeyPress:
      // A press that is not consumed returns false, so the widget and its shortcuts still see it.
      if (!processKeyDown(*key)) return false;
      key->accept();
      return true;
    default:
      // Releases are used only to reset the rate limit and always continue on.
      processKeyUp(*key);
      return false;
  }
}

bool ShortCutManager::takesKey(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers combination = counted(modifiers);
  // A Shift combination is never taken, so a Shift-arrow reaches the menus. Synthesized events
  // take all four arrows.
  if (combination == Qt::NoModifier || combination == kSynthesized) return isArrow(key);
  if (combination == kControl || combination == kOption || combination == kCommand) {
    // With one of Control, Option or Command, Right is not taken and passes on.
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left;
  }
  if (combination == (kCommand | kControl)) return key == Qt::Key_F;
  return false;
}

bool ShortCutManager::processKeyDown(const QKeyEvent& event) {
  const int key = event.key();
  if (key == 0 || key == Qt::Key_unknown) return false;
  const Qt::KeyboardModifiers combination = counted(event.modifiers());
  if (!takesKey(key, combination)) return false;

  if (combination == Qt::NoModifier) {
    const double t = eventSeconds(event);
    // A held key's repeats seek to key frames: an exact seek decodes up to
    // its time, and those would pile up behind the key.
    auto limited = [&](double& last, float step) {
      // Example with a period of 0.1 s: presses at 10.00, 10.05 and 10.12 act at 10.00 and 10.12,
      // because last moves only when a seek runs.
      if (!mayAct(t, last, seekStepPeriod_)) return;
      // Only auto-repeats pass keyFrames true, so a fresh press seeks exactly.
      seekBy(step, event.isAutoRepeat());
      last = t;
    };
    switch (key) {
      case Qt::Key_Up:
        limited(lastSeekU_, seekStepTimeU_);
        break;
      case Qt::Key_Down:
        limited(lastSeekB_, seekStepTimeB_);
        break;
      case Qt::Key_Left:
        limited(lastSeekL_, seekStepTimeL_);
        break;
      default:
        // Right checks the state at each press. While paused it frame-steps on the fixed 0.05 s
        // limit; while playing it seeks on the preference period. Both update lastSeekR_.
        if (paused()) {
          if (!mayAct(t, lastSeekR_, kFrameStepPeriod)) break;
          frameStep();
          lastSeekR_ = t;
        } else {
          limited(lastSeekR_, seekStepTimeR_);
        }
        break;
    }
    return true;
  }

  // Synthesized arrows skip both the rate limit and key frames, so every remote repeat acts.
  if (combination == kSynthesized) {
    switch (key) {
      case Qt::Key_Up:
        seekBy(seekStepTimeU_);
        break;
      case Qt::Key_Down:
        seekBy(seekStepTimeB_);
        break;
      case Qt::Key_Left:
        seekBy(seekStepTimeL_);
        break;
      default:
        if (paused()) {
          frameStep();
        } else {
          seekBy(seekStepTimeR_);
        }
        break;
    }
    return true;
  }

  if (combination == (kCommand | kControl)) {
    performKeyEquivalent(mainMenu_, Qt::Key_F);
    return true;
  }

  // Control: speed; Option: audio delay; Command: subtitle delay. Up and
  // Down step by the preference read now, Left resets.
  if (!playerController_) return true;
  player::PlayerController& player = *playerController_;
  // Up is the only positive direction and Down subtracts; Left resets and does not use the sign.
  const float sign = key == Qt::Key_Up ? 1.0f : -1.0f;
  if (combination == kControl) {
    if (key == Qt::Key_Left) {
      player.setSpeed(1.0f);
    } else {
      player.changeSpeedBy(sign * ud_.floatForKey("SpeedStepIncre"));
    }
  } else if (combination == kOption) {
    if (key == Qt::Key_Left) {
      player.setAudioDelay(0.0f);
    } else {
      player.changeAudioDelayBy(sign * ud_.floatForKey("AudioDelayStepTime"));
    }
  } else {
    // Only Command arrives here, the last combination that takesKey lets through for these keys.
    if (key == Qt::Key_Left) {
      player.setSubDelay(0.0f);
    } else {
      player.changeSubDelayBy(sign * ud_.floatForKey("SubDelayStepTime"));
    }
  }
  return true;
}

bool ShortCutManager::processKeyUp(const QKeyEvent& event) {
  // The window system sends a release before each auto-repeated press of a
  // held key; only the real release ends the hold.
  if (event.isAutoRepeat() || counted(event.modifiers()) != Qt::NoModifier) return false;
  // A release while a counted modifier is down is ignored. For example, releasing Up with Shift
  // held leaves lastSeekU_ set.
  switch (event.key()) {
    case Qt::Key_Up:
      lastSeekU_ = 0;
      break;
    case Qt::Key_Down:
      lastSeekB_ = 0;
      break;
    case Qt::Key_Left:
      lastSeekL_ = 0;
      break;
    case Qt::Key_Right:
      lastSeekR_ = 0;
      break;
    default:
      break;
  }
  return false;
}

void ShortCutManager::seekBy(float seconds, bool keyFrames) {
  if (controlUI_) controlUI_->changeTimeBy(seconds, keyFrames);
}

void ShortCutManager::frameStep() {
  if (playerController_) playerController_->frameStep();
}

bool ShortCutManager::paused() const {
  // With no player the state counts as not paused, so Right takes the seek branch.
  return playerController_ && playerController_->playerState() == engine::kStatePaused;
}

void ShortCutManager::mediaKeyPressed(const platform::Notification& notification) {
  // The notification is matched by name against the three constants; any other name does nothing.
  if (notification.name == QLatin1String(kMediaKeyPlayPauseNotification)) {
    if (controlUI_) controlUI_->togglePlayPause();
  } else if (notification.name == QLatin1String(kMediaKeyForwardNotification)) {
    performKeyEquivalent(mainMenu_, Qt::Key_Period);
  } else if (notification.name == QLatin1String(kMediaKeyBackwardNotification)) {
    performKeyEquivalent(mainMenu_, Qt::Key_Comma);
  }
}

void ShortCutManager::performKeyEquivalent(KeyEquivalentTarget* target, int key,
                                           Qt::KeyboardModifiers modifiers) {
  if (!target) return;
  // This goes through simulateEvent, so it shares the held-button repeat and cancel state.
  simulateEvent(
      [target](const QKeyEvent& event) {
        target->performKeyEquivalent(QKeySequence(event.keyCombination()));
      },
      makeKeyDownEvent(key, modifiers));
}

void ShortCutManager::remoteKeyDown(int key) {
  simulateEvent([this](const QKeyEvent& event) { processKeyDown(event); },
                makeKeyDownEvent(key, kSynthesized));
}

void ShortCutManager::hidRemoteButton(std::int32_t button, bool pressed, int lastSeenModel) {
  // A release sets the flags so that timers already pending fire once more: they skip the
  // operation because of repeatCanceled_, and schedule nothing because repeatEntered_ is clear.
  if (!pressed) {
    repeatCanceled_ = true;
    repeatEntered_ = false;
    return;
  }
  repeatCanceled_ = false;
  // The preference is read on every press, so a change takes effect at the next button.
  const bool systemVolume = ud_.boolForKey("ARUseSysVol");
  switch (button) {
    case kRemoteUp:
    case kRemoteUp | kRemoteHold:
      if (systemVolume) {
        if (system_.changeSystemVolumeBy) system_.changeSystemVolumeBy(kSystemVolumeStep);
      } else {
        performKeyEquivalent(mainMenu_, Qt::Key_Equal);
      }
      break;
    case kRemoteDown:
    case kRemoteDown | kRemoteHold:
      if (systemVolume) {
        if (system_.changeSystemVolumeBy) system_.changeSystemVolumeBy(-kSystemVolumeStep);
      } else {
        performKeyEquivalent(mainMenu_, Qt::Key_Minus);
      }
      break;
    case kRemoteLeft:
      remoteKeyDown(Qt::Key_Left);
      break;
    case kRemoteRight:
      remoteKeyDown(Qt::Key_Right);
      break;
    case kRemoteLeft | kRemoteHold:
    case kRemoteRight | kRemoteHold:
      // repeatEntered_ is set before the first key-down so that call already schedules the
      // repeats. The interval is read fresh for each hold.
      repeatEntered_ = true;
      repeatCounter_ = 0;
      arKeyRepTime_ = ud_.floatForKey("ARKeyRepeatTimeInterval");
      remoteKeyDown(button == (kRemoteLeft | kRemoteHold) ? Qt::Key_Left : Qt::Key_Right);
      break;
    case kRemoteCenter:
      if (lastSeenModel == kRemoteModelAluminium) break;
      performKeyEquivalent(controlUIKeys_, Qt::Key_Space);
      break;
    case kRemotePlay:
      performKeyEquivalent(controlUIKeys_, Qt::Key_Space);
      break;
    case kRemoteMenu:
      if (ud_.boolForKey("ARMenuKeyTogTimeDisp")) {
        ud_.setValue("TimeTextAltTotal", !ud_.boolForKey("TimeTextAltTotal"));
        if (controlUI_) controlUI_->showUp();
      } else {
        performKeyEquivalent(mainMenu_, Qt::Key_F);
      }
      break;
    case kRemoteMenu | kRemoteHold:
      performKeyEquivalent(mainMenu_, Qt::Key_F, kShift);
      break;
    case kRemoteCenter | kRemoteHold:
      // This pauses only when the player is playing, and then asks for sleep whether or not it
      // paused.
      if (playerController_ && playerController_->playerState() == engine::kStatePlaying &&
          controlUI_) {
        controlUI_->togglePlayPause();
      }
      if (system_.sleep) system_.sleep();
      break;
    default:
      break;
  }
}

void ShortCutManager::simulateEvent(std::function<void(const QKeyEvent&)> operation,
                                    std::shared_ptr<QKeyEvent> event) {
  if (!repeatCanceled_) operation(*event);
  if (!repeatEntered_) return;
  ++repeatCounter_;
  // The delay uses the interval in force at this call, so a new interval applies only from the
  // repeat after this one.
  const int delayMs = static_cast<int>(arKeyRepTime_ * 1000.0f);
  // The first call is the press itself and makes the counter 1. Example with 0.1 s and a long
  // interval of 0.3 s: calls 1 to 5 reschedule at 100 ms. Call 6 switches the event and still
  // waits 100 ms, and later calls wait 300 ms. The counter never equals 6 again, so the switch
  // happens once per hold.
  if (repeatCounter_ != kAccelerationRepeat) {
    QTimer::singleShot(delayMs, this, [this, operation = std::move(operation), event] {
      simulateEvent(operation, event);
    });
    return;
  }
  // From the sixth repeat on, a held Left or Right takes the long steps at
  // the long interval.
  float next = arKeyRepTime_;
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
    // Left becomes the synthesized Down and Right the synthesized Up, which seek by
    // "SeekStepTimeB" and "SeekStepTimeU".
    event =
        makeKeyDownEvent(event->key() == Qt::Key_Left ? Qt::Key_Down : Qt::Key_Up, kSynthesized);
    next = ud_.floatForKey("ARKeyRepeatTimeIntervalLong");
  }
  QTimer::singleShot(delayMs, this, [this, operation = std::move(operation), event] {
    simulateEvent(operation, event);
  });
  arKeyRepTime_ = next;
}

}  // namespace input
