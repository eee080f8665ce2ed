// The shortcut manager on the player window with the real engine: each arrow
// key and modifier combination changes what the engine reports (position,
// speed, delays, frame), a held key seeks at the rate its limit allows, keys
// it does not take still reach the window's shortcuts, the media keys and the
// remote's buttons reach their commands, and the remote's volume and sleep
// buttons reach a private PulseAudio and python-dbusmock's logind.
#include "input/shortcut_manager.h"

#include <QAction>
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>

#include "controls/control_ui_view.h"
#include "display/player_window.h"
#include "platform/system_sleep.h"
#include "platform/system_volume.h"
#include "player/player_session.h"
#include "support/dbus_services.h"
#include "support/private_pulse.h"

namespace {

using input::kCommand;
using input::kControl;
using input::kOption;
using input::kShift;
using input::kSynthesized;
using testsupport::processEventsUntil;

// A main menu or controller that records the key equivalents it was asked for.
class RecordingKeys : public input::KeyEquivalentTarget {
 public:
  bool performKeyEquivalent(const QKeySequence& key) override {
    keys << key.toString();
    return true;
  }
  QStringList keys;
};

class ShortCutManagerTest : public playertest::PlayerSession {
 protected:
  void SetUp() override {
    PlayerSession::SetUp();
    // Steps that stay inside the one-minute clip.
    prefs_->setValue("SeekStepTimeU", 20.0);
    prefs_->setValue("SeekStepTimeB", -20.0);
  }
  void TearDown() override {
    shortcuts_.reset();
    if (controlUI_) {
      controlUI_->detach();
      player().setControlUI(nullptr);
    }
    PlayerSession::TearDown();
    controlUI_.reset();
    hooks_.reset();
    window_.reset();
  }

  // The window, its controller and the manager, wired as the program does.
  void openWindow(input::ShortCutManager::SystemActions system = {}) {
    window_ = std::make_unique<display::PlayerWindow>();
    window_->move(900, 420);
    display::RootLayerView* root = window_->rootView();
    controlUI_ = std::make_unique<controls::ControlUIView>(root, *prefs_);
    root->addOverlay(controlUI_->osdText());
    root->addOverlay(controlUI_->panel());
    hooks_ = std::make_unique<display::WindowApplicationHooks>(root);
    player().core().setApplicationHooks(hooks_.get());
    player().setControlUI(controlUI_.get());
    controlUI_->attach(&player());
    player().setDisplayDelegateForCore(root);
    root->setStartPlayback([this] { player().start(); });
    player().setupKVO();
    shortcuts_ = std::make_unique<input::ShortCutManager>(*prefs_, std::move(system));
    shortcuts_->setPlayerController(&player());
    shortcuts_->setControlUI(controlUI_.get());
    shortcuts_->setDispView(root);
    shortcuts_->setMainMenu(&menu_);
    shortcuts_->setControlUIKeys(&controllerKeys_);
    shortcuts_->attachTo(window_.get());
  }

  // Plays the one-minute clip in the window, paused at `at` seconds.
  void playPausedAt(double at) {
    openAndStart(testsupport::longClip());
    ASSERT_TRUE(processEventsUntil([&] {
      // Seeks are refused until the engine said the file can be sought.
      return player().playerState() == engine::kStatePlaying && window_->isVisible() &&
             player().mediaInfo().length() > 0 && player().mediaInfo().seekable();
    }));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    player().togglePlayPause();
    ASSERT_EQ(player().playerState(), engine::kStatePaused);
    seekTo(at);
  }
  void seekTo(double at) {
    player().seekTo(static_cast<float>(at), 2);  // absolute
    ASSERT_TRUE(processEventsUntil([&] { return std::abs(position() - at) < 0.05; })) << position();
  }

  double position() { return player().getCurrentTime(); }
  const engine::PlayingInfo& playing() { return player().mediaInfo().playingInfo(); }
  // Waits until the engine's position is `expected` (within `tolerance`).
  bool positionBecomes(double expected, double tolerance = 0.05) {
    return processEventsUntil([&] { return std::abs(position() - expected) < tolerance; });
  }

