// The on-screen controller in the player window on the real X server and the
// real engine: its buttons and sliders command the player and say so on the
// OSD line, it hides when the pointer rests away from it, and it is usable by
// assistive programs without taking the keys from the video.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <functional>

#include "controls/control_ui_view.h"
#include "controls/controller_panel.h"
#include "controls/time_formatter.h"
#include "controls/window_chrome.h"
#include "display/player_window.h"
#include "player/player_session.h"
#include "support/window_manager.h"
#include "thumbnails/hint_view_controller.h"

namespace {

using testsupport::processEventsUntil;

class ControllerTest : public playertest::PlayerSession {
 protected:
  void SetUp() override {
    PlayerSession::SetUp();
    // A short hide delay keeps the auto-hide cases quick: a tick every 0.6 s.
    prefs_->setValue("CtrlUIAutoHideTime", 0.2);
  }
  void TearDown() override {
    if (controlUI_) {
      controlUI_->detach();
      player().setControlUI(nullptr);
    }
    PlayerSession::TearDown();
    controlUI_.reset();
    hooks_.reset();
    window_.reset();
  }

  // The window with its controller, wired to the player as the program does.
  void openWindow() {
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
  }

  // Opens `path` in the window and waits until its picture plays.
  void play(const QString& path) {
    if (!window_) openWindow();
    openAndStart(path);
    ASSERT_TRUE(processEventsUntil([&] {
      return player().playerState() == engine::kStatePlaying && window_->isVisible() &&
             player().mediaInfo().length() > 0;
    }));
  }

  controls::ControllerPanel& panel() { return *controlUI_->panel(); }
  QString osd() { return controlUI_->osdText()->text(); }

  // Clicks `widget` at the fraction `x` of its width (its middle height).
  void clickAt(QWidget* widget, double x = 0.5) {
    controlUI_->showUp();
    QTest::mouseClick(widget, Qt::LeftButton, {},
                      QPoint(static_cast<int>(widget->width() * x), widget->height() / 2));
  }

  // The value a click at the fraction `x` of the slider's width stands for.
  static double valueAt(controls::HudSlider* slider, double x) {
    return slider->valueAt(static_cast<int>(slider->width() * x));
  }

  // Puts the real pointer over the time slider's track at the fraction `x`.
  void hoverSlider(double x) {
    controlUI_->showUp();
    controls::HudSlider* slider = panel().timeSlider;
    const QPoint global = slider->mapToGlobal(
        QPoint(7 + static_cast<int>((slider->width() - 14) * x), slider->height() / 2));
    QCursor::setPos(window_->screen(), global);
    processEventsUntil([&] { return QCursor::pos() == global; });
  }
  thumbnails::HintViewController& hint() { return *controlUI_->hintViewController(); }
  bool pictureShown() { return hint().hintView()->isVisible() && hint().hasHintTime(); }

