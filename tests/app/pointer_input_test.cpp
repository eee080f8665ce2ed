// The player window's pointer, wheel, trackpad and drop input, delivered to
// the real window of a running application with its real engine: clicks,
// scrolling, swipes, three- and four-finger gestures and dropped files.
#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <optional>

#include "app/app_controller.h"
#include "controls/control_ui_view.h"
#include "controls/osd_text.h"
#include "controls/window_chrome.h"
#include "display/player_window.h"
#include "display/root_layer_view.h"
#include "display/video_view.h"
#include "engine/core_controller.h"
#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/usage_events.h"
#include "player/player_controller.h"
#include "support/media_fixtures.h"
#include "support/recording_alerts.h"
#include "support/temp_home.h"

namespace {

using testsupport::processEventsUntil;
using namespace std::chrono_literals;

using testsupport::RecordingAlerts;
// Each test launches the whole application, with its player window, real engine and recording
// alerts. SetUp readies preferences and a file logger in the temporary home and zeroes the usage
// counts before any application exists; TearDown stops playback before the application is
// destroyed.
class PointerInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Console output is off; logText reads the log files instead.
    platform::Logger::shared().setConsoleEnabled(false);
    prefs_ = &platform::Preferences::standard();
    // With defaults registered, settings a test does not set still read as values.
    parameters::registerAllDefaults(*prefs_);
    platform::Logger::shared().startFileLogger(home_.path() + "/logs");
    // Counts start at zero, so drop tests can compare exact numbers.
    platform::resetEventCounts();
  }
  // Without a play() call there is no application; a running file is stopped and waited on so the
  // engine has ended before the application goes away.
  void TearDown() override {
    if (!app_) return;
    auto& player = app_->playerController();
    if (player.playerState() != engine::kStateStopped) {
      player.stop();
      processEventsUntil([&] { return player.playerState() == engine::kStateStopped; });
    }
    app_.reset();
  }

  // Launches the application playing `path` until its picture is shown.
  void play(const QString& path) {
    // Alerts go to the recorder, whose texts are printed on failure and checked by the drop tests.
    app::AppOptions options;
    options.alerts = &alerts_;
    app_ = std::make_unique<app::AppController>(out_, err_, options);
    app_->applicationDidFinishLaunching({}, {});
    ASSERT_TRUE(app_->openFiles({path}));
    // Each wait has its own 20 s limit, in order: playing, picture shown, window exposed, file
    // seekable.
    ASSERT_TRUE(processEventsUntil([&] { return playing(); }, 20s))
        << alerts_.texts.join('|').toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return root()->displaying(); }, 20s));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app_->playerWindow()));
    // The player refuses a seek until the engine has said the file can be
    // sought; the seeking cases start from there.
    ASSERT_TRUE(processEventsUntil([&] { return player().mediaInfo().seekable(); }, 20s));
  }
  player::PlayerController& player() { return app_->playerController(); }
  // What the program logged so far.
  QString logText() {
    // Flushes first so the newest lines are in the file; only the first log file is read, and a
    // missing or unreadable one gives an empty string.
    platform::Logger::shared().flush();
    const QStringList files = platform::Logger::shared().logFiles();
    if (files.isEmpty()) return {};
    QFile file(files.first());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  display::RootLayerView* root() { return app_->getDisplayViewRoot(); }
  bool playing() { return player().playerState() == engine::kStatePlaying; }
  bool paused() { return player().playerState() == engine::kStatePaused; }
  // Current time in seconds as the engine reports it.
  float now() { return player().core().getCurrentTime(); }
  // A toggle, so call it only while playing.
  void pause() {
    app_->controlUI().togglePlayPause();
    ASSERT_TRUE(processEventsUntil([&] { return paused(); }));
  }

  // An engine property read on the engine's command queue, so that every
  // command queued before it has been carried out.
  std::optional<double> engineDouble(const char* name) {
    engine::CoreController& core = player().core();
    // syncValue runs the lambda on the queue and returns its result; an empty optional means no
    // engine handle or a property not readable as a double.
    return core.getCommandQueue().syncValue(
        [&core, name]() -> std::optional<double> {
          double value = 0;
          mpv_handle* mpv = core.handle();
          if (!mpv || mpv_get_property(mpv, name, MPV_FORMAT_DOUBLE, &value) < 0) {
            return std::nullopt;
          }
          return value;
        },
        std::optional<double>());
  }
  // The engine's string is copied into a QString before it is released with mpv_free; no handle or
  // no such property gives an empty optional.
  std::optional<QString> engineString(const QByteArray& name) {
    engine::CoreController& core = player().core();
    return core.getCommandQueue().syncValue(
        [&core, name]() -> std::optional<QString> {
          mpv_handle* mpv = core.handle();
          char* text = mpv ? mpv_get_property_string(mpv, name.constData()) : nullptr;
          if (!text) return std::nullopt;
          const QString value = QString::fromUtf8(text);
          mpv_free(text);
          return value;
        },
        std::optional<QString>());
  }
  // Walks the engine's track list: a missing count reads as "0", so no tracks, and each track
  // whose type is "sub" is counted.
  int subtitleTracks() {
    const int count = engineString("track-list/count").value_or("0").toInt();
    int subtitles = 0;
    for (int i = 0; i < count; ++i) {
      if (engineString(QStringLiteral("track-list/%1/type").arg(i).toUtf8()) == "sub") {
        ++subtitles;
      }
    }
    return subtitles;
  }

  // A point of the picture, away from the controller and the OSD line, in
  // the window's coordinates.
  QPoint pictureSpot() {
    // Half the width and a third of the height of the content, mapped into the window, since the
    // QTest calls send to the window handle.
    return root()->mapTo(&app_->playerWindow(), QPoint(root()->width() / 2, root()->height() / 3));
  }
  QWindow* windowHandle() { return app_->playerWindow().windowHandle(); }

  // A wheel event on the window's content at `ms` milliseconds.
  void wheel(QPoint angle, QPoint pixels, bool inverted, ulong ms) {
    // The same spot as pictureSpot, in content and global coordinates. Angle deltas are eighths of
    // a degree, 120 per notch; pixel deltas come from trackpads. The timestamp is set explicitly
    // so time-based limits see exactly the given times.
    const QPointF at(root()->width() / 2.0, root()->height() / 3.0);
    QWheelEvent event(at, root()->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, inverted);
    event.setTimestamp(ms);
    QApplication::sendEvent(root(), &event);
  }

  testsupport::TempHome home_;
  platform::Preferences* prefs_ = nullptr;
  RecordingAlerts alerts_;
  // What the application writes to its output and error streams lands in these strings.
  QString outText_, errText_;
  QTextStream out_{&outText_}, err_{&errText_};
  // Declared last, so it is destroyed before the streams, alerts and home it was given.
  std::unique_ptr<app::AppController> app_;
};

