// The player window on the real X server: the engine's frames on screen.
#include "display/player_window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <functional>

#include "controls/control_ui_view.h"
#include "engine/core_controller.h"
#include "engine/recording_delegates.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

namespace {

using testsupport::processEventsUntil;

class PlayerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Logger::shared().setConsoleEnabled(false);
    core_.setDelegate(&delegate_);
    core_.setDispDelegate(window_.rootView());
    core_.setApplicationHooks(&hooks_);
    window_.move(900, 420);
  }
  void TearDown() override {
    if (core_.state() != engine::kStateStopped) {
      core_.performStop();
      processEventsUntil([&] { return core_.state() == engine::kStateStopped && !core_.handle(); });
    }
  }

  // Plays `clip` until a few frames are on screen.
  void play(const QString& clip) {
    core_.playMedia(clip);
    ASSERT_TRUE(processEventsUntil([&] { return log_.count("started") > 0; }));
    core_.performStart();
    ASSERT_TRUE(processEventsUntil([&] {
      display::VideoView* view = window_.rootView()->videoView();
      return view && view->framesRendered() > 3;
    }));
  }

  // The window as the X server shows it. The window tests take turns on the
  // screen (a CTest resource lock), and their window stands away from the
  // top-left corner where other tests' windows open (up to 800x600).
  // Pending events are handled first, and a little time passes between two
  // shots so that polling leaves the software renderer room to draw.
  QImage screenshot() {
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    const QRect frame = window_.geometry();
    return window_.screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage();
  }

  // Takes screenshots until one `shows` what is expected (or time runs out),
  // and returns the last one for the checks that name what was wrong.
  QImage screenshotShowing(const std::function<bool(const QImage&)>& shows) {
    QImage shot;
    processEventsUntil([&] {
      shot = screenshot();
      return shows(shot);
    });
    return shot;
  }

  testsupport::TempHome home_;
  enginetest::EventLog log_;
  enginetest::RecordingDelegate delegate_{log_};
  display::PlayerWindow window_;
  display::WindowApplicationHooks hooks_{window_.rootView()};
  engine::CoreController core_;
};

bool near(QColor seen, QColor want) {
  return std::abs(seen.red() - want.red()) < 40 && std::abs(seen.green() - want.green()) < 40 &&
         std::abs(seen.blue() - want.blue()) < 40;
}

TEST_F(PlayerWindowTest, TheVideoShowsUprightInItsOwnShapeAndNothingOutsideIt) {
  play(testsupport::quadrantClip());
  EXPECT_TRUE(window_.isVisible());
  // A 320x240 video: the window at least its minimum size, in the video's shape.
  EXPECT_EQ(window_.size(), QSize(480, 360));

  window_.resize(800, 360);  // wider than the picture: black bands left and right
  ASSERT_TRUE(processEventsUntil([&] { return window_.rootView()->videoView()->width() == 480; }));
  const QRect video(160, 0, 480, 360);
  struct Probe {
    const char* where;
    QPoint at;
    QColor want;
  };
  const Probe probes[] = {
      {"top left", video.topLeft() + QPoint(60, 45), Qt::red},
      {"top right", video.topRight() + QPoint(-60, 45), Qt::blue},
      {"bottom left", video.bottomLeft() + QPoint(60, -45), Qt::green},
      {"bottom right", video.bottomRight() + QPoint(-60, -45), Qt::white},
      {"left band", QPoint(80, 180), Qt::black},
      {"right band", QPoint(720, 180), Qt::black},
  };
  const QImage shot = screenshotShowing([&](const QImage& image) {
    return image.size() == QSize(800, 360) &&
           std::all_of(std::begin(probes), std::end(probes),
                       [&](const Probe& p) { return near(image.pixelColor(p.at), p.want); });
  });
  ASSERT_EQ(shot.size(), QSize(800, 360));
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.where);
    EXPECT_TRUE(near(shot.pixelColor(p.at), p.want)) << shot.pixelColor(p.at).name().toStdString();
  }
  // The picture's shape is the video's: 4:3 across the middle row.
  int first = -1, last = -1;
  for (int x = 0; x < shot.width(); ++x) {
    if (!near(shot.pixelColor(x, 180), Qt::black)) {
      if (first < 0) first = x;
      last = x;
    }
  }
  EXPECT_NEAR(static_cast<double>(last - first + 1) / shot.height(), 4.0 / 3.0, 0.02);
}