  std::unique_ptr<display::PlayerWindow> window_;
  std::unique_ptr<display::WindowApplicationHooks> hooks_;
  std::unique_ptr<controls::ControlUIView> controlUI_;
};

TEST_F(ControllerTest, EachControlCommandsThePlayerAndSaysSoOnTheOsd) {
  play(testsupport::longClip());
  const engine::PlayingInfo& info = player().mediaInfo().playingInfo();
  struct Row {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;  // the engine's state as the model reports it
    std::function<QString()> osd;
  };
  const Row rows[] = {
      {"play button pauses", [&] { clickAt(panel().playButton); },
       [&] { return player().playerState() == engine::kStatePaused; },
       [] { return QStringLiteral("Paused"); }},
      {"play button resumes and shows the time", [&] { clickAt(panel().playButton); },
       [&] { return player().playerState() == engine::kStatePlaying; },
       [&] {
         return controls::TimeFormatter::stringForIntegerValue(
                    static_cast<std::int64_t>(panel().timeSlider->doubleValue())) +
                " / 00:01:00";
       }},
      {"volume button mutes", [&] { clickAt(panel().volumeButton); },
       [&] { return info.mute() && !panel().volumeSlider->isEnabled(); },
       [] { return QStringLiteral("Mute ON"); }},
      {"volume button unmutes", [&] { clickAt(panel().volumeButton); },
       [&] { return !info.mute() && panel().volumeSlider->isEnabled(); },
       [] { return QStringLiteral("Mute OFF"); }},
      {"volume slider sets the volume", [&] { clickAt(panel().volumeSlider, 0.25); },
       [&] {
         return std::abs(info.volume() - valueAt(panel().volumeSlider, 0.25)) < 0.5 &&
                panel().volumeButton->level() == 1;
       },
       [&] { return QString::asprintf("Volume: %.1f", static_cast<double>(info.volume())); }},
      {"time slider seeks", [&] { clickAt(panel().timeSlider, 0.75); },
       [&] { return std::abs(info.currentTime() - valueAt(panel().timeSlider, 0.75)) < 2; },
       [&] {
         return controls::TimeFormatter::stringForIntegerValue(
                    static_cast<std::int64_t>(player().mediaInfo().playingInfo().currentTime())) +
                " / 00:01:00";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    EXPECT_TRUE(processEventsUntil(row.done));
    // The running time may tick on between the command and the check.
    EXPECT_TRUE(processEventsUntil([&] { return osd() == row.osd(); }))
        << osd().toStdString() << " / want " << row.osd().toStdString();
  }
  EXPECT_EQ(prefs_->doubleForKey("volume"), static_cast<double>(info.volume()));
}

TEST_F(ControllerTest, TheAuxiliaryFieldsSetSpeedAndDelays) {
  prefs_->setValue("CtrlUIAutoHideTime", 100.0);  // stays up while typing
  play(testsupport::longClip());
  clickAt(panel().auxiliaryButton);
  ASSERT_TRUE(processEventsUntil([&] { return panel().speedField->isVisible(); }));
  const engine::PlayingInfo& info = player().mediaInfo().playingInfo();
  struct Row {
    const char* name;
    controls::ArrowTextField* field;
    const char* typed;  // then Return; empty: the Up arrow
    std::function<double()> value;
    double want;
    const char* osd;
  };
  const Row rows[] = {
      {"speed typed", panel().speedField, "1.5", [&] { return info.speed(); }, 1.5, "Speed: 1.5X"},
      {"speed stepped up", panel().speedField, "", [&] { return info.speed(); }, 1.6,
       "Speed: 1.6X"},
      {"sub delay typed", panel().subDelayField, "-0.5", [&] { return info.subDelay(); }, -0.5,
       "Sub Delay: -0.5 s"},
      {"audio delay stepped up", panel().audioDelayField, "", [&] { return info.audioDelay(); },
       0.1, "Audio Delay: 0.1 s"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTest::mouseClick(row.field, Qt::LeftButton);
    if (*row.typed) {
      row.field->selectAll();
      QTest::keyClicks(row.field, row.typed);
      QTest::keyClick(row.field, Qt::Key_Return);
    } else {
      QTest::keyClick(row.field, Qt::Key_Up);
    }
    EXPECT_TRUE(processEventsUntil([&] { return std::abs(row.value() - row.want) < 0.001; }))
        << row.value();
    EXPECT_TRUE(processEventsUntil([&] { return osd() == row.osd; })) << osd().toStdString();
  }
  // The field shows what the engine took.
  EXPECT_EQ(panel().speedField->text(), "1.6");
}

TEST_F(ControllerTest, TheABLoopPlaysBetweenItsPointsUntilCancelled) {
  play(testsupport::longClip());
  ASSERT_TRUE(
      processEventsUntil([&] { return player().mediaInfo().playingInfo().currentTime() >= 1.2; }));
  controlUI_->setABLoopStart();
  const std::int64_t a = controlUI_->abLoopStartMs();
  EXPECT_EQ(osd(), "A-B Loop: " + controls::TimeFormatter::stringForIntegerValue(a / 1000) + " ~ ");
  ASSERT_TRUE(processEventsUntil(
      [&] { return player().mediaInfo().playingInfo().currentTime() * 1000 >= a + 1500; }));
  controlUI_->setABLoopReturn();
  const std::int64_t b = controlUI_->abLoopReturnMs();
  EXPECT_GT(b, a);
  EXPECT_EQ(osd(), "A-B Loop: " + controls::TimeFormatter::stringForIntegerValue(a / 1000) + " ~ " +
                       controls::TimeFormatter::stringForIntegerValue(b / 1000));
  // The loop's ends are marked on the time slider.
  controls::HudSlider* slider = panel().timeSlider;
  EXPECT_DOUBLE_EQ(slider->markedFrom(), a / 1000.0);
  EXPECT_DOUBLE_EQ(slider->markedTo(), b / 1000.0);
  // Playback jumps back to A.
  EXPECT_TRUE(processEventsUntil(
      [&] { return player().mediaInfo().playingInfo().currentTime() * 1000 < a + 400; },
      std::chrono::seconds(10)));

  controlUI_->stopABLoop();
  EXPECT_EQ(osd(), "A-B Loop: Cancelled");
  EXPECT_TRUE(std::isnan(slider->markedFrom()) && std::isnan(slider->markedTo()));
  EXPECT_EQ(controlUI_->abLoopStartMs(), controls::ControlUIView::kNoPoint);
  // Past B now.
  EXPECT_TRUE(processEventsUntil(
      [&] { return player().mediaInfo().playingInfo().currentTime() * 1000 > b + 1000; },
      std::chrono::seconds(10)));
}

TEST_F(ControllerTest, TheTimeTextOnScreenFollowsThePlayback) {
  prefs_->setValue("CtrlUIAutoHideTime", 100.0);   // stays up
  prefs_->setValue("CtrlUIBackGroundAlpha", 1.0);  // opaque: no video through it
  play(testsupport::longClip());
  QLabel* elapsed = panel().elapsedText;
  // The label as the X server shows it, over the video.
  auto onScreen = [&] {
    const QRect r(elapsed->mapToGlobal(QPoint(0, 0)), elapsed->size());
    return window_->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
  };
  ASSERT_TRUE(processEventsUntil([&] { return !elapsed->text().isEmpty(); }));
  const QString first = elapsed->text();
  ASSERT_TRUE(processEventsUntil([&] { return elapsed->text() != first; }));
  const QImage before = onScreen();
  const QString second = elapsed->text();
  ASSERT_TRUE(processEventsUntil([&] { return elapsed->text() != second; }));
  // The picture changes with the text.
  EXPECT_TRUE(processEventsUntil([&] { return onScreen() != before; }));
}

TEST_F(ControllerTest, FullScreenButtonTogglesTheWindowsFullScreen) {
  play(testsupport::longClip());
  ASSERT_TRUE(panel().fullScreenButton->isVisible());
  clickAt(panel().fullScreenButton);
  EXPECT_TRUE(processEventsUntil([&] { return window_->rootView()->fullScreenStatus() != 0; }));
  EXPECT_TRUE(panel().fullScreenButton->isChecked());
  clickAt(panel().fullScreenButton);
  EXPECT_TRUE(processEventsUntil([&] { return window_->rootView()->fullScreenStatus() == 0; }));
  EXPECT_FALSE(panel().fullScreenButton->isChecked());
}

// In full screen the fill-screen button shows which way filling would
// stretch the picture: sideways for a picture narrower than the screen, up
// and down for a wider one; and whether filling is on.
TEST_F(ControllerTest, InFullScreenTheFillScreenButtonShowsWhichWayThePictureWouldStretch) {
  testsupport::WindowManager windowManager;  // it gives the window the screen
  const QString wide = testsupport::makeFixture(
      "wide-8x3.mkv", {"-f", "lavfi", "-i", "testsrc2=size=320x120:rate=10", "-t", "30", "-c:v",
                       "libx264", "-preset", "ultrafast", "-g", "10", "-pix_fmt", "yuv420p"});
  struct Case {
    QString clip;
    bool upAndDown;
  };
  for (const Case& c : {Case{testsupport::longClip(), false}, Case{wide, true}}) {
    SCOPED_TRACE(c.clip.toStdString());
    play(c.clip);
    display::RootLayerView* root = window_->rootView();
    controls::HudButton* button = panel().fillScreenButton;
    clickAt(panel().fullScreenButton);
    ASSERT_TRUE(processEventsUntil([&] {
      return root->fullScreenStatus() != 0 && root->size() == window_->screen()->size();
    }));
    EXPECT_TRUE(processEventsUntil([&] { return button->turned() == c.upAndDown; }));
    EXPECT_EQ(root->fillScreenButtonMode(), c.upAndDown ? "UB" : "LR");
    EXPECT_FALSE(button->isChecked());
    clickAt(button);
    EXPECT_TRUE(root->fillScreen());
    EXPECT_TRUE(button->isChecked());
    clickAt(button);
    EXPECT_FALSE(root->fillScreen());
    clickAt(panel().fullScreenButton);
    ASSERT_TRUE(processEventsUntil([&] { return root->fullScreenStatus() == 0; }));
  }
}

TEST_F(ControllerTest, EnteringFullScreenResumesAPausedPlaybackWhenAskedTo) {
  testsupport::WindowManager windowManager;
  play(testsupport::longClip());
  display::RootLayerView* root = window_->rootView();
  struct Row {
    bool playWhenEntering;
    std::int32_t stateInFullScreen;
  };
  for (const Row& row : {Row{false, engine::kStatePaused}, Row{true, engine::kStatePlaying}}) {
    SCOPED_TRACE(row.playWhenEntering ? "asked to play" : "left alone");
    prefs_->setValue("PlayWhenEnterFullScrn", row.playWhenEntering);
    clickAt(panel().playButton);
    ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStatePaused; }));
    clickAt(panel().fullScreenButton);
    ASSERT_TRUE(processEventsUntil([&] { return root->fullScreenStatus() != 0; }));
    EXPECT_TRUE(
        processEventsUntil([&] { return player().playerState() == row.stateInFullScreen; }));
    // Leaving full screen changes nothing.
    clickAt(panel().fullScreenButton);
    ASSERT_TRUE(processEventsUntil([&] { return root->fullScreenStatus() == 0; }));
    EXPECT_EQ(player().playerState(), row.stateInFullScreen);
    if (player().playerState() == engine::kStatePaused) clickAt(panel().playButton);
    ASSERT_TRUE(
        processEventsUntil([&] { return player().playerState() == engine::kStatePlaying; }));
  }
}

TEST_F(ControllerTest, NextEpisodeButtonOpensTheNextEpisode) {
  const QString folder =
      folderOf(testsupport::episodeClip(), {"Show 01.mkv", "Show 02.mkv", "Show 03.mkv"});
  play(folder + "/Show 02.mkv");
  struct Row {
    const char* name;
    controls::HudButton* button;
    const char* file;
  };
  const Row rows[] = {{"next", panel().nextButton, "Show 03.mkv"},
                      {"previous", panel().previousButton, "Show 02.mkv"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int started = count(player::kPlayStartedNotification);
    clickAt(row.button);
    ASSERT_TRUE(waitFor(player::kPlayStartedNotification, started + 1));
    EXPECT_EQ(player().lastPlayedPath().value_or(QUrl()).fileName(), row.file);
  }
}

TEST_F(ControllerTest, AStreamWithoutLengthDisablesTheTimeSlider) {
  const QString raw =
      testsupport::makeFixture("raw.h264", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                                            "-t", "3", "-c:v", "libx264", "-f", "h264"});
  // After a file with a length, whose slider works.
  play(testsupport::longClip());
  EXPECT_TRUE(processEventsUntil([&] { return panel().timeSlider->isEnabled(); }));

  const int started = count(player::kPlayStartedNotification);
  player().loadFiles(QStringList{raw}, true);
  ASSERT_TRUE(waitFor(player::kPlayStartedNotification, started + 1));
  player().start();
  ASSERT_TRUE(processEventsUntil([&] {
    return player().playerState() == engine::kStatePlaying &&
           player().mediaInfo().playingInfo().currentTime() > 0;
  }));
  EXPECT_FALSE(player().mediaInfo().length() > 0);
  EXPECT_FALSE(panel().timeSlider->isEnabled());
  // A click on it seeks nowhere.
  clickAt(panel().timeSlider, 0.9);
  EXPECT_LT(player().mediaInfo().playingInfo().currentTime(), 2.5);
}

TEST_F(ControllerTest, ItHidesWhenThePointerRestsAwayAndComesBackWhenItMoves) {
  play(testsupport::longClip());
  const double alpha = prefs_->doubleForKey("CtrlUIBackGroundAlpha");
  auto shown = [&] { return panel().isVisible() && panel().alphaValue() > alpha - 0.05; };
  auto hidden = [&] { return !panel().isVisible(); };
  auto moveTo = [&](QPoint global) {
    QCursor::setPos(window_->screen(), global);
    processEventsUntil([&] { return QCursor::pos() == global; });
  };
  const QPoint inPanel = panel().mapToGlobal(panel().rect().center());
  const QPoint onVideo = window_->mapToGlobal(QPoint(window_->width() / 2, 60));
  const QPoint outside = window_->geometry().topLeft() - QPoint(100, 100);

  moveTo(inPanel);
  EXPECT_TRUE(processEventsUntil(shown));
  // Resting on the controller keeps it up for many ticks.
  EXPECT_FALSE(processEventsUntil(hidden, std::chrono::milliseconds(2500)));

  moveTo(onVideo);
  EXPECT_TRUE(processEventsUntil(hidden, std::chrono::seconds(5)));
  moveTo(onVideo + QPoint(30, 10));
  EXPECT_TRUE(processEventsUntil(shown)) << "pointer movement shows it";
  EXPECT_EQ(panel().alphaValue(), alpha);

  moveTo(outside);
  EXPECT_TRUE(processEventsUntil(hidden, std::chrono::seconds(5)));
}

TEST_F(ControllerTest, ItStaysWhilePausedOnlyWhenThePreferenceSaysSo) {
  play(testsupport::longClip());
  player().togglePlayPause();
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStatePaused; }));
  const QPoint onVideo = window_->mapToGlobal(QPoint(window_->width() / 2, 60));
  for (const bool stay : {true, false}) {
    SCOPED_TRACE(stay);
    prefs_->setValue("CtrlUIStayWhilePaused", stay);
    controlUI_->showUp();
    QCursor::setPos(window_->screen(), onVideo);
    // Hidden after two ticks of 0.6 s unless it stays.
    EXPECT_EQ(processEventsUntil([&] { return !panel().isVisible(); }, std::chrono::seconds(3)),
              !stay);
  }
}