// Each case sets ClickTogPlayPause, makes its gesture, checks the pause and full-screen state,
// then puts both back so the next case starts playing in a window.
TEST_F(PointerInputTest, ClicksToggleThePlaybackOnlyWhenAskedAndADoubleClickLeavesItAsItWas) {
  enum class Gesture {
    kClick,
    kDoubleClick,
    kDrag,
    kShiftDoubleClick,
    kClickToActivate,
    kClickOnTitleBar
  };
  struct Case {
    const char* name;
    // Value given to the ClickTogPlayPause preference.
    bool clickToggles;
    Gesture gesture;
    // Pause and full-screen state expected after the gesture.
    bool pausedAfter;
    bool fullScreenAfter;
  };
  const Case cases[] = {
      {"click, toggling on", true, Gesture::kClick, true, false},
      {"click, toggling off", false, Gesture::kClick, false, false},
      {"double click, toggling on", true, Gesture::kDoubleClick, false, true},
      {"double click, toggling off", false, Gesture::kDoubleClick, false, true},
      {"drag that moved the window", true, Gesture::kDrag, false, false},
      // The first click toggled; the modified double click does nothing more.
      {"double click with Shift", true, Gesture::kShiftDoubleClick, true, false},
      // The click that brings the window forward only does that.
      {"click on an inactive window", true, Gesture::kClickToActivate, false, false},
      // The window's own frame is not the picture.
      {"click on the title bar", true, Gesture::kClickOnTitleBar, false, false},
  };
  play(testsupport::longClip());
  // A second window in the screen's top-left corner; in the click-to-activate case it is the
  // active one, so the click lands on an inactive player window.
  QWidget other;
  other.setGeometry(0, 0, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_->setValue("ClickTogPlayPause", c.clickToggles);
    QWidget& window = app_->playerWindow();
    QWidget& active = c.gesture == Gesture::kClickToActivate ? other : window;
    active.show();
    active.activateWindow();
    // Waits for activation before clicking, since activation arrives through the window system.
    ASSERT_TRUE(processEventsUntil([&] { return active.isActiveWindow(); }));
    const QPoint spot = pictureSpot();
    switch (c.gesture) {
      case Gesture::kClick:
      case Gesture::kClickToActivate:
        QTest::mouseClick(windowHandle(), Qt::LeftButton, Qt::NoModifier, spot);
        break;
      case Gesture::kDoubleClick:
        QTest::mouseDClick(windowHandle(), Qt::LeftButton, Qt::NoModifier, spot);
        break;
      case Gesture::kShiftDoubleClick:
        QTest::mouseDClick(windowHandle(), Qt::LeftButton, Qt::ShiftModifier, spot);
        break;
      case Gesture::kClickOnTitleBar: {
        // Shows the controller so the title bar is visible, then clicks 60 px into it at half its
        // height.
        app_->controlUI().showUp();
        const controls::WindowTitleBar* bar = app_->controlUI().titleBar();
        ASSERT_TRUE(bar->isVisible());
        QTest::mouseClick(windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          bar->mapTo(&window, QPoint(60, bar->height() / 2)));
        break;
      }
      case Gesture::kDrag: {
        // Moving 30 px right and 20 px down while pressed drags the window, and the drag must not
        // toggle playback.
        const QPoint before = app_->playerWindow().pos();
        QTest::mousePress(windowHandle(), Qt::LeftButton, Qt::NoModifier, spot);
        QTest::mouseMove(windowHandle(), spot + QPoint(30, 20));
        QTest::mouseRelease(windowHandle(), Qt::LeftButton, Qt::NoModifier, spot + QPoint(30, 20));
        EXPECT_NE(app_->playerWindow().pos(), before);
        break;
      }
    }
    // One pass of the event loop delivers the input before the state is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(paused(), c.pausedAfter);
    EXPECT_EQ(root()->fullScreenStatus() != 0, c.fullScreenAfter);
    // Back to a playing window for the next case.
    if (root()->fullScreenStatus() != 0) app_->controlUI().toggleFullScreen();
    if (paused()) app_->controlUI().togglePlayPause();
    ASSERT_TRUE(processEventsUntil([&] { return playing() && root()->fullScreenStatus() == 0; }));
  }
}

