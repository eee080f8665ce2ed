// The player window on the real X server: the engine's frames on screen.
#include "display/player_window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

#include "controls/control_ui_view.h"
#include "engine/core_controller.h"
#include "engine/engine_extensions.h"
#include "engine/mpv_calls.h"
#include "engine/recording_delegates.h"
#include "platform/alert.h"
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

// The sizes the window system gave a window while the object lives.
class SizesFromWindowSystem : public QObject {
 public:
  explicit SizesFromWindowSystem(QWidget& window) { window.installEventFilter(this); }
  bool contains(QSize size) const { return sizes_.contains(size); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize && event->spontaneous()) {
      sizes_ << static_cast<QResizeEvent*>(event)->size();
    }
    return false;
  }

 private:
  QList<QSize> sizes_;
};

bool near(QColor seen, QColor want) {
  return std::abs(seen.red() - want.red()) < 40 && std::abs(seen.green() - want.green()) < 40 &&
         std::abs(seen.blue() - want.blue()) < 40;
}

// The window tests that read the picture off the screen, run on both ways
// of drawing it: through OpenGL, and in memory (where OpenGL is software).
class EitherOutputTest : public PlayerWindowTest,
                         public ::testing::WithParamInterface<display::VideoOutput> {
 protected:
  void SetUp() override {
    PlayerWindowTest::SetUp();
    platform::Preferences::standard().setValue(
        "SoftwareVideoOutput", GetParam() == display::VideoOutput::Software ? 1 : 2);
  }
  void play(const QString& clip) {
    PlayerWindowTest::play(clip);
    ASSERT_EQ(window_.rootView()->videoView()->drawsInSoftware(),
              GetParam() == display::VideoOutput::Software);
  }
};

INSTANTIATE_TEST_SUITE_P(Outputs, EitherOutputTest,
                         ::testing::Values(display::VideoOutput::OpenGL,
                                           display::VideoOutput::Software),
                         [](const ::testing::TestParamInfo<display::VideoOutput>& info) {
                           return info.param == display::VideoOutput::OpenGL ? "OpenGL"
                                                                             : "Software";
                         });