// Near-white pixels in `area` of `shot`: the OSD's text (white by default)
// over the fixture's red, blue and black.
int whitePixels(const QImage& shot, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++count;
    }
  }
  return count;
}

TEST_F(PlayerWindowTest, TheOsdLineShowsOverThePictureAndTheBandsAndHidesItself) {
  // Long enough to be seen between screenshots on a loaded machine.
  platform::Preferences::standard().setValue("OSDAutoHideTime", 1.5);
  controls::ControlUIView controlUI(window_.rootView());
  window_.rootView()->addOverlay(controlUI.osdText());
  play(testsupport::quadrantClip());
  window_.resize(800, 360);  // bands of 160 left and right of a 480x360 picture
  ASSERT_TRUE(processEventsUntil([&] { return window_.rootView()->videoView()->width() == 480; }));
  controlUI.playBackOpened();
  controlUI.setStringValue(QString(18, QChar('W')), controls::OsdText::kOwnerMessage, true);

  // The line starts 20 from the left over the band and runs on over the
  // picture's red quadrant, 25 below the top.
  const QRect overBand(20, 25, 130, 30), overPicture(170, 25, 150, 30);
  QImage shot;
  EXPECT_TRUE(processEventsUntil([&] {
    shot = screenshot();
    return whitePixels(shot, overBand) > 50 && whitePixels(shot, overPicture) > 50;
  })) << whitePixels(shot, overBand)
      << " " << whitePixels(shot, overPicture);
  EXPECT_EQ(whitePixels(shot, QRect(170, 200, 150, 30)), 0) << "nothing below the line";

  // Hidden means the picture shows under the line again, not only that no
  // white is left (once in CI a shot with no white had no red there either).
  EXPECT_TRUE(processEventsUntil(
      [&] {
        shot = screenshot();
        return whitePixels(shot, overBand) == 0 && whitePixels(shot, overPicture) == 0 &&
               near(shot.pixelColor(220, 40), Qt::red);
      },
      std::chrono::seconds(5)))
      << "the line hides itself; under it " << shot.pixelColor(220, 40).name().toStdString();
}