TEST_F(PointerInputTest, SidewaysScrollingSeeksOncePerPeriodAndStepsFramesOnlyForwardWhilePaused) {
  // Horizontal scrolling seeks while not disabled, at most once per 0.5 s period.
  prefs_->setValue("DisableHScrollSeek", false);
  prefs_->setValue("KBSeekStepPeriod", 0.5);
  play(testsupport::longClip());
  const float start = now();

  // Ten notches to the right: ten seconds on.
  wheel({-1200, 0}, {}, false, 10000);
  // −1200 is ten notches of 120, which per the comment above is ten seconds forward; at least 9.5
  // s is accepted.
  ASSERT_TRUE(processEventsUntil([&] { return now() >= start + 9.5F; })) << now();
  // Within the period nothing; after it, the inverted device's leftward
  // deltas are a rightward scroll and seek on again.
  wheel({-1200, 0}, {}, false, 10400);
  wheel({1200, 0}, {}, true, 10600);
  ASSERT_TRUE(processEventsUntil([&] { return now() >= start + 19.5F; })) << now();
  EXPECT_LT(now(), start + 28);

  pause();
  // A frame already on its way to the screen may still land after the
  // pause: the frame counted from is the one that stays.
  double frame = -1;
  // Reads the frame number, runs the loop 150 ms and reads again until both reads match, so a
  // frame still arriving after the pause is not the one counted from.
  ASSERT_TRUE(processEventsUntil([&] {
    const double seen = engineDouble("estimated-frame-number").value_or(-1);
    processEventsUntil([] { return false; }, std::chrono::milliseconds(150));
    frame = engineDouble("estimated-frame-number").value_or(-1);
    return seen == frame;
  }));
  const float pausedAt = now();
  // Backward while paused does nothing (and takes the period); forward
  // steps one frame.
  wheel({1200, 0}, {}, false, 20000);
  wheel({-1200, 0}, {}, false, 21000);
  ASSERT_TRUE(processEventsUntil([&] {
    return engineDouble("estimated-frame-number").value_or(-1) == frame + 1;
  })) << frame;
  EXPECT_TRUE(paused());
  EXPECT_NEAR(now(), pausedAt, 0.2);
}