  // The widget that has the window's keys.
  QWidget* keyTarget() {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window_.get() ? focus : window_->rootView();
  }
  // A key as the window system delivers it, with its time stamp: the
  // shortcut check first, then the key to the focused widget.
  void sendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
               ulong timestampMs) {
    QWidget* target = keyTarget();
    if (type == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(target, timestampMs, key, modifiers, QString(), autoRepeat)) {
      return;
    }
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    event.setTimestamp(timestampMs);
    QApplication::sendEvent(target, &event);
  }
  // Holds `key` from `fromMs`: the press, auto-repeats every `everyMs` up to
  // `untilMs`, then the release.
  void hold(int key, Qt::KeyboardModifiers modifiers, ulong fromMs, ulong everyMs, ulong untilMs) {
    sendKey(QEvent::KeyPress, key, modifiers, false, fromMs);
    for (ulong t = fromMs + everyMs; t <= untilMs; t += everyMs) {
      sendKey(QEvent::KeyRelease, key, modifiers, true, t);
      sendKey(QEvent::KeyPress, key, modifiers, true, t);
    }
    sendKey(QEvent::KeyRelease, key, modifiers, false, untilMs + 1);
  }

  std::unique_ptr<display::PlayerWindow> window_;
  std::unique_ptr<display::WindowApplicationHooks> hooks_;
  std::unique_ptr<controls::ControlUIView> controlUI_;
  std::unique_ptr<input::ShortCutManager> shortcuts_;
  RecordingKeys menu_;
  RecordingKeys controllerKeys_;
};