TEST_F(ControllerTest, DraggingMovesItWithinTheWindow) {
  play(testsupport::longClip());
  const QPoint start = panel().pos();
  const QPoint grip(4, panel().height() / 2);  // the panel's own background
  QTest::mousePress(&panel(), Qt::LeftButton, {}, grip);
  QTest::mouseMove(&panel(), grip + QPoint(0, -40));
  QTest::mouseRelease(&panel(), Qt::LeftButton, {}, grip + QPoint(0, -40));
  EXPECT_EQ(panel().pos(), start + QPoint(0, -40));
  // Never above the reserved top strip, never out of the window.
  controlUI_->moveBy(QPoint(-5000, -5000));
  EXPECT_EQ(panel().pos(), QPoint(0, 120));
  controlUI_->moveBy(QPoint(5000, 5000));
  EXPECT_EQ(panel().geometry().bottomRight(),
            QPoint(window_->rootView()->width() - 1, window_->rootView()->height() - 1));
}

TEST_F(ControllerTest, ItFollowsTheWindowsWidthAndKeepsItsHeightInTheWindow) {
  play(testsupport::longClip());
  QWidget* root = window_->rootView();
  auto placed = [&] {
    return panel().width() == root->width() - 40 && panel().x() == 20 &&
           panel().geometry().bottom() == root->height() - 21;
  };
  EXPECT_TRUE(processEventsUntil(placed)) << panel().y() << " " << panel().width();
  window_->resize(window_->width() + 200, window_->height() + 100);
  EXPECT_TRUE(processEventsUntil(placed)) << panel().y() << " " << panel().width();

  // Moved by the user, it keeps its centre's share of the height, also for
  // the next launch.
  controlUI_->moveBy(QPoint(0, -100));
  const double ratio = (panel().y() + panel().height() / 2.0) / root->height();
  controlUI_->appWillTerminate();
  EXPECT_DOUBLE_EQ(prefs_->doubleForKey("ControlUICenterYRatio"), ratio);
  window_->resize(window_->width() - 200, window_->height() - 100);
  EXPECT_TRUE(processEventsUntil([&] {
    return std::abs((panel().y() + panel().height() / 2.0) / root->height() - ratio) < 0.02;
  }));
}