TEST_P(EitherOutputTest, TheVideoShowsUprightInItsOwnShapeAndNothingOutsideIt) {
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

TEST_P(EitherOutputTest, FillScreenCropsAndFlipAndMirrorTurnThePicture) {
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

TEST_P(EitherOutputTest, APictureTheFileMarksAsTurnedStandsUpright) {
  // The quadrants, marked as turned a quarter: shown turned a quarter
  // anticlockwise, blue top left, and standing tall.
  const QString turned = testsupport::makeFixture(
      "quadrants-turned.mp4",
      {"-i", testsupport::quadrantClip(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
  play(turned);
  display::VideoView* view = window_.rootView()->videoView();
  ASSERT_TRUE(processEventsUntil([&] { return view->height() > view->width(); }))
      << view->width() << "x" << view->height();
  const QRect picture = view->geometry();
  const QPoint quarter(picture.width() / 4, picture.height() / 4);
  struct Probe {
    const char* where;
    QPoint at;
    QColor want;
  };
  const Probe probes[] = {
      {"top left", picture.topLeft() + quarter, Qt::blue},
      {"top right", picture.topRight() + QPoint(-quarter.x(), quarter.y()), Qt::white},
      {"bottom left", picture.bottomLeft() + QPoint(quarter.x(), -quarter.y()), Qt::red},
      {"bottom right", picture.bottomRight() - quarter, Qt::green},
  };
  const QImage shot = screenshotShowing([&](const QImage& image) {
    return std::all_of(std::begin(probes), std::end(probes),
                       [&](const Probe& p) { return near(image.pixelColor(p.at), p.want); });
  });
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.where);
    EXPECT_TRUE(near(shot.pixelColor(p.at), p.want)) << shot.pixelColor(p.at).name().toStdString();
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

      // The window system answering late with the window's old frame (as
      // the window manager does when it leaves its own full screen after
      // this one was asked for): the screen is covered again.
      SizesFromWindowSystem sizes(window_);
      testsupport::resizeThroughServer(window_, before.size());
      ASSERT_TRUE(processEventsUntil([&] { return sizes.contains(before.size()); }));
      EXPECT_TRUE(processEventsUntil([&] { return window_.geometry() == screens[i]->geometry(); }))
          << window_.width() << "x" << window_.height();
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
  // Through OpenGL frames are rendered at the picture's own size; in memory
  // at the view's, which follows the picture's shape.
  auto renderedSize = [&](QSize picture) {
    return !view->drawsInSoftware() ? picture : view->size() * view->devicePixelRatio();
  };
  ASSERT_TRUE(processEventsUntil(
      [&] { return view->currentFrame().size() == renderedSize(QSize(640, 360)); }));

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
    return frame.size() == renderedSize(QSize(320, 240));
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
  // A drag of its edge keeps that shape.
  EXPECT_EQ(window_.rootView()->contentAspectRatio(), QSizeF(480, 360));
  testsupport::resizeThroughServer(window_, QSize(800, 450));
  EXPECT_TRUE(processEventsUntil([&] { return window_.size() == QSize(600, 450); }))
      << window_.width() << "x" << window_.height();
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

// The window's shape, width over height.
double shapeOf(const QWidget& window) {
  return static_cast<double>(window.width()) / window.height();
}

TEST_F(PlayerWindowTest, AChosenRatioShapesTheWindowAndTheLockDecidesWhatAUserResizeKeeps) {
  display::RootLayerView* root = window_.rootView();
  root->setAspectRatio(2.0);  // nothing shown: nothing happens
  EXPECT_LE(root->aspectRatio(), 0);
  play(testsupport::quadrantClip());
  ASSERT_EQ(window_.size(), QSize(480, 360));
  struct Row {
    const char* name;
    std::function<void()> change;
    double ratio;      // the picture's ratio in force after the change
    QSize userResize;  // then the user drags the window to this size
    QSize settled;     // and the window settles at this one
  } rows[] = {
      // 2:1 at the diagonal of 480x360 (600): about 537x268. Locked, a
      // wider drag is fitted inside at 2:1, the top-left corner kept.
      {"2:1 chosen, locked", [&] { root->setAspectRatio(2.0); }, 2.0, {800, 300}, {600, 300}},
      // Unlocked the window takes any shape and the picture takes it.
      {"unlocked", [&] { root->setLockAspectRatio(false); }, 2.0, {700, 500}, {700, 500}},
      // Locked again: the shape the user gave is the one kept.
      {"locked again", [&] { root->setLockAspectRatio(true); }, 1.4, {900, 500}, {700, 500}},
      // Reset: the video's own 4:3, fitted inside the drag and raised to the
      // smallest window.
      {"reset", [&] { root->resetAspectRatio(); }, 4.0 / 3.0, {800, 300}, {480, 360}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    EXPECT_NEAR(root->aspectRatio(), row.ratio, 0.01);
    EXPECT_TRUE(processEventsUntil([&] { return std::abs(shapeOf(window_) - row.ratio) < 0.02; }))
        << window_.width() << "x" << window_.height();
    const QPoint topLeft = window_.pos();
    // The drag reaches the program first (a settled size may be the one the
    // window had before it).
    SizesFromWindowSystem sizes(window_);
    testsupport::resizeThroughServer(window_, row.userResize);
    ASSERT_TRUE(processEventsUntil([&] { return sizes.contains(row.userResize); }));
    EXPECT_TRUE(processEventsUntil([&] { return window_.size() == row.settled; }))
        << window_.width() << "x" << window_.height();
    // Settled, not still moving.
    EXPECT_FALSE(processEventsUntil([&] { return window_.size() != row.settled; },
                                    std::chrono::milliseconds(300)));
    EXPECT_EQ(window_.pos(), topLeft);
    // The picture has the window's shape: no black bands at its sides.
    const QImage shot = screenshotShowing([&](const QImage& image) {
      return image.size() == row.settled && near(image.pixelColor(8, 8), Qt::red) &&
             near(image.pixelColor(image.width() - 8, image.height() - 8), Qt::white);
    });
    EXPECT_TRUE(near(shot.pixelColor(8, 8), Qt::red)) << shot.pixelColor(8, 8).name().toStdString();
    EXPECT_TRUE(near(shot.pixelColor(shot.width() - 8, shot.height() - 8), Qt::white));
  }
  EXPECT_EQ(root->frameAspectRatio(), -1);
}

TEST_F(PlayerWindowTest, AChosenRatioCountsTheLetterboxBandsAndReachesTheWindowFromThePlayer) {
  platform::Preferences& prefs = platform::Preferences::standard();
  prefs.setValue("LetterBoxMode", 3);  // bands above and below
  prefs.setValue("LetterBoxHeight", 0.1);
  display::RootLayerView* root = window_.rootView();
  play(testsupport::quadrantClip());
  root->setAspectRatio(16.0 / 9.0);
  // The picture with its bands is 16:9; the video without them 16:9 / 1.2.
  EXPECT_NEAR(root->frameAspectRatio(), 16.0 / 9.0, 1e-9);
  EXPECT_NEAR(root->aspectRatio(), 16.0 / 9.0 / 1.2, 1e-9);
  EXPECT_TRUE(processEventsUntil([&] {
    return std::abs(shapeOf(window_) - 16.0 / 9.0 / 1.2) < 0.02;
  })) << window_.width()
      << "x" << window_.height();
  // The player clears a forced ratio between two files of a list.
  root->setExternalAspectRatio(-1);
  EXPECT_EQ(root->frameAspectRatio(), -1);
  EXPECT_NEAR(root->aspectRatio(), 4.0 / 3.0, 1e-6);
}

// The centre of the screen the window covers in full screen.
struct Probe {
  const char* where;
  QPoint at;
  QColor want;
};

// Hidden, the window is drawn no more, yet the playback goes on (in memory,
// the frames are taken undrawn); shown again, it draws the frames again.
TEST_P(EitherOutputTest, APlaybackGoesOnWhileTheWindowIsHiddenAndIsDrawnWhenShown) {
  play(testsupport::quadrantClip());
  display::VideoView* view = window_.rootView()->videoView();
  auto timePos = [&] {
    double seconds = -1;
    engine::getDouble(core_.handle(), "time-pos", &seconds);
    return seconds;
  };
  window_.hide();
  const double hiddenAt = timePos();
  const std::uint64_t framesBefore = view->framesRendered();
  ASSERT_TRUE(processEventsUntil([&] { return timePos() > hiddenAt + 1.5; }));
  if (GetParam() == display::VideoOutput::Software) {
    EXPECT_LE(view->framesRendered(), framesBefore + 1) << "drawn while hidden";
  }
  const std::uint64_t framesHidden = view->framesRendered();
  window_.show();
  EXPECT_TRUE(processEventsUntil([&] { return view->framesRendered() > framesHidden + 10; }));
  const QImage shot =
      screenshotShowing([&](const QImage& image) { return near(image.pixelColor(8, 8), Qt::red); });
  EXPECT_TRUE(near(shot.pixelColor(8, 8), Qt::red)) << shot.pixelColor(8, 8).name().toStdString();
}

TEST_P(EitherOutputTest, ZoomAndPanInFullScreenMoveThePicture) {
  platform::Preferences::standard().setValue("OldFullScreenMethod2", true);
  display::RootLayerView* root = window_.rootView();
  play(testsupport::quadrantClip());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(screen.size(), QSize(1920, 1080));
  ASSERT_TRUE(root->toggleFullScreen());
  ASSERT_TRUE(processEventsUntil([&] { return window_.geometry() == screen; }));
  // 4:3 on 1920x1080: 1440x1080 from x 240, centre (960, 540).
  struct Row {
    const char* name;
    std::function<void()> change;
    std::vector<Probe> probes;
  } rows[] = {
      {"fitted",
       [] {},
       {{"left band", {100, 540}, Qt::black},
        {"top left", {600, 300}, Qt::red},
        {"top right", {1320, 300}, Qt::blue},
        {"bottom left", {600, 800}, Qt::green},
        {"bottom right", {1320, 800}, Qt::white}}},
      // Twice the video's 320x240: 640x480 in the middle, x 640..1280.
      {"zoomed to double size",
       [&] { root->zoomToSize(2); },
       {{"left of it", {560, 540}, Qt::black},
        {"above it", {960, 250}, Qt::black},
        {"top left", {760, 400}, Qt::red},
        {"top right", {1160, 400}, Qt::blue},
        {"bottom left", {760, 680}, Qt::green},
        {"bottom right", {1160, 680}, Qt::white}}},
      // Back to the screen's height, then a step of 0.5 cut to 0.2: 1.2 times
      // 1440x1080 is 1728x1296 from x 96.
      {"scaled by 1.2",
       [&] {
         root->resetFrameScaleRatio();
         root->changeFrameScaleRatioBy({0.5, 0.5});
       },
       {{"left edge", {60, 540}, Qt::black},
        {"over the old band", {150, 300}, Qt::red},
        {"top right", {1770, 300}, Qt::blue}}},
      // A pan of a quarter of the picture's width: its centre at x 1392.
      {"panned right",
       [&] {
         root->panFrameBy({432, 0});
       },
       {{"left of it", {400, 300}, Qt::black},
        {"top left", {1300, 300}, Qt::red},
        {"top right", {1480, 300}, Qt::blue}}},
      {"centred again",
       [&] { root->moveFrameToCenter(); },
       {{"top left", {900, 300}, Qt::red}, {"top right", {1020, 300}, Qt::blue}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    auto shows = [&](const QImage& image) {
      return image.size() == screen.size() &&
             std::all_of(row.probes.begin(), row.probes.end(),
                         [&](const Probe& p) { return near(image.pixelColor(p.at), p.want); });
    };
    const QImage shot = screenshotShowing(shows);
    ASSERT_EQ(shot.size(), screen.size());
    for (const Probe& p : row.probes) {
      SCOPED_TRACE(p.where);
      EXPECT_TRUE(near(shot.pixelColor(p.at), p.want))
          << shot.pixelColor(p.at).name().toStdString();
    }
  }
  EXPECT_EQ(root->dispLayer().scaleRatio(), QSizeF(1.2, 1.2));
  // Back in the window the picture fits it again, whatever the scale.
  ASSERT_TRUE(root->toggleFullScreen());
  EXPECT_TRUE(processEventsUntil([&] {
    return window_.size() == QSize(480, 360) && root->videoView()->geometry() == window_.rect();
  })) << root->videoView()->width()
      << "x" << root->videoView()->height();
}

TEST_F(PlayerWindowTest, FillScreenWithTheEnginesOwnOutputCropsThePicture) {
  // The engine draws into the host view itself.
  engine::ForceUseCompatibleRenderer(true);
  struct Restore {
    ~Restore() { engine::ForceUseCompatibleRenderer(false); }
  } restore;
  display::RootLayerView* root = window_.rootView();
  core_.playMedia(testsupport::quadrantClip());
  ASSERT_TRUE(processEventsUntil([&] { return log_.count("started") > 0; }));
  core_.performStart();
  ASSERT_TRUE(processEventsUntil([&] { return root->displaying(); }));
  EXPECT_EQ(root->videoView(), nullptr);
  window_.resize(800, 360);
  ASSERT_TRUE(processEventsUntil([&] { return root->getDispView()->size() == QSize(800, 360); }));
  struct Row {
    const char* name;
    bool fill;
    QRect hostView;
  } rows[] = {
      {"fitted: bands at the sides", false, {0, 0, 800, 360}},
      // 4:3 covering 800x360: 800x600, centred, cropped above and below.
      {"fill-screen covers the bands", true, {0, -120, 800, 600}},
      {"fitted again", false, {0, 0, 800, 360}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (root->fillScreen() != row.fill) {
      EXPECT_EQ(root->toggleFillScreen(), row.fill);
    }
    EXPECT_EQ(root->getDispView()->geometry(), row.hostView);
    const int left = row.fill ? 80 : 220, right = row.fill ? 720 : 580;
    auto shows = [&](const QImage& image) {
      return near(image.pixelColor(left, 90), Qt::red) &&
             near(image.pixelColor(right, 90), Qt::blue) &&
             near(image.pixelColor(left, 270), Qt::green) &&
             near(image.pixelColor(right, 270), Qt::white) &&
             near(image.pixelColor(80, 180), Qt::black) == !row.fill;
    };
    const QImage shot = screenshotShowing(shows);
    EXPECT_TRUE(shows(shot)) << shot.pixelColor(left, 90).name().toStdString() << " "
                             << shot.pixelColor(80, 180).name().toStdString() << ", state "
                             << core_.state() << " at " << core_.getCurrentTime() << " s";
  }
}

// Alerts as the user would see them.
class RecordedAlerts : public platform::AlertPresenter {
 public:
  RecordedAlerts() { platform::setAlertPresenter(this); }
  ~RecordedAlerts() override { platform::setAlertPresenter(nullptr); }
  void showAlertPanelModal(const QString& text) override { texts << text; }
  QStringList texts;
};

TEST_F(PlayerWindowTest, APictureTheGlCannotHoldStopsThePlaybackWithAnAlert) {
  // A picture wider than the largest texture the GL makes: its frames cannot
  // be drawn into, and a black window would say nothing. (Drawn in memory,
  // the picture is rendered at the window's size and plays.)
  platform::Preferences::standard().setValue("SoftwareVideoOutput", 2);
  int largest = 0;
  {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    context.functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    context.doneCurrent();
  }
  ASSERT_GT(largest, 0);
  const int width = largest + 64;
  const QString wide = testsupport::makeFixture(
      QString("wide_%1.nut").arg(width),
      {"-f", "lavfi", "-i", QString("color=c=red:size=%1x16:rate=5").arg(width), "-t", "0.6",
       "-c:v", "rawvideo", "-pix_fmt", "yuv420p"});
  RecordedAlerts alerts;
  core_.playMedia(wide);
  ASSERT_TRUE(
      processEventsUntil([&] { return !alerts.texts.isEmpty(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(alerts.texts.first().contains("Frame buffer check failed"))
      << alerts.texts.first().toStdString();
  EXPECT_TRUE(processEventsUntil([&] { return core_.state() == engine::kStateStopped; }));
  EXPECT_FALSE(window_.rootView()->displaying());
}

TEST_F(PlayerWindowTest, AScreenThatGoesAwayTakesNeitherTheFullScreenNorTheWindowWithIt) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2) << "the test server has two monitors";
  const QRect second = screens[1]->geometry();
  // Whatever happens, the server gets its second monitor back for the
  // tests that follow.
  auto monitors = [](const QStringList& arguments) {
    QProcess xrandr;
    xrandr.start("xrandr", arguments);
    return xrandr.waitForFinished(10000) && xrandr.exitCode() == 0;
  };
  struct Restore {
    std::function<bool(const QStringList&)> run;
    QString geometry;
    ~Restore() {
      if (QGuiApplication::screens().size() < 2)
        run({"--setmonitor", "secondary", geometry, "none"});
    }
  } restore{monitors, QString("%1/338x%2/271+%3+%4")
                          .arg(second.width())
                          .arg(second.height())
                          .arg(second.x())
                          .arg(second.y())};
  display::RootLayerView* root = window_.rootView();
  struct Row {
    const char* name;
    bool fullScreen;
  } rows[] = {{"over the second screen in full screen", true},
              {"windowed on the second screen", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (QGuiApplication::screens().size() < 2) {
      ASSERT_TRUE(monitors({"--setmonitor", "secondary", restore.geometry, "none"}));
      ASSERT_TRUE(processEventsUntil([] { return QGuiApplication::screens().size() == 2; }));
    }
    EXPECT_FALSE(root->canMoveAcrossMenuBar());  // side by side
    platform::Preferences& prefs = platform::Preferences::standard();
    prefs.setValue("OldFullScreenMethod2", true);
    prefs.setValue("AlwaysUseSecondaryScreen", true);
    window_.move(second.topLeft() + QPoint(100, 100));
    play(testsupport::quadrantClip());
    const QRect before = window_.geometry();
    ASSERT_TRUE(second.contains(before)) << before.x() << "," << before.y();
    if (row.fullScreen) {
      ASSERT_TRUE(root->toggleFullScreen());
      ASSERT_TRUE(processEventsUntil([&] { return window_.geometry() == second; }));
    }
    ASSERT_TRUE(monitors({"--delmonitor", "secondary"}));
    ASSERT_TRUE(processEventsUntil([] { return QGuiApplication::screens().size() == 1; }))
        << "the server did not take the monitor away";
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(processEventsUntil([&] {
      return root->fullScreenStatus() == 0 && visible.contains(window_.geometry());
    })) << root->fullScreenStatus()
        << " " << window_.geometry().x() << "," << window_.geometry().y();
    EXPECT_EQ(window_.size(), before.size());
    const int stopped = log_.count("stopped");
    core_.performStop();
    ASSERT_TRUE(processEventsUntil([&] { return log_.count("stopped") > stopped; }));
    root->playBackStopped();
    root->setPlaybackFinalized();
  }
}

TEST_F(PlayerWindowTest, AnAssistiveProgramReadsAndSetsTheFrameThroughTheSameFitting) {
  display::RootLayerView* root = window_.rootView();
  play(testsupport::quadrantClip());
  EXPECT_EQ(window_.property("AXZelWindowFrame").toRect(), window_.geometry());
  struct Row {
    const char* name;
    std::function<void()> set;
    QRect frame;
  } rows[] = {
      // 800x400 asked for: 4:3 fitted inside, centred on it.
      {"frame",
       [&] { window_.setProperty("AXZelWindowFrame", QRect(100, 100, 800, 400)); },
       {233, 100, 533, 400}},
      {"position",
       [&] {
         window_.setAccessiblePosition({300, 200});
       },
       {300, 200, 533, 400}},
      // 1000x1000 about the centre (567, 400): 1000x750 fitted inside.
      {"size",
       [&] {
         window_.setAccessibleSize({1000, 1000});
       },
       {67, 25, 1000, 750}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.set();
    EXPECT_TRUE(processEventsUntil([&] {
      return (window_.geometry().topLeft() - row.frame.topLeft()).manhattanLength() <= 2 &&
             std::abs(window_.width() - row.frame.width()) <= 1 &&
             window_.height() == row.frame.height();
    })) << window_.geometry().x()
        << "," << window_.geometry().y() << " " << window_.width() << "x" << window_.height();
    EXPECT_EQ(window_.property("AXZelWindowFrame").toRect(), window_.geometry());
  }
  // Not in full screen.
  platform::Preferences::standard().setValue("OldFullScreenMethod2", true);
  ASSERT_TRUE(root->toggleFullScreen());
  ASSERT_TRUE(
      processEventsUntil([&] { return window_.geometry() == window_.screen()->geometry(); }));
  window_.setProperty("AXZelWindowFrame", QRect(100, 100, 800, 400));
  EXPECT_FALSE(
      processEventsUntil([&] { return window_.geometry() != window_.screen()->geometry(); },
                         std::chrono::milliseconds(300)));
}

TEST(PlayerWindow, OpensCentredOnTheMainScreen) {
  display::PlayerWindow window;
  const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window.geometry().center() - visible.center()).manhattanLength(), 2);
}

// A pointer event at a point of the screen, as the window system delivers it
// to the window's content.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QPointF local = widget->mapFromGlobal(QPointF(global));
  QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton, buttons, modifiers);
  QCoreApplication::sendEvent(widget, &event);
}

TEST_F(PlayerWindowTest, ThePointerMovesResizesAndZoomsThroughTheSameGeometry) {
  platform::Preferences::standard().setValue("OldFullScreenMethod2", true);
  display::RootLayerView* root = window_.rootView();
  play(testsupport::quadrantClip());
  const QRect frame = window_.geometry();

  // A drag from the bottom-right corner: the corner follows the pointer, the
  // window keeps the picture's 4:3 inside the 800x500 asked for.
  const QPoint corner = frame.bottomRight() - QPoint(4, 4);
  sendMouse(root, QEvent::MouseButtonPress, corner, Qt::LeftButton);
  sendMouse(root, QEvent::MouseMove, frame.topLeft() + QPoint(800, 500), Qt::LeftButton);
  sendMouse(root, QEvent::MouseButtonRelease, frame.topLeft() + QPoint(800, 500), Qt::NoButton);
  EXPECT_TRUE(processEventsUntil([&] {
    return std::abs(window_.width() - 667) <= 1 && window_.height() == 500 &&
           window_.pos() == frame.topLeft();
  })) << window_.width()
      << "x" << window_.height();

  // A drag from the middle moves it.
  const QPoint middle = window_.geometry().center();
  sendMouse(root, QEvent::MouseButtonPress, middle, Qt::LeftButton);
  sendMouse(root, QEvent::MouseMove, middle + QPoint(-50, 30), Qt::LeftButton);
  sendMouse(root, QEvent::MouseButtonRelease, middle + QPoint(-50, 30), Qt::NoButton);
  EXPECT_TRUE(processEventsUntil([&] {
    return window_.pos() == frame.topLeft() + QPoint(-50, 30);
  })) << window_.pos().x()
      << "," << window_.pos().y();

  // A double click: full screen.
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(100, 100),
                          root->mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
  QCoreApplication::sendEvent(root, &doubleClick);
  EXPECT_EQ(root->fullScreenStatus(), 2);
  ASSERT_TRUE(
      processEventsUntil([&] { return window_.geometry() == window_.screen()->geometry(); }));

  // Alt and a notch of the wheel (15 degrees): the picture 0.15 larger.
  QWheelEvent wheel(QPointF(500, 500), root->mapToGlobal(QPointF(500, 500)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::AltModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(root, &wheel);
  EXPECT_NEAR(root->dispLayer().scaleRatio().width(), 1.15, 1e-9);

  // Alt and a drag: the picture moves with the pointer; with Shift as well,
  // only along the axis the move clearly follows.
  const QSizeF bounds = root->dispLayer().bounds();
  ASSERT_GT(bounds.width(), 0);
  const QPoint start = window_.geometry().center();
  sendMouse(root, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::AltModifier);
  sendMouse(root, QEvent::MouseMove, start + QPoint(100, 50), Qt::LeftButton, Qt::AltModifier);
  sendMouse(root, QEvent::MouseMove, start + QPoint(200, 51), Qt::LeftButton,
            Qt::AltModifier | Qt::ShiftModifier);
  sendMouse(root, QEvent::MouseButtonRelease, start + QPoint(200, 51), Qt::NoButton);
  EXPECT_NEAR(root->dispLayer().positionOffsetRatio().x(), 200 / bounds.width(), 1e-9);
  EXPECT_NEAR(root->dispLayer().positionOffsetRatio().y(), 50 / bounds.height(), 1e-9);
  // The picture itself moved: its centre 200 to the right of the screen's.
  EXPECT_NEAR(QRectF(root->videoView()->geometry()).center().x(), window_.width() / 2.0 + 200, 1);

  // Escape leaves full screen.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(root, &escape);
  EXPECT_EQ(root->fullScreenStatus(), 0);
}

}  // namespace