TEST_F(ShortCutManagerTest, EachArrowCombinationChangesWhatTheEngineReports) {
  openWindow();
  playPausedAt(30);
  struct Row {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::function<bool()> done;
  };
  // Paused, so positions stay put between rows; each row starts at 30 s.
  auto at = [&](double t) { return [&, t] { return std::abs(position() - t) < 0.05; }; };
  // One frame on (the clip has ten a second), not a seek.
  auto frameOn = [&] { return [&] { return position() > 30.001 && position() < 30.15; }; };
  auto speed = [&](double s) { return [&, s] { return std::abs(playing().speed() - s) < 1e-3; }; };
  auto audioDelay = [&](double d) {
    return [&, d] { return std::abs(playing().audioDelay() - d) < 1e-3; };
  };
  auto subDelay = [&](double d) {
    return [&, d] { return std::abs(playing().subDelay() - d) < 1e-3; };
  };
  const Row rows[] = {
      {"Left seeks back by SeekStepTimeL", Qt::Key_Left, {}, at(20)},
      {"Up seeks on by SeekStepTimeU", Qt::Key_Up, {}, at(50)},
      {"Down seeks back by SeekStepTimeB", Qt::Key_Down, {}, at(10)},
      {"Right while paused steps one frame", Qt::Key_Right, {}, frameOn()},
      {"Control+Option+Command+Left seeks back", Qt::Key_Left, kSynthesized, at(20)},
      {"Control+Option+Command+Up seeks on", Qt::Key_Up, kSynthesized, at(50)},
      {"Control+Option+Command+Down seeks back", Qt::Key_Down, kSynthesized, at(10)},
      {"Control+Option+Command+Right while paused steps a frame", Qt::Key_Right, kSynthesized,
       frameOn()},
      {"keypad arrows count as arrows", Qt::Key_Left, Qt::KeypadModifier, at(20)},
      {"Control+Up speeds up by SpeedStepIncre", Qt::Key_Up, kControl, speed(1.1)},
      {"Control+Up again", Qt::Key_Up, kControl, speed(1.2)},
      {"Control+Down slows down", Qt::Key_Down, kControl, speed(1.1)},
      {"Control+Left resets the speed", Qt::Key_Left, kControl, speed(1.0)},
      {"Option+Up delays the audio", Qt::Key_Up, kOption, audioDelay(0.1)},
      {"Option+Up again", Qt::Key_Up, kOption, audioDelay(0.2)},
      {"Option+Down advances the audio", Qt::Key_Down, kOption, audioDelay(0.1)},
      {"Option+Left resets the audio delay", Qt::Key_Left, kOption, audioDelay(0)},
      {"Command+Up delays the subtitles", Qt::Key_Up, kCommand, subDelay(0.1)},
      {"Command+Down advances the subtitles", Qt::Key_Down, kCommand, subDelay(0)},
      {"Command+Down below zero", Qt::Key_Down, kCommand, subDelay(-0.1)},
      {"Command+Left resets the subtitle delay", Qt::Key_Left, kCommand, subDelay(0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    seekTo(30);
    QTest::keyClick(keyTarget(), static_cast<Qt::Key>(row.key), row.modifiers);
    EXPECT_TRUE(processEventsUntil(row.done))
        << "position " << position() << " speed " << playing().speed() << " audio delay "
        << playing().audioDelay() << " subtitle delay " << playing().subDelay();
  }
  EXPECT_EQ(player().playerState(), engine::kStatePaused);

  // Playing, Right seeks instead of stepping, and says the time on the OSD.
  seekTo(30);
  player().togglePlayPause();
  QTest::keyClick(keyTarget(), Qt::Key_Right);
  EXPECT_TRUE(positionBecomes(40, 1.5)) << position();
  EXPECT_TRUE(processEventsUntil([&] {
    return controlUI_->osdText()->text().startsWith(QStringLiteral("00:00:4"));
  })) << controlUI_->osdText()->text().toStdString();
  QTest::keyClick(keyTarget(), Qt::Key_Right, kSynthesized);
  EXPECT_TRUE(positionBecomes(50, 1.5)) << position();
}

TEST_F(ShortCutManagerTest, AHeldArrowSeeksOncePerPeriodAndAFreshPressActsAtOnce) {
  openWindow();
  playPausedAt(50);
  // Left held for 1.7 s with repeats every 0.1 s: seeks at 0, 0.6 and 1.2 s
  // (each more than the 0.5 s period after the last seek), none in between.
  // The first press seeks exactly; the repeats go to the key frame at or
  // before their time, which in this clip (one a second) is up to a second
  // earlier each.
  hold(Qt::Key_Left, {}, 10'000, 100, 11'700);
  EXPECT_TRUE(positionBecomes(19, 1.1)) << position();
  // Released and pressed again at once: it seeks at once.
  hold(Qt::Key_Left, {}, 11'750, 100, 11'750);
  EXPECT_TRUE(positionBecomes(9, 1.1)) << position();

  // A longer period from the preferences, read when the manager is made.
  prefs_->setValue("KBSeekStepPeriod", 1.0);
  input::ShortCutManager slower(*prefs_);
  slower.setControlUI(controlUI_.get());
  slower.setPlayerController(&player());
  shortcuts_ = nullptr;
  slower.attachTo(window_.get());
  seekTo(50);
  hold(Qt::Key_Left, {}, 20'000, 100, 21'700);  // seeks at 0 and 1.1 s
  EXPECT_TRUE(positionBecomes(29, 1.1)) << position();
}

TEST_F(ShortCutManagerTest, AHeldRightFrameStepsAtMostEveryFiftiethOfASecondWhilePaused) {
  openWindow();
  playPausedAt(30);
  // A first step puts the engine on the clip's frames (ten a second); the
  // steps after it move by 0.1 s each.
  QTest::keyClick(keyTarget(), Qt::Key_Right);
  ASSERT_TRUE(processEventsUntil([&] { return position() > 30.001; }));
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStatePaused; }));
  const double start = position();
  // Repeats every 20 ms for 0.2 s: frame steps at 0, 60, 120 and 180 ms.
  hold(Qt::Key_Right, {}, 5'000, 20, 5'200);
  EXPECT_TRUE(positionBecomes(start + 4 * 0.1, 0.01)) << position() - start;
  // The unthrottled channel steps on every event: five events, five frames.
  hold(Qt::Key_Right, kSynthesized, 6'000, 20, 6'080);
  EXPECT_TRUE(positionBecomes(start + 9 * 0.1, 0.01)) << position() - start;
  EXPECT_EQ(player().playerState(), engine::kStatePaused);
}