TEST_F(ControllerTest, EveryControlHasAnAccessibleNameAndRoleAndLeavesTheKeysAlone) {
  openWindow();
  const QList<QWidget*> controls = panel().findChildren<QWidget*>();
  ASSERT_GE(controls.size(), 10);
  for (QWidget* w : controls) {
    SCOPED_TRACE(w->metaObject()->className());
    EXPECT_FALSE(w->accessibleName().isEmpty());
    // Only the number fields take the keys, and only when clicked.
    EXPECT_EQ(w->focusPolicy(), qobject_cast<QLineEdit*>(w) ? Qt::ClickFocus : Qt::NoFocus);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), w->accessibleName());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      // Toggles (play/pause, mute, the screen modes) read as checkable.
      EXPECT_EQ(a->role(), button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button);
      EXPECT_EQ(a->state().checkable, button->isCheckable());
    }
    if (qobject_cast<QAbstractSlider*>(w)) {
      EXPECT_EQ(a->role(), QAccessible::Slider);
    }
  }
}

// --- hover pictures over the time slider ---

TEST(HintThumbnailSize, ByTheScreensWidthTheSettingAndTheVideosShape) {
  const struct {
    int screen;
    std::int64_t setting;
    int width, height;
    QSize want;
  } rows[] = {
      {1440, 1, 1920, 1080, {288, 162}},  // a fifth of the screen along the long side
      {1440, 1, 1080, 1920, {162, 288}},  // portrait
      {1440, 0, 1920, 1080, {240, 135}},  // a sixth
      {1440, 2, 1920, 1080, {360, 202}},  // a quarter
      {1440, 9, 1920, 1080, {288, 162}},  // unknown settings: a fifth
      {1440, -1, 1920, 1080, {288, 162}}, {1440, 1, 0, 0, {288, 162}},  // no size known yet: 16:9
      {1440, 1, 500, 500, {288, 288}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(thumbnails::hintThumbnailSize(row.screen, row.setting, row.width, row.height),
              row.want)
        << row.screen << " " << row.setting << " " << row.width << "x" << row.height;
  }
}

TEST_F(ControllerTest, HoveringTheSliderShowsTheKeyFrameAboveItAndAClickOnItSeeksThere) {
  prefs_->setValue("CtrlUIAutoHideTime", 100.0);  // stays up
  play(testsupport::longClip());                  // a key frame every second
  hoverSlider(0.5);
  ASSERT_TRUE(processEventsUntil([&] { return pictureShown(); }));
  const float shown = hint().getHintTime();
  // The key frame at or before the pointed time, 30 s.
  EXPECT_GE(shown, 28.9f);
  EXPECT_LE(shown, 30.01f);
  thumbnails::HintView* view = hint().hintView();
  const QString text = thumbnails::hintTimeText(static_cast<int>(shown));
  EXPECT_EQ(view->timeView()->text(), text);
  EXPECT_EQ(view->imageView()->accessibleName(), "Seek to " + text);
  EXPECT_FALSE(controlUI_->hintTimeLabel()->isVisible()) << "the picture carries the time";
  EXPECT_FALSE(view->chapterView()->isVisible()) << "a file without chapters";
  // Sized by the screen, above the slider, within the window.
  const QSize picture =
      thumbnails::hintThumbnailSize(window_->screen()->availableGeometry().width(), 1, 160, 120);
  EXPECT_EQ(view->imageView()->size(), picture);
  EXPECT_EQ(view->size(), picture + QSize(4, 4));
  EXPECT_EQ(view->imageView()->image().size(), picture * window_->devicePixelRatio());
  const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
  EXPECT_LE(onScreen.bottom(), panel().timeSlider->mapToGlobal(QPoint(0, 0)).y());
  EXPECT_TRUE(window_->geometry().contains(onScreen));
  // The screen shows it over the video: the frame's olive border around the
  // picture.
  EXPECT_TRUE(processEventsUntil([&] {
    const QImage screen =
        window_->screen()->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), 1).toImage();
    return screen.pixelColor(screen.width() / 2, 0) == QColor(146, 143, 26);
  }));

  // A click on the picture seeks to the picture's own time; it goes soon after.
  QTest::mouseClick(view->imageView(), Qt::LeftButton);
  EXPECT_TRUE(processEventsUntil([&] {
    return std::abs(player().mediaInfo().playingInfo().currentTime() - shown) < 0.9;
  })) << player().mediaInfo().playingInfo().currentTime();
  EXPECT_TRUE(processEventsUntil([&] { return !view->isVisible(); }));
}