TEST_F(PointerInputTest, UpAndDownScrollingSetsTheEngineVolume) {
  struct Case {
    const char* name;
    QPoint angle;
    QPoint pixels;
    bool inverted;
    bool disabled;
    double volume;  // from 50, with "VolumeStep" 10
  };
  // From 50, a notch moves the volume by 2, and the inverted device turns the same notch down. 30
  // trackpad pixels give 6 and win over the notch that comes with them; a diagonal scroll and
  // DisableVScrollVol leave the volume alone.
  const Case cases[] = {
      {"a notch up", {0, 120}, {}, false, false, 52},
      {"a notch down", {0, -120}, {}, false, false, 48},
      {"a notch up, inverted device", {0, 120}, {}, true, false, 48},
      {"thirty trackpad pixels up", {0, 120}, {0, 30}, false, false, 56},
      {"diagonal", {60, 120}, {}, false, false, 50},
      {"turned off", {0, 120}, {}, false, true, 50},
  };
  prefs_->setValue("VolumeStep", 10);
  play(testsupport::longClip());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_->setValue("DisableVScrollVol", c.disabled);
    app_->controlUI().setVolume(50);
    // Read on the engine's queue, so this is the volume the engine holds, not merely what was
    // asked.
    ASSERT_EQ(engineDouble("volume"), 50.0);
    wheel(c.angle, c.pixels, c.inverted, 1000);
    EXPECT_EQ(engineDouble("volume"), c.volume);
  }
}

// A pinch grows the window, or zooms the picture in full screen; turning two
// fingers reshapes the picture between about 1:1 and 5.8:1, only with Alt
// while the shape is locked.
TEST_F(PointerInputTest, PinchAndRotateResizeAndReshapeThePicture) {
  play(testsupport::longClip());
  // A touchpad device, carried by every pinch and rotate event below.
  std::unique_ptr<QPointingDevice> pad(
      QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad));
  // Sends one native gesture of `type` with `value` to the content at (10, 10), with any modifiers
  // such as Alt.
  auto gesture = [&](Qt::NativeGestureType type, double value,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QNativeGestureEvent event(type, pad.get(), 2, QPointF(10, 10), QPointF(10, 10),
                              root()->mapToGlobal(QPointF(10, 10)), value, QPointF());
    event.setModifiers(modifiers);
    QApplication::sendEvent(root(), &event);
  };
  QWidget& window = app_->playerWindow();
  const QSize before = window.size();
  // Width over height before the pinch; growing must keep it within 0.02.
  const double shape = double(before.width()) / before.height();
  gesture(Qt::ZoomNativeGesture, 0.25);
  ASSERT_TRUE(processEventsUntil([&] { return window.width() > before.width(); }));
  EXPECT_NEAR(double(window.width()) / window.height(), shape, 0.02);
  // A negative pinch shrinks the window back below 1.2 times its first width.
  gesture(Qt::ZoomNativeGesture, -0.2);
  EXPECT_TRUE(processEventsUntil([&] { return window.width() < before.width() * 1.2; }));

  // Locked: turning alone does nothing; with Alt it reshapes, within limits.
  ASSERT_TRUE(root()->lockAspectRatio());
  gesture(Qt::RotateNativeGesture, 30);
  EXPECT_NEAR(root()->aspectRatio(), shape, 0.02);
  // Turns of ±1000 overshoot both limits: one way stops at 1.0, the other at about 5.83.
  gesture(Qt::RotateNativeGesture, 1000, Qt::AltModifier);
  EXPECT_TRUE(processEventsUntil([&] { return std::abs(root()->aspectRatio() - 1.0) < 0.02; }))
      << root()->aspectRatio();
  gesture(Qt::RotateNativeGesture, -1000, Qt::AltModifier);
  EXPECT_TRUE(processEventsUntil([&] { return std::abs(root()->aspectRatio() - 5.83) < 0.05; }))
      << root()->aspectRatio();

  // In full screen the pinch zooms the picture instead.
  app_->controlUI().toggleFullScreen();
  ASSERT_TRUE(processEventsUntil([&] { return root()->fullScreenStatus() != 0; }));
  const QSize fullScreen = window.size();
  // In full screen a 0.4 pinch gives a picture scale of 1.2 and leaves the window's size alone.
  gesture(Qt::ZoomNativeGesture, 0.4);
  EXPECT_NEAR(root()->dispLayer().scaleRatio().width(), 1.2, 0.001);
  EXPECT_EQ(window.size(), fullScreen);
}