TEST_F(PlayerWindowTest, FillScreenCropsAndFlipAndMirrorTurnThePicture) {
  play(testsupport::quadrantClip());
  window_.resize(800, 360);
  ASSERT_TRUE(processEventsUntil([&] { return window_.rootView()->videoView()->width() == 480; }));
  struct Row {
    const char* name;
    std::function<void()> change;
    QColor topLeft, topRight, bottomLeft, bottomRight;  // at x 80 / 720 (bands) or 220 / 580
    bool bands;
  } rows[] = {
      {"fitted", [] {}, Qt::red, Qt::blue, Qt::green, Qt::white, true},
      {"fill-screen covers the bands", [&] { EXPECT_TRUE(window_.rootView()->toggleFillScreen()); },
       Qt::red, Qt::blue, Qt::green, Qt::white, false},
      {"fitted again", [&] { EXPECT_FALSE(window_.rootView()->toggleFillScreen()); }, Qt::red,
       Qt::blue, Qt::green, Qt::white, true},
      {"flipped upside down", [&] { core_.toggleFlip(); }, Qt::green, Qt::white, Qt::red, Qt::blue,
       true},
      {"and mirrored: half a turn", [&] { core_.toggleMirror(); }, Qt::white, Qt::green, Qt::blue,
       Qt::red, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    // Flip and mirror reach the engine's picture with the next frames.
    const int left = row.bands ? 220 : 80, right = row.bands ? 580 : 720;
    const QImage shot = screenshotShowing([&](const QImage& image) {
      return near(image.pixelColor(left, 90), row.topLeft) &&
             near(image.pixelColor(right, 90), row.topRight) &&
             near(image.pixelColor(left, 270), row.bottomLeft) &&
             near(image.pixelColor(right, 270), row.bottomRight) &&
             near(image.pixelColor(80, 180), Qt::black) == row.bands;
    });
    EXPECT_TRUE(near(shot.pixelColor(left, 90), row.topLeft))
        << shot.pixelColor(left, 90).name().toStdString();
    EXPECT_TRUE(near(shot.pixelColor(right, 90), row.topRight));
    EXPECT_TRUE(near(shot.pixelColor(left, 270), row.bottomLeft));
    EXPECT_TRUE(near(shot.pixelColor(right, 270), row.bottomRight));
    EXPECT_EQ(near(shot.pixelColor(80, 180), Qt::black), row.bands);
  }
}

TEST_F(PlayerWindowTest, FullScreenInBothStylesAndBack) {
  // The window's states are the window manager's to keep.
  testsupport::WindowManager windowManager;
  platform::Preferences& prefs = platform::Preferences::standard();
  EXPECT_FALSE(window_.rootView()->toggleFullScreen());  // nothing shown yet
  play(testsupport::quadrantClip());
  const QRect before = window_.geometry();
  display::RootLayerView* root = window_.rootView();

  // The window manager's full screen.
  ASSERT_TRUE(root->toggleFullScreen());
  EXPECT_EQ(root->fullScreenStatus(), 1);
  EXPECT_TRUE(window_.isFullScreen());
  // Full screen and active, the window floats above the others.
  window_.activateWindow();
  ASSERT_TRUE(processEventsUntil([&] { return window_.isActiveWindow(); }));
  EXPECT_TRUE(processEventsUntil([&] {
    const QStringList state = testsupport::netWmState(window_);
    return state.contains("_NET_WM_STATE_FULLSCREEN") && state.contains("_NET_WM_STATE_ABOVE");
  })) << testsupport::netWmState(window_).join(' ').toStdString();
  ASSERT_TRUE(root->toggleFullScreen());
  EXPECT_EQ(root->fullScreenStatus(), 0);
  EXPECT_FALSE(window_.isFullScreen());
  ASSERT_TRUE(processEventsUntil([&] { return window_.geometry() == before; }));
  EXPECT_TRUE(processEventsUntil([&] { return testsupport::netWmState(window_).isEmpty(); }))
      << testsupport::netWmState(window_).join(' ').toStdString();

  // A frameless window over the chosen screen: each screen there is, with the
  // window's own one first.
  prefs.setValue("OldFullScreenMethod2", true);
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); ++i) {
    SCOPED_TRACE(screens[i]->name().toStdString());
    prefs.setValue("AlwaysUseSecondaryScreen", i == 1);
    ASSERT_TRUE(root->toggleFullScreen());
    EXPECT_EQ(root->fullScreenStatus(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return window_.geometry() == screens[i]->geometry(); }))
        << window_.geometry().x() << "," << window_.geometry().y() << " "
        << window_.geometry().width() << "x" << window_.geometry().height();
    EXPECT_EQ(window_.screen(), screens[i]);
    EXPECT_TRUE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (i == 0) {
      // The picture in its shape in the middle, bands at the sides.
      ASSERT_TRUE(processEventsUntil(
          [&] { return root->videoView()->height() == screens[i]->geometry().height(); }));
      // A picture this size takes the software renderer a moment.
      QImage shot;
      const QPoint middle = screens[i]->geometry().center() - screens[i]->geometry().topLeft();
      EXPECT_TRUE(processEventsUntil([&] {
        shot = screenshot();
        return shot.size() == screens[i]->geometry().size() &&
               !near(shot.pixelColor(middle - QPoint(20, 20)), Qt::black);
      }));
      ASSERT_EQ(shot.size(), screens[i]->geometry().size());
      EXPECT_TRUE(near(shot.pixelColor(10, middle.y()), Qt::black));
    }
    ASSERT_TRUE(root->toggleFullScreen());
    EXPECT_EQ(root->fullScreenStatus(), 0);
    EXPECT_FALSE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }
  EXPECT_GE(screens.size(), 2) << "the test server has two monitors: the second one was not used";
}