TEST_F(ControllerTest, ThePositionThePointerComesToRestAtIsAlwaysServed) {
  prefs_->setValue("CtrlUIAutoHideTime", 100.0);
  play(testsupport::longClip());
  hoverSlider(0.1);
  ASSERT_TRUE(processEventsUntil([&] { return pictureShown(); }));
  // Two updates within a few milliseconds: the second is where it rests.
  const QPoint at = QCursor::pos();
  hint().updateCurPos(12'000'000, at + QPoint(10, 0));
  hint().updateCurPos(48'000'000, at + QPoint(40, 0));
  // The key frame at or before 48 s, not the one at 12 s.
  EXPECT_TRUE(processEventsUntil([&] { return hint().getHintTime() >= 46.9f; }))
      << hint().getHintTime();
  EXPECT_LE(hint().getHintTime(), 48.01f);
}

TEST_F(ControllerTest, TheHoverPictureNamesItsChapter) {
  prefs_->setValue("CtrlUIAutoHideTime", 100.0);
  // Twenty seconds, a key frame every second, chapters at 0 and 10 s.
  QFile chapters(testsupport::fixtureFolder() + "/two-chapters.txt");
  ASSERT_TRUE(chapters.open(QIODevice::WriteOnly));
  chapters.write(
      ";FFMETADATA1\n"
      "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=10000\ntitle=Opening\n"
      "[CHAPTER]\nTIMEBASE=1/1000\nSTART=10000\nEND=20000\ntitle=The Long Middle\n");
  chapters.close();
  const QString clip = testsupport::makeFixture(
      "two-chapters.mkv",
      {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-i", chapters.fileName(),
       "-map_chapters", "1", "-t", "20", "-c:v", "libx264", "-preset", "ultrafast", "-g", "10"});
  play(clip);
  QLabel* chapter = hint().hintView()->chapterView();
  const struct {
    double at;
    const char* name;
  } rows[] = {{0.25, "Opening"}, {0.75, "The Long Middle"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    hoverSlider(row.at);
    ASSERT_TRUE(processEventsUntil([&] { return pictureShown() && chapter->text() == row.name; }))
        << chapter->text().toStdString();
    EXPECT_TRUE(chapter->isVisible());
  }
}

TEST_F(ControllerTest, TwoHundredChaptersStayUsableInTheirMenu) {
  // Twenty seconds in 200 chapters of 0.1 s; the last has a long title with
  // a line break.
  QFile chapters(testsupport::fixtureFolder() + "/many-chapters.txt");
  ASSERT_TRUE(chapters.open(QIODevice::WriteOnly));
  chapters.write(";FFMETADATA1\n");
  for (int i = 0; i < 200; ++i) {
    const QString title =
        i == 199 ? "Last\\\n" + QString(300, QLatin1Char('x')) : QString("Part %1").arg(i + 1);
    chapters.write(QString("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                       .arg(i * 100)
                       .arg(i * 100 + 100)
                       .arg(title)
                       .toUtf8());
  }
  chapters.close();
  const QString clip = testsupport::makeFixture(
      "many-chapters.mkv",
      {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-i", chapters.fileName(),
       "-map_chapters", "1", "-t", "20", "-c:v", "libx264", "-preset", "ultrafast", "-g", "10"});
  play(clip);
  QMenu* menu = controlUI_->trackMenus().chapters();
  ASSERT_TRUE(processEventsUntil([&] { return menu->actions().size() == 200; }));
  const QString last = menu->actions().back()->text();
  EXPECT_TRUE(last.startsWith("Last x")) << last.toStdString();
  EXPECT_LE(last.size(), 80);
  // Shown, it fits the screen.
  menu->popup(window_->geometry().center());
  ASSERT_TRUE(processEventsUntil([&] { return menu->isVisible(); }));
  EXPECT_LE(menu->height(), window_->screen()->availableGeometry().height());
  menu->hide();
  // The last one seeks to its start in whole seconds.
  menu->actions().back()->trigger();
  EXPECT_TRUE(processEventsUntil([&] {
    return std::abs(player().mediaInfo().playingInfo().currentTime() - 19) < 0.6;
  })) << player().mediaInfo().playingInfo().currentTime();
}

TEST_F(ControllerTest, FiftyAudioTracksStayUsableInTheirMenu) {
  // One sound mapped fifty times; one track is right-to-left, one has a
  // line break in its title, one has no title at all.
  QStringList args{"-f",   "lavfi",   "-i",      "testsrc=size=160x120:rate=10",
                   "-f",   "lavfi",   "-i",      "sine=frequency=440:sample_rate=8000",
                   "-t",   "20",      "-map",    "0:v",
                   "-c:v", "libx264", "-preset", "ultrafast",
                   "-c:a", "aac"};
  for (int i = 0; i < 50; ++i) {
    args << "-map"
         << "1:a";
    const QString tag = QString("-metadata:s:a:%1").arg(i);
    if (i == 10) {
      args << tag << QString::fromUtf8("title=\u05e2\u05d1\u05e8\u05d9\u05ea");
    } else if (i == 20) {
      args << tag << "title=Two\nlines";
    } else if (i != 30) {
      args << tag << QString("title=Track %1").arg(i + 1);
    }
  }
  const QString clip = testsupport::makeFixture("fifty-audio-tracks.mkv", args);
  play(clip);
  QMenu* menu = controlUI_->trackMenus().audio();
  ASSERT_TRUE(processEventsUntil([&] { return menu->actions().size() == 50; }));
  for (QAction* item : menu->actions()) {
    EXPECT_FALSE(item->text().isEmpty());
    EXPECT_FALSE(item->text().contains('\n')) << item->text().toStdString();
  }
  // Shown, it fits the screen.
  menu->popup(window_->geometry().center());
  ASSERT_TRUE(processEventsUntil([&] { return menu->isVisible(); }));
  EXPECT_LE(menu->height(), window_->screen()->availableGeometry().height());
  menu->hide();
  // The last one is taken by the engine and checked.
  menu->actions().back()->trigger();
  EXPECT_TRUE(processEventsUntil(
      [&] { return player().mediaInfo().playingInfo().currentAudioID() == 50; }));
  EXPECT_EQ(controls::TrackListMenus::checkedItem(menu), menu->actions().back());
}

TEST_F(ControllerTest, ATurnedVideosHoverPictureStandsUpright) {
  prefs_->setValue("CtrlUIAutoHideTime", 100.0);
  // Red on the left, blue on the right; the engine shows this file turned a
  // quarter anticlockwise (270 degrees clockwise): blue on top.
  const QString plain =
      testsupport::makeFixture("redblue-long.mp4", {"-f",
                                                    "lavfi",
                                                    "-i",
                                                    "color=c=0xFF0000:size=160x120:rate=10",
                                                    "-f",
                                                    "lavfi",
                                                    "-i",
                                                    "color=c=0x0000FF:size=160x120:rate=10",
                                                    "-filter_complex",
                                                    "[0:v][1:v]hstack",
                                                    "-t",
                                                    "6",
                                                    "-c:v",
                                                    "libx264",
                                                    "-preset",
                                                    "ultrafast",
                                                    "-g",
                                                    "10",
                                                    "-pix_fmt",
                                                    "yuv420p"});
  const QString turned = testsupport::makeFixture(
      "redblue-turned.mp4", {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
  play(turned);
  hoverSlider(0.5);
  ASSERT_TRUE(processEventsUntil([&] { return pictureShown(); }));
  thumbnails::ClickedImageView* image = hint().hintView()->imageView();
  EXPECT_EQ(image->rotation(), 270);
  EXPECT_GT(image->height(), image->width()) << "a 2:1 picture turned stands tall";
  const QImage drawn = image->grab().toImage();
  const QColor top = drawn.pixelColor(drawn.width() / 2, drawn.height() / 4);
  const QColor bottom = drawn.pixelColor(drawn.width() / 2, drawn.height() * 3 / 4);
  EXPECT_GT(top.blue(), 200) << top.name().toStdString();
  EXPECT_LT(top.red(), 60) << top.name().toStdString();
  EXPECT_GT(bottom.red(), 200) << bottom.name().toStdString();
  EXPECT_LT(bottom.blue(), 60) << bottom.name().toStdString();
}

}  // namespace

// The borderless window's own title bar and resize grip: they come and go
// with the controller (not in full screen), name themselves to assistive
// programs, and their buttons act on the window.
TEST_F(ControllerTest, TheTitleBarAndGripFadeWithTheControllerAndActOnTheWindow) {
  play(testsupport::longClip());
  controls::WindowTitleBar* bar = controlUI_->titleBar();
  controls::ResizeGrip* grip = controlUI_->resizeGrip();
  window_->setWindowTitle("A film");
  EXPECT_EQ(bar->title(), "A film");
  QAccessibleInterface* barAccess = QAccessible::queryAccessibleInterface(bar);
  ASSERT_NE(barAccess, nullptr);
  EXPECT_EQ(barAccess->role(), QAccessible::TitleBar);
  EXPECT_EQ(barAccess->text(QAccessible::Name), "A film");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(grip)->role(), QAccessible::Grip);
  EXPECT_EQ(bar->closeButton->accessibleName(), "Close");
  EXPECT_EQ(bar->minimizeButton->accessibleName(), "Minimize");
  EXPECT_EQ(bar->zoomButton->accessibleName(), "Zoom");
  EXPECT_EQ(bar->geometry(), QRect(0, 0, window_->width(), controls::WindowTitleBar::kHeight));
  EXPECT_EQ(grip->geometry().bottomRight(), window_->rect().bottomRight());

  auto moveTo = [&](QPoint global) {
    QCursor::setPos(window_->screen(), global);
    processEventsUntil([&] { return QCursor::pos() == global; });
  };
  auto hidden = [&] { return !panel().isVisible(); };
  const QPoint onVideo = window_->mapToGlobal(QPoint(window_->width() / 2, 60));
  const QPoint outside = window_->geometry().topLeft() - QPoint(100, 100);
  const QPoint onBar = bar->mapToGlobal(QPoint(40, bar->height() / 2));

  // Resting on the title bar keeps everything up.
  moveTo(onBar);
  controlUI_->showUp();
  EXPECT_FALSE(processEventsUntil(hidden, std::chrono::milliseconds(2500)));
  moveTo(outside);
  ASSERT_TRUE(processEventsUntil(hidden, std::chrono::seconds(5)));
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(grip->isVisible());
  // Coming back over the picture brings them back.
  moveTo(onVideo);
  EXPECT_TRUE(processEventsUntil([&] { return bar->isVisible() && grip->isVisible(); }));

  // "HideTitlebar" keeps the bar away; the grip still comes.
  prefs_->setValue("HideTitlebar", true);
  moveTo(outside);
  ASSERT_TRUE(processEventsUntil(hidden, std::chrono::seconds(5)));
  moveTo(onVideo);
  ASSERT_TRUE(processEventsUntil([&] { return grip->isVisible(); }));
  EXPECT_FALSE(bar->isVisible());
  prefs_->setValue("HideTitlebar", false);
  controlUI_->showUp();
  EXPECT_TRUE(bar->isVisible());

  // Full screen has neither; back in the window both return.
  controlUI_->toggleFullScreen();
  ASSERT_TRUE(processEventsUntil([&] { return window_->rootView()->fullScreenStatus() != 0; }));
  controlUI_->showUp();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(grip->isVisible());
  controlUI_->toggleFullScreen();
  ASSERT_TRUE(processEventsUntil([&] { return window_->rootView()->fullScreenStatus() == 0; }));
  EXPECT_TRUE(processEventsUntil([&] { return bar->isVisible() && grip->isVisible(); }));

  // Zoom: the largest frame of the picture's shape in the screen's visible
  // area, centred; zoomed again, back to where it was.
  const QRect before = window_->geometry();
  const QRect visible = window_->screen()->availableGeometry();
  bar->zoomButton->click();
  ASSERT_TRUE(processEventsUntil([&] { return window_->geometry() != before; }));
  const QRect zoomed = window_->geometry();
  EXPECT_TRUE(visible.contains(zoomed))
      << zoomed.x() << "," << zoomed.y() << " " << zoomed.width() << "x" << zoomed.height();
  EXPECT_TRUE(std::abs(zoomed.width() - visible.width()) <= 2 ||
              std::abs(zoomed.height() - visible.height()) <= 2);
  EXPECT_NEAR(double(zoomed.width()) / zoomed.height(), double(before.width()) / before.height(),
              0.02);
  EXPECT_LE((zoomed.center() - visible.center()).manhattanLength(), 4);
  EXPECT_EQ(bar->width(), zoomed.width());
  bar->zoomButton->click();
  EXPECT_TRUE(processEventsUntil([&] { return window_->geometry() == before; }));

  // Close closes the window.
  bar->closeButton->click();
  EXPECT_TRUE(processEventsUntil([&] { return !window_->isVisible(); }));
}