// Each three-finger swipe seeks like the arrow key its direction stands for, and the log names
// that key.
TEST_F(PointerInputTest, SwipesActAsTheirArrowKeys) {
  struct Case {
    const char* name;
    QPointF delta;
    float seconds;  // the arrow key's seek ("SeekStepTimeR", "L", "B")
  };
  // In turn from the start: 10, 20, 10, then back to the start.
  const Case cases[] = {
      {"to the left: Right", {-1, 0}, 10},
      {"to the left again: Right", {-1, 0}, 10},
      {"to the right: Left", {1, 0}, -10},
      {"down: Down", {0, -1}, -60},
  };
  play(testsupport::longClip());
  std::unique_ptr<QPointingDevice> pad(
      QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Target taken before the swipe, clamped at 0: from near the start the times go 10, 20, 10,
    // and the Down row then asks for 10 − 60 = −50, which becomes 0.
    const float target = std::max(now() + c.seconds, 0.0F);
    QNativeGestureEvent swipe(Qt::SwipeNativeGesture, pad.get(), 3, QPointF(10, 10),
                              QPointF(10, 10), root()->mapToGlobal(QPointF(10, 10)), 0, c.delta);
    QApplication::sendEvent(root(), &swipe);
    // Up to 10 s for the seek, landing within 1.5 s of the target.
    ASSERT_TRUE(processEventsUntil([&] { return std::abs(now() - target) < 1.5; }, 10s))
        << now() << " for " << target;
  }
  const QString log = logText();
  // Each of the three keys must follow "swipeWithEvent: " somewhere in the log.
  for (const char* word : {"Right", "Left", "Down"}) {
    EXPECT_TRUE(log.contains(QStringLiteral("swipeWithEvent: ") + word)) << word;
  }
}

// Touch-screen fingers placed about a spot a third of the way down the content; startPlaying must
// come before any press, because finger() reads the cached root_.
class TouchTest : public PointerInputTest {
 protected:
  // Presses `count` fingers about the picture's spot, `gap` pixels apart.
  void press(int count, int gap) {
    // The sequence sends its points when it goes out of scope at the end of the helper, so each
    // helper call is one touch event.
    auto sequence = QTest::touchEvent(root(), device_.get());
    for (int i = 0; i < count; ++i) sequence.press(i, finger(i, gap), root());
  }
  void move(int count, int gap) {
    auto sequence = QTest::touchEvent(root(), device_.get());
    for (int i = 0; i < count; ++i) sequence.move(i, finger(i, gap), root());
  }
  void release(int count, int gap) {
    auto sequence = QTest::touchEvent(root(), device_.get());
    for (int i = 0; i < count; ++i) sequence.release(i, finger(i, gap), root());
  }
  // Fingers round a centre: the spread and the area grow with `gap`.
  QPoint finger(int i, int gap) const {
    // Four corners of a square around the centre, one per finger index, so `count` may be at most
    // 4. A finger lies `gap` px from the centre on each axis; with four fingers the square's side
    // is 2 × gap, so going from gap 60 to 40 leaves (40/60)² ≈ 0.44 of the area.
    static constexpr int kDirections[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const QPoint centre(root_->width() / 2, root_->height() / 3);
    return centre + QPoint(kDirections[i][0] * gap, kDirections[i][1] * gap);
  }
  void SetUp() override {
    PointerInputTest::SetUp();
    // Touch-screen device used by press, move and release.
    device_.reset(QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen));
  }
  void startPlaying() {
    play(testsupport::longClip());
    root_ = root();
  }