TEST_F(PlayerWindowTest, ZoomAndSizeStepsKeepTheCentreAndTheShape) {
  display::RootLayerView* root = window_.rootView();
  root->zoomToSize(2);  // nothing shown: nothing happens
  play(testsupport::quadrantClip());
  const QPoint centre = window_.geometry().center();
  struct Row {
    const char* name;
    std::function<void()> step;
    QSize size;
  } rows[] = {
      {"double size", [&] { root->zoomToSize(2); }, {640, 480}},
      {"ten percent larger",
       [&] {
         root->changeWindowSizeBy({0.1, 0.1});
       },
       {704, 528}},
      {"actual size", [&] { root->zoomToSize(1); }, {480, 360}},
      {"half size stops at the smallest window", [&] { root->zoomToSize(0.5); }, {480, 360}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.step();
    ASSERT_TRUE(processEventsUntil([&] { return window_.size() == row.size; }))
        << window_.width() << "x" << window_.height();
    EXPECT_LE((window_.geometry().center() - centre).manhattanLength(), 2);
  }
}

TEST_F(PlayerWindowTest, TheFirstPictureSizesTheWindowWithinTheScreenAndTheMinimum) {
  const QSize screen = window_.screen()->availableGeometry().size();
  struct Row {
    const char* name;
    QSize video;
    QSize window;
  } rows[] = {
      {"a tiny 4:3 video grows to the smallest window", {160, 120}, {480, 360}},
      {"a tiny 16:9 video grows to its width only", {320, 180}, {480, 270}},
      {"a video larger than the screen fits it", {3840, 2160}, screen},
      {"a video of its own size", {640, 480}, {640, 480}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int before = log_.count("stopped");
    core_.playMedia(testsupport::videoOfSize(row.video.width(), row.video.height()));
    ASSERT_TRUE(processEventsUntil([&] { return window_.rootView()->displaying(); }));
    EXPECT_EQ(window_.size(), row.window);
    core_.performStop();
    ASSERT_TRUE(processEventsUntil([&] { return log_.count("stopped") > before; }));
    window_.rootView()->playBackStopped();  // as the player's notifications say
    window_.rootView()->setPlaybackFinalized();
  }
}

TEST_F(PlayerWindowTest, TheNextFileOfAContinuousPlayKeepsTheWindowsSize) {
  struct Row {
    const char* name;
    bool finalized;
    bool dontResize;
  } rows[] = {
      {"continued: the size kept, in the new shape", false, true},
      {"finalized: sized afresh", true, true},
      {"continued, but resizing wanted", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::Preferences::standard().setValue("DontResizeWhenContinuousPlay", row.dontResize);
    play(testsupport::quadrantClip());
    window_.resize(800, 600);
    ASSERT_TRUE(processEventsUntil([&] { return window_.size() == QSize(800, 600); }));
    const int before = log_.count("stopped");
    core_.performStop();
    ASSERT_TRUE(processEventsUntil([&] { return log_.count("stopped") > before; }));
    window_.rootView()->playBackStopped();
    if (row.finalized) window_.rootView()->setPlaybackFinalized();

    core_.playMedia(testsupport::videoOfSize(320, 180));
    ASSERT_TRUE(processEventsUntil([&] { return window_.rootView()->displaying(); }));
    if (row.finalized || !row.dontResize) {
      EXPECT_EQ(window_.size(), QSize(480, 270));  // a first picture's own size
    } else {
      // The diagonal of 800x600 (1000) in 16:9.
      EXPECT_NEAR(window_.width(), 872, 2);
      EXPECT_NEAR(window_.height(), 490, 2);
    }
    const int second = log_.count("stopped");
    core_.performStop();
    ASSERT_TRUE(processEventsUntil([&] { return log_.count("stopped") > second; }));
    window_.rootView()->playBackStopped();
    window_.rootView()->setPlaybackFinalized();
  }
}

TEST_F(PlayerWindowTest, APictureThatChangesShapeMidPlaybackReshapesTheWindowAndItsRendering) {
  play(testsupport::sizeChangeClip());
  // 640x360 first: the window at the picture's own size.
  EXPECT_EQ(window_.size(), QSize(640, 360));
  display::VideoView* view = window_.rootView()->videoView();
  ASSERT_TRUE(processEventsUntil([&] { return view->currentFrame().size() == QSize(640, 360); }));

  // Then 320x240 in the same playback: the window takes 4:3 at the same
  // diagonal, and the frames are rendered at the new size, not scaled into
  // the first picture's.
  ASSERT_TRUE(
      processEventsUntil([&] { return window_.rootView()->dispLayer().format().width == 320; },
                         std::chrono::seconds(10)));
  EXPECT_TRUE(processEventsUntil([&] {
    return std::abs(window_.width() * 3 - window_.height() * 4) <= 8;
  })) << window_.width()
      << "x" << window_.height();
  EXPECT_NEAR(std::hypot(window_.width(), window_.height()), std::hypot(640, 360), 3);
  QImage frame;
  EXPECT_TRUE(processEventsUntil([&] {
    frame = view->currentFrame();
    return frame.size() == QSize(320, 240);
  })) << frame.width()
      << "x" << frame.height();
  // The picture fills the window's width: no bands left over from 16:9.
  EXPECT_TRUE(processEventsUntil([&] { return view->width() >= window_.width() - 2; }))
      << view->width() << " of " << window_.width();
}

TEST_F(PlayerWindowTest, TheWindowFloatsByOnTopModeWhilePlayingPausedAndStopped) {
  testsupport::WindowManager windowManager;
  display::RootLayerView* root = window_.rootView();
  // As the application wires it: the player's state says whether it plays.
  root->setIsPlaying([&] { return core_.state() == engine::kStatePlaying; });
  struct Row {
    const char* name;
    int mode;
    bool playing, paused, stopped;  // above the other windows?
  } rows[] = {
      {"0: never", 0, false, false, false},
      {"1: always", 1, true, true, true},
      {"2: while playing", 2, true, false, false},
  };
  auto above = [&] { return testsupport::netWmState(window_).contains("_NET_WM_STATE_ABOVE"); };
  auto settlesAt = [&](bool want) {
    return processEventsUntil([&] { return above() == want; }) &&
           !processEventsUntil([&] { return above() != want; }, std::chrono::milliseconds(300));
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::Preferences::standard().setValue("OnTopMode", row.mode);
    play(testsupport::quadrantClip());
    root->playBackStarted(false);  // as the player's started notification says
    ASSERT_EQ(core_.state(), engine::kStatePlaying);
    EXPECT_TRUE(settlesAt(row.playing)) << "playing";

    core_.togglePause();
    root->setPlayerWindowLevel();  // as the player's pause hook does
    EXPECT_TRUE(settlesAt(row.paused)) << "paused";

    const int before = log_.count("stopped");
    core_.performStop();
    ASSERT_TRUE(processEventsUntil([&] { return log_.count("stopped") > before; }));
    root->playBackStopped();
    root->setPlaybackFinalized();
    EXPECT_TRUE(settlesAt(row.stopped)) << "stopped";
  }
}

TEST_F(PlayerWindowTest, SoundAloneShowsTheSmallestWindow) {
  window_.resize(800, 600);
  ASSERT_FALSE(window_.isVisible());
  core_.playMedia(testsupport::audioOnlyClip());
  ASSERT_TRUE(processEventsUntil([&] { return log_.count("started") > 0; }));
  window_.rootView()->playBackStarted(true);  // as the player's started notification says
  EXPECT_TRUE(window_.isVisible());
  EXPECT_EQ(window_.size(), QSize(480, 360));
}

TEST_F(PlayerWindowTest, StartByFullScreenEntersFullScreenAtTheFirstPicture) {
  testsupport::WindowManager windowManager;
  platform::Preferences::standard().setValue("StartByFullScreen", true);
  core_.playMedia(testsupport::quadrantClip());
  ASSERT_TRUE(processEventsUntil([&] { return window_.rootView()->displaying(); }));
  EXPECT_EQ(window_.rootView()->fullScreenStatus(), 1);
  EXPECT_TRUE(processEventsUntil([&] {
    return testsupport::netWmState(window_).contains("_NET_WM_STATE_FULLSCREEN");
  })) << testsupport::netWmState(window_).join(' ').toStdString();
  // Leaving returns to the window the picture was given.
  ASSERT_TRUE(window_.rootView()->toggleFullScreen());
  EXPECT_TRUE(processEventsUntil([&] { return window_.size() == QSize(480, 360); }))
      << window_.width() << "x" << window_.height();
}

TEST_F(PlayerWindowTest, AFinalizedPlaybackLeavesNoForcedRatioPanOrZoomToTheNext) {
  display::RootLayerView* root = window_.rootView();
  play(testsupport::quadrantClip());
  root->dispLayer().setExternalAspectRatio(2.0);
  root->dispLayer().setPositoinOffsetRatio({0.25, 0.1});
  root->dispLayer().setScaleRatio({1.5, 1.5});
  const int before = log_.count("stopped");
  core_.performStop();
  ASSERT_TRUE(processEventsUntil([&] { return log_.count("stopped") > before; }));
  root->playBackStopped();
  root->setPlaybackFinalized();
  EXPECT_LE(root->dispLayer().externalAspectRatio(), 0);
  EXPECT_EQ(root->dispLayer().positionOffsetRatio(), QPointF(0, 0));
  EXPECT_EQ(root->dispLayer().scaleRatio(), QSizeF(1, 1));

  // The next file is sized in its own 4:3, not in the 2:1 of the last one.
  core_.playMedia(testsupport::quadrantClip());
  ASSERT_TRUE(processEventsUntil([&] { return root->displaying(); }));
  EXPECT_EQ(window_.size(), QSize(480, 360));
}

}  // namespace