TEST_F(ShortCutManagerTest, KeysItDoesNotTakeReachTheWindowsShortcutsAndItsOwnDoNot) {
  openWindow();
  playPausedAt(30);
  // The window's menu shortcuts, as the main menu attaches them.
  QStringList fired;
  for (const char* keys :
       {"Shift+Up", "Meta+Right", "Alt+Right", "Ctrl+Right", "Left", "Ctrl+Up", "Space"}) {
    auto* action = new QAction(window_.get());
    action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    QObject::connect(action, &QAction::triggered, [&fired, keys] { fired << keys; });
    window_->addAction(action);
  }
  struct Row {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString shortcut;  // the shortcut that fires; empty: none
  };
  const Row rows[] = {
      {"Shift+Up is passed on", Qt::Key_Up, kShift, "Shift+Up"},
      {"Control+Right is passed on", Qt::Key_Right, kControl, "Meta+Right"},
      {"Option+Right is passed on", Qt::Key_Right, kOption, "Alt+Right"},
      {"Command+Right is passed on", Qt::Key_Right, kCommand, "Ctrl+Right"},
      {"other keys are passed on", Qt::Key_Space, {}, "Space"},
      {"Left is the manager's", Qt::Key_Left, {}, ""},
      {"Command+Up is the manager's", Qt::Key_Up, kCommand, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fired.clear();
    QTest::keyClick(keyTarget(), static_cast<Qt::Key>(row.key), row.modifiers);
    EXPECT_EQ(fired, row.shortcut.isEmpty() ? QStringList() : QStringList{row.shortcut});
  }
  // Exactly one handler for the plain Left: one seek of 10 s.
  EXPECT_TRUE(positionBecomes(20)) << position();

  // Command+Control+F asks the main menu for its F; an event without a key
  // answers no.
  QTest::keyClick(keyTarget(), Qt::Key_F, kCommand | kControl);
  EXPECT_EQ(menu_.keys, QStringList{"F"});
  EXPECT_FALSE(shortcuts_->processKeyDown(QKeyEvent(QEvent::KeyPress, 0, {})));
  EXPECT_FALSE(shortcuts_->processKeyUp(QKeyEvent(QEvent::KeyRelease, Qt::Key_Left, {})));
}

TEST_F(ShortCutManagerTest, KeysWhileNothingPlaysDoNothing) {
  openWindow();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  const Qt::KeyboardModifiers combinations[] = {{}, kControl, kOption, kCommand, kSynthesized};
  for (const Qt::KeyboardModifiers modifiers : combinations) {
    for (const int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
      QTest::keyClick(keyTarget(), static_cast<Qt::Key>(key), modifiers);
      EXPECT_TRUE(
          shortcuts_->processKeyDown(QKeyEvent(QEvent::KeyPress, key, modifiers)) ||
          (key == Qt::Key_Right && modifiers != Qt::NoModifier && modifiers != kSynthesized));
    }
  }
  EXPECT_EQ(player().playerState(), engine::kStateStopped);
  EXPECT_DOUBLE_EQ(playing().speed(), 1.0);
  EXPECT_DOUBLE_EQ(playing().audioDelay(), 0.0);
  EXPECT_DOUBLE_EQ(playing().subDelay(), 0.0);
  // The media keys too.
  for (const char* name :
       {input::kMediaKeyPlayPauseNotification, input::kMediaKeyForwardNotification,
        input::kMediaKeyBackwardNotification}) {
    platform::NotificationCenter::defaultCenter().post(name);
  }
  EXPECT_EQ(player().playerState(), engine::kStateStopped);
}

TEST_F(ShortCutManagerTest, MediaKeysPlayPauseAndAskTheMenuForTheNeighbours) {
  openWindow();
  playPausedAt(30);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(input::kMediaKeyPlayPauseNotification);
  EXPECT_EQ(player().playerState(), engine::kStatePlaying);
  center.post(input::kMediaKeyPlayPauseNotification);
  EXPECT_EQ(player().playerState(), engine::kStatePaused);
  center.post(input::kMediaKeyForwardNotification);
  center.post(input::kMediaKeyBackwardNotification);
  EXPECT_EQ(menu_.keys, (QStringList{".", ","}));
}

TEST_F(ShortCutManagerTest, RemoteButtonsReachTheirCommands) {
  openWindow();
  playPausedAt(30);
  struct Row {
    const char* name;
    std::int32_t button;
    int model;
    QStringList menu;        // key equivalents asked of the main menu
    QStringList controller;  // and of the controller
  };
  const Row rows[] = {
      {"Up raises the player's volume", input::kRemoteUp, 0, {"="}, {}},
      {"Up held too", input::kRemoteUp | input::kRemoteHold, 0, {"="}, {}},
      {"Down lowers it", input::kRemoteDown, 0, {"-"}, {}},
      {"Menu toggles full screen", input::kRemoteMenu, 0, {"F"}, {}},
      {"Menu held fills the screen", input::kRemoteMenu | input::kRemoteHold, 0, {"Shift+F"}, {}},
      {"Center plays and pauses", input::kRemoteCenter, 1, {}, {"Space"}},
      {"Center on the aluminium remote does nothing",
       input::kRemoteCenter,
       input::kRemoteModelAluminium,
       {},
       {}},
      {"Play plays and pauses", input::kRemotePlay, input::kRemoteModelAluminium, {}, {"Space"}},
      {"Play held does nothing", input::kRemotePlay | input::kRemoteHold, 0, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    menu_.keys.clear();
    controllerKeys_.keys.clear();
    shortcuts_->hidRemoteButton(row.button, true, row.model);
    shortcuts_->hidRemoteButton(row.button, false, row.model);
    EXPECT_EQ(menu_.keys, row.menu);
    EXPECT_EQ(controllerKeys_.keys, row.controller);
  }
  // Left and Right seek (Right steps a frame while paused) with no limit.
  shortcuts_->hidRemoteButton(input::kRemoteLeft, true);
  shortcuts_->hidRemoteButton(input::kRemoteLeft, false);
  EXPECT_TRUE(positionBecomes(20)) << position();
  shortcuts_->hidRemoteButton(input::kRemoteRight, true);
  shortcuts_->hidRemoteButton(input::kRemoteRight, false);
  EXPECT_TRUE(processEventsUntil([&] { return position() > 20.001 && position() < 20.15; }))
      << position();
  // Menu with "ARMenuKeyTogTimeDisp" flips the alternate time display.
  prefs_->setValue("ARMenuKeyTogTimeDisp", true);
  const bool before = prefs_->boolForKey("TimeTextAltTotal");
  menu_.keys.clear();
  shortcuts_->hidRemoteButton(input::kRemoteMenu, true);
  EXPECT_EQ(prefs_->boolForKey("TimeTextAltTotal"), !before);
  EXPECT_TRUE(menu_.keys.isEmpty());
}

TEST_F(ShortCutManagerTest, AHeldRemoteArrowRepeatsSpeedsUpAndStopsAtTheRelease) {
  prefs_->setValue("SeekStepTimeL", -1.0);
  prefs_->setValue("SeekStepTimeB", -5.0);
  prefs_->setValue("ARKeyRepeatTimeInterval", 0.1);
  prefs_->setValue("ARKeyRepeatTimeIntervalLong", 0.4);
  openWindow();
  playPausedAt(50);
  // Six steps of Left at the short interval, then Down at the long one.
  shortcuts_->hidRemoteButton(input::kRemoteLeft | input::kRemoteHold, true);
  EXPECT_TRUE(shortcuts_->repeatEntered());
  ASSERT_TRUE(processEventsUntil([&] { return shortcuts_->repeatCounter() >= 8; }));
  shortcuts_->hidRemoteButton(input::kRemoteLeft | input::kRemoteHold, false);
  EXPECT_FALSE(shortcuts_->repeatEntered());
  const std::uint64_t repeats = shortcuts_->repeatCounter();
  EXPECT_EQ(repeats, 8u);
  // 6 × 1 s, then two Down steps of 5 s.
  EXPECT_TRUE(positionBecomes(50 - 6 - 2 * 5)) << position();
  // The repeat still scheduled at the release does nothing.
  QTest::qWait(600);
  EXPECT_EQ(shortcuts_->repeatCounter(), repeats);
  EXPECT_NEAR(position(), 34, 0.05);
}

// The remote through LIRC: a fake lircd on a socket of the test writes the
// button lines a real one would; a short press and a held button reach their
// commands, and the listener lets go when the application resigns active.
TEST_F(ShortCutManagerTest, RemoteButtonsArriveFromLirc) {
  QTemporaryDir dir;
  QLocalServer lircd;
  const QString socket = dir.filePath("lircd.sock");
  ASSERT_TRUE(lircd.listen(socket)) << lircd.errorString().toStdString();
  const QByteArray previousSocket = qgetenv("LIRC_SOCKET_PATH");
  qputenv("LIRC_SOCKET_PATH", socket.toUtf8());
  prefs_->setValue("SupportAppleRemote", true);
  openWindow();
  qputenv("LIRC_SOCKET_PATH", previousSocket);
  playPausedAt(30);
  ASSERT_TRUE(shortcuts_->appleRemoteControl());
  shortcuts_->applicationWillBecomeActive();
  ASSERT_TRUE(shortcuts_->appleRemoteControl()->isStarted());
  ASSERT_TRUE(processEventsUntil([&] { return lircd.hasPendingConnections(); }));
  QLocalSocket* client = lircd.nextPendingConnection();
  auto send = [&](int repeat, const char* button) {
    client->write(QStringLiteral("000000000000a1b2 %1 %2 remote\n")
                      .arg(repeat, 2, 16, QLatin1Char('0'))
                      .arg(QLatin1String(button))
                      .toLatin1());
    client->flush();
  };

  // A short press of Left: one seek back.
  send(0, "KEY_LEFT");
  EXPECT_TRUE(positionBecomes(20)) << position();
  // Menu held for 0.8 s (a line every 0.1 s, as lircd repeats): the held
  // variant once, which asks the menu for Shift+F.
  for (int repeat = 0; repeat < 8; ++repeat) {
    send(repeat, "KEY_MENU");
    QTest::qWait(100);
  }
  EXPECT_TRUE(processEventsUntil([&] { return !menu_.keys.isEmpty(); }));
  EXPECT_EQ(menu_.keys, QStringList{"Shift+F"});
  // Buttons the player has no use for are ignored.
  send(0, "KEY_VOLUMEUP");
  EXPECT_TRUE(positionBecomes(20)) << position();
  // Garbage without an end of line is dropped; the next line still counts.
  client->write(QByteArray(10000, 'x'));
  client->write("\n");
  send(0, "KEY_LEFT");
  EXPECT_TRUE(positionBecomes(10)) << position();

  shortcuts_->applicationWillResignActive();
  EXPECT_FALSE(shortcuts_->appleRemoteControl()->isStarted());
  shortcuts_->applicationWillBecomeActive();
  EXPECT_TRUE(shortcuts_->appleRemoteControl()->isStarted());
}

// The remote's volume buttons step the desktop's volume, and Center held puts
// the computer to sleep after pausing: the real services, privately.
TEST_F(ShortCutManagerTest, RemoteVolumeAndSleepReachPulseAudioAndLogind) {
  testsupport::PrivatePulse pulse;
  ASSERT_FALSE(pulse.server().isEmpty()) << "the private PulseAudio server did not start";
  const QByteArray previousServer = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", pulse.server().toUtf8());
  testsupport::PrivateBus systemBus;
  ASSERT_FALSE(systemBus.address().isEmpty()) << "the private system bus did not start";
  testsupport::DbusMock logind(systemBus, true, "org.freedesktop.login1", {"--template", "logind"});
  ASSERT_TRUE(logind.isServing()) << "python-dbusmock's logind did not start";

  // The program's own volume step on its worker queue; sleep on the private bus.
  input::ShortCutManager::SystemActions system = input::ShortCutManager::defaultSystemActions();
  system.sleep = [&] { platform::requestSystemSleep(systemBus.connect()); };
  prefs_->setValue("ARUseSysVol", true);
  openWindow(system);
  playPausedAt(30);
  player().togglePlayPause();
  ASSERT_EQ(player().playerState(), engine::kStatePlaying);

  pulse.pactl({"set-default-sink", "analog"});
  pulse.pactl({"set-sink-volume", "analog", "92%"});
  auto sinkVolume = [&] {
    const QString text = pulse.pactl({"get-sink-volume", "analog"});
    return QRegularExpression(R"((\d+)%)").match(text).captured(1).toInt();
  };
  shortcuts_->hidRemoteButton(input::kRemoteUp, true);
  EXPECT_TRUE(processEventsUntil([&] { return sinkVolume() == 97; })) << sinkVolume();
  shortcuts_->hidRemoteButton(input::kRemoteUp | input::kRemoteHold, true);
  EXPECT_TRUE(processEventsUntil([&] { return sinkVolume() == 100; })) << sinkVolume();
  shortcuts_->hidRemoteButton(input::kRemoteDown, true);
  EXPECT_TRUE(processEventsUntil([&] { return sinkVolume() == 95; })) << sinkVolume();
  EXPECT_TRUE(menu_.keys.isEmpty()) << menu_.keys.join(' ').toStdString();

  shortcuts_->hidRemoteButton(input::kRemoteCenter | input::kRemoteHold, true);
  EXPECT_EQ(player().playerState(), engine::kStatePaused);
  EXPECT_TRUE(processEventsUntil([&] { return logind.callCount("Suspend") == 1; }))
      << logind.callLog().toStdString();
  EXPECT_TRUE(logind.callLog().contains("Suspend False")) << logind.callLog().toStdString();
  qputenv("PULSE_SERVER", previousServer);
}

}  // namespace