  std::unique_ptr<QPointingDevice> device_;
  // Set by startPlaying; null before it.
  display::RootLayerView* root_ = nullptr;
};

// Fingers 20 px from the centre on each axis; tapped without moving they pause, and tapped again
// they resume. The third gesture moves them to 22 px before lifting, which must neither toggle nor
// enter full screen.
TEST_F(TouchTest, ThreeFingersTappedToggleThePlaybackOnceAndMovedFingersDoNot) {
  startPlaying();
  press(3, 20);
  release(3, 20);
  EXPECT_TRUE(paused());
  press(3, 20);
  release(3, 20);
  EXPECT_TRUE(playing());

  press(3, 20);
  move(3, 22);
  release(3, 22);
  EXPECT_TRUE(playing());
  EXPECT_EQ(root()->fullScreenStatus(), 0);
}

// Three fingers spread from 20 to 35, 1.75 times, past 1.5: full screen, with the ratio logged as
// "Curr 3f Dist:1.7".
TEST_F(TouchTest, ThreeFingersSpreadEnterFullScreenOncePerGestureAndPinchedLeaveIt) {
  startPlaying();
  press(3, 20);
  move(3, 35);  // 1.75 times the spread
  ASSERT_EQ(root()->fullScreenStatus(), 1);
  const QString log = logText();
  EXPECT_TRUE(log.contains("Init 3f Dist:")) << log.toStdString();
  EXPECT_TRUE(log.contains("Curr 3f Dist:1.7")) << log.toStdString();
  // The gesture already acted: pinched below 1 / 1.5 of where it started,
  // nothing more happens until the fingers lift.
  move(3, 60);
  move(3, 10);
  EXPECT_EQ(root()->fullScreenStatus(), 1);
  release(3, 10);

  // A new gesture from 60: at 45 the spread is 0.75 of the start, above 1/1.5 ≈ 0.67, so nothing
  // yet; at 30 it is 0.5, below it, and full screen ends.
  press(3, 60);
  move(3, 45);  // not yet below 1 / 1.5 of the spread
  EXPECT_EQ(root()->fullScreenStatus(), 1);
  move(3, 30);
  EXPECT_EQ(root()->fullScreenStatus(), 0);
  release(3, 30);
  EXPECT_TRUE(playing());
}

// Going from 60 to 50 leaves (50/60)² ≈ 0.69 of the area, not enough; 40 leaves 0.44, which closes
// the window and also stops playback.
TEST_F(TouchTest, FourFingersPinchedTogetherCloseTheWindow) {
  startPlaying();
  press(4, 60);
  move(4, 50);  // 0.69 of the area: not yet
  EXPECT_TRUE(app_->playerWindow().isVisible());
  move(4, 40);  // 0.44 of the area
  ASSERT_TRUE(processEventsUntil([&] { return !app_->playerWindow().isVisible(); }));
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
  const QString log = logText();
  EXPECT_TRUE(log.contains("Init 4f Dist:")) << log.toStdString();
  EXPECT_TRUE(log.contains("Curr 4f Dist:0.44")) << log.toStdString();
}

TEST_F(PointerInputTest, EscapeLeavesFullScreenAndClosesTheWindowOnlyWhenAsked) {
  play(testsupport::longClip());
  // With CloseWndOnEsc off, Escape only leaves full screen, and a second Escape does nothing;
  // turned on, Escape closes the window.
  prefs_->setValue("CloseWndOnEsc", false);
  // Keys come through the window system to the active window.
  app_->playerWindow().activateWindow();
  ASSERT_TRUE(processEventsUntil([&] { return app_->playerWindow().isActiveWindow(); }));
  app_->controlUI().toggleFullScreen();
  ASSERT_EQ(root()->fullScreenStatus(), 1);
  QTest::keyClick(windowHandle(), Qt::Key_Escape);
  EXPECT_EQ(root()->fullScreenStatus(), 0);
  QTest::keyClick(windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(app_->playerWindow().isVisible());

  prefs_->setValue("CloseWndOnEsc", true);
  QTest::keyClick(windowHandle(), Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return !app_->playerWindow().isVisible(); }));
}

// A one-cue subtitle covering the first minute is written into the home; the playing file has no
// subtitle track before the drop.
TEST_F(PointerInputTest, ASubtitleDroppedOnThePlayingVideoJoinsItAfterTheHint) {
  play(testsupport::longClip());
  const QString subtitle = home_.path() + "/dropped.srt";
  {
    QFile file(subtitle);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:00,000 --> 00:01:00,000\nDropped words\n\n");
  }
  ASSERT_EQ(subtitleTracks(), 0);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(subtitle)});
  // Entering with the file must show the drop highlight and the OSD hint before anything is
  // dropped.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(root(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(root()->dropHighlightShown());
  EXPECT_EQ(app_->controlUI().osdText()->text(), "Drop to apply the subtitle.");

  // The drop hides the highlight, counts one drag_open_file event, adds exactly one subtitle track
  // and keeps playback going.
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(root(), &drop);
  EXPECT_FALSE(root()->dropHighlightShown());
  EXPECT_EQ(platform::eventCount("drag_open_file"), 1);
  ASSERT_TRUE(processEventsUntil([&] { return subtitleTracks() == 1; }, 10s));
  EXPECT_TRUE(playing());
}

// Text or a web address is refused at entry and at drop, on the content view and on the picture,
// counts no drag_open_file and leaves the playing file.
TEST_F(PointerInputTest, DropsWithoutLocalFilesAreRefusedOnTheWindowAndOnThePicture) {
  struct Case {
    const char* name;
    bool onPicture;
    bool urls;
  };
  const Case cases[] = {
      {"text on the window", false, false},
      {"a web address on the window", false, true},
      {"text on the picture", true, false},
  };
  play(testsupport::longClip());
  // The picture's view comes with the first frame, just after the start.
  ASSERT_TRUE(processEventsUntil([&] { return root()->videoView() != nullptr; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The content view or the picture, per case.
    QWidget* target =
        c.onPicture ? static_cast<QWidget*>(root()->videoView()) : static_cast<QWidget*>(root());
    QMimeData data;
    if (c.urls) {
      // The .invalid name is never a real host; what matters is that the URL is not a local file.
      data.setUrls({QUrl("https://example.invalid/clip.mp4")});
    } else {
      // Text holding a local file's path is still text, not a file URL, and must be refused.
      data.setText(testsupport::redBlueClip());
    }
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(root()->dropHighlightShown());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_FALSE(drop.isAccepted());
  }
  EXPECT_EQ(platform::eventCount("drag_open_file"), 0);
  // The playing file is still the one.
  EXPECT_TRUE(playing());
  // The engine still has the first clip.
  EXPECT_EQ(engineString("filename"), QFileInfo(testsupport::longClip()).fileName());
}

// A local file dropped on the picture is accepted at entry with the highlight shown, and after the
// drop the engine opens it in place of the playing clip.
TEST_F(PointerInputTest, AFileDroppedOnThePictureOpens) {
  play(testsupport::longClip());
  // The picture's view comes with the first frame, just after the start.
  ASSERT_TRUE(processEventsUntil([&] { return root()->videoView() != nullptr; }));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(testsupport::redBlueClip())});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(root()->videoView(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(root()->dropHighlightShown());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(root()->videoView(), &drop);
  EXPECT_FALSE(root()->dropHighlightShown());
  const QString name = QFileInfo(testsupport::redBlueClip()).fileName();
  ASSERT_TRUE(processEventsUntil([&] { return engineString("filename") == name; }, 20s));
}

}  // namespace

// A folder drop plays the media inside it; drops of files that cannot play give one plain alert
// for the whole drop.
TEST_F(PointerInputTest, DroppedFoldersPlayTheirMediaAndDroppedNonMediaIsSaidPlainly) {
  play(testsupport::longClip());
  const QString folder = home_.path() + "/dropped folder";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(testsupport::redBlueClip(), folder + "/inside.mkv"));
  // A thousand files at once, none of them media.
  const QString junk = home_.path() + "/junk";
  ASSERT_TRUE(QDir().mkpath(junk));
  QList<QUrl> junkUrls;
  // A thousand copies of the same non-media file, with spaces in their names.
  for (int i = 0; i < 1000; ++i) {
    const QString path = QStringLiteral("%1/notes %2.dat").arg(junk).arg(i);
    ASSERT_TRUE(QFile::copy(testsupport::notMediaAtAll(), path));
    junkUrls << QUrl::fromLocalFile(path);
  }
  // Entry must be accepted for every drop here; what each drop leads to is checked after it.
  auto drop = [this](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(root(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(root(), &drop);
  };

  // The folder's one clip must become the playing file.
  drop({QUrl::fromLocalFile(folder)});
  ASSERT_TRUE(processEventsUntil([&] { return engineString("filename") == "inside.mkv"; }, 20s))
      << alerts_.texts.join('|').toStdString();

  // One alert for the whole drop, not one to click away per file; a drop
  // with a few different failures names each.
  drop(junkUrls);
  // Up to 60 s for the thousand files to be looked at.
  ASSERT_TRUE(processEventsUntil([&] { return !alerts_.texts.isEmpty(); }, 60s));
  // One alert: the general message and the number of files.
  EXPECT_EQ(alerts_.texts, QStringList{"The file is not supported by Solvimedia.\n(1000 files)"});
  alerts_.texts.clear();
  // Two non-media files and one missing file: the alert gives the general message, then a heading
  // for the missing file with its path and reason.
  drop({junkUrls[0], QUrl::fromLocalFile(junk + "/gone.mkv"), junkUrls[1]});
  ASSERT_TRUE(processEventsUntil([&] { return !alerts_.texts.isEmpty(); }, 20s));
  EXPECT_EQ(alerts_.texts, QStringList{"The file is not supported by Solvimedia.\n\n"
                                       "The file does not exist\n" +
                                       junk + "/gone.mkv: does not exist"});
  // The playing file goes on.
  EXPECT_EQ(engineString("filename"), "inside.mkv");
}

// Leaving the window hides the controller only when ControlUIDetectMouseExit is on and the window
// is not full screen.
TEST_F(PointerInputTest, ThePointerLeavingTheWindowHidesTheControllerOnlyWindowedAndWhenAsked) {
  struct Case {
    const char* name;
    bool detectExit;
    bool fullScreen;
    bool hidden;
  };
  const Case cases[] = {
      {"windowed", true, false, true},
      {"windowed, exit not followed", false, false, false},
      {"full screen", true, true, false},
  };
  prefs_->setValue("CtrlUIStayWhilePaused", false);
  play(testsupport::longClip());
  controls::ControlUIView& controller = app_->controlUI();
  QWidget& window = app_->playerWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_->setValue("ControlUIDetectMouseExit", c.detectExit);
    if (c.fullScreen) controller.toggleFullScreen();
    ASSERT_EQ(root()->fullScreenStatus() != 0, c.fullScreen);
    // The pointer away from the window, and so from the controller.
    const QRect screen = window.screen()->geometry();
    // The cursor goes to the screen's top-left corner, or to its bottom-right when the window
    // starts at the left edge, so it is outside the window either way.
    QCursor::setPos(window.geometry().left() > screen.left() ? screen.topLeft()
                                                             : screen.bottomRight());
    // Shown first, so there is something for the leave to hide.
    controller.showUp();
    ASSERT_TRUE(controller.isShown());
    // A Leave event sent straight to the window marks the pointer going out.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window, &leave);
    EXPECT_EQ(!controller.isShown(), c.hidden);
    // Full screen is undone so the next case starts windowed.
    if (c.fullScreen) controller.toggleFullScreen();
  }
}
