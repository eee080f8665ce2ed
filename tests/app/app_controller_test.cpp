// The application controller in the test process, with its real windows,
// player and engine: files handed over, the start window, the menus,
// snapshots, the trash and the time shown over the time slider.
#include "app/app_controller.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <functional>

#include "adjust/equalizer_controller.h"
#include "adjust/video_tuner_controller.h"
#include "app/app_services.h"
#include "app/dragged_window.h"
#include "app/main_menu.h"
#include "app/snapshot_path.h"
#include "controls/control_ui_view.h"
#include "display/player_window.h"
#include "display/root_layer_view.h"
#include "input/shortcut_manager.h"
#include "inspector/inspector_controller.h"
#include "network/open_url_controller.h"
#include "network/open_url_windows.h"
#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/sound.h"
#include "player/bookmark_store.h"
#include "player/player_controller.h"
#include "subtitles/charset_catalogue.h"
#include "subtitles/charset_decision.h"
#include "support/http_server.h"
#include "support/media_fixtures.h"
#include "support/modal_dialog.h"
#include "support/recording_alerts.h"
#include "support/temp_home.h"
#include "support/tiny_file_system.h"
#include "support/window_manager.h"
#include "thumbnails/clicked_image_view.h"
#include "thumbnails/flipped_ns_view.h"
#include "thumbnails/preview_controller.h"

namespace {

using testsupport::processEventsUntil;
using namespace std::chrono_literals;

using testsupport::RecordingAlerts;
// Each test gets a private home, the standard preferences with every default registered, and
// alerts recorded in alerts_ so their texts can be checked. The controller itself only exists
// after launch(), and TearDown handles a test that never launched.
class AppControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Silences the logger's console output for the whole test process.
    platform::Logger::shared().setConsoleEnabled(false);
    prefs_ = &platform::Preferences::standard();
    // Defaults go in before any test sets a value, so keys a test leaves alone read as the
    // application's defaults.
    parameters::registerAllDefaults(*prefs_);
  }
  void TearDown() override {
    // Tests that never launched have nothing to stop or destroy.
    if (!app_) return;
    auto& player = app_->playerController();
    // A playback still running is stopped and the test waits for the stopped state, so the
    // controller is destroyed with the player idle. The wait's result is ignored, and the reset
    // happens either way.
    if (player.playerState() != engine::kStateStopped) {
      player.stop();
      processEventsUntil([&] { return player.playerState() == engine::kStateStopped; });
    }
    app_.reset();
  }

  // Builds the controller with its alerts routed to alerts_ and runs the launch step with `items`
  // as the files handed over at start. Assigning app_ destroys any earlier controller first.
  void launch(const QStringList& items = {}) {
    app::AppOptions options;
    options.alerts = &alerts_;
    app_ = std::make_unique<app::AppController>(out_, err_, options);
    app_->applicationDidFinishLaunching(items, {});
  }
  player::PlayerController& player() { return app_->playerController(); }
  bool playing() { return player().playerState() == engine::kStatePlaying; }
  // Plays `path` until its picture is on screen.
  void play(const QString& path) {
    // These ASSERTs return from play() only. The calling test goes on after a failure here unless
    // it checks for a fatal failure itself.
    ASSERT_TRUE(app_->openFiles({path}));
    // On timeout the recorded alert texts are printed, so an open that was refused with an alert
    // shows why.
    ASSERT_TRUE(processEventsUntil([&] { return playing(); }, 20s))
        << alerts_.texts.join('|').toStdString();
    // Playing is not enough: the wait goes on until the display root reports a picture on screen.
    ASSERT_TRUE(processEventsUntil([&] { return app_->getDisplayViewRoot()->displaying(); }, 20s));
  }
  QString osdText() { return app_->controlUI().osdText()->text(); }

  testsupport::TempHome home_;
  // The process-wide standard preferences; not owned by the fixture.
  platform::Preferences* prefs_ = nullptr;
  RecordingAlerts alerts_;
  QString outText_, errText_;
  // The controller writes to out_ and err_, which fill outText_ and errText_. The strings are
  // declared first so they are built before the streams that point at them.
  QTextStream out_{&outText_}, err_{&errText_};
  std::unique_ptr<app::AppController> app_;
};

// A copy of `fixture` named `name` in a folder of the test's home.
QString copyOf(const testsupport::TempHome& home, const QString& fixture, const QString& name) {
  // Copies land under <home>/media so a test can name the file freely and delete or trash it
  // without touching the shared fixture.
  const QString folder = home.path() + "/media";
  QDir().mkpath(folder);
  const QString path = folder + "/" + name;
  // QFile::copy refuses to overwrite an existing file. A failure is recorded, but the path is
  // still returned.
  EXPECT_TRUE(QFile::copy(fixture, path));
  return path;
}

TEST_F(AppControllerTest, NothingToOpenShowsTheStartWindowAndAnEndedPlaybackReturnsToIt) {
  launch();
  EXPECT_TRUE(app_->startWindow().isVisible());
  EXPECT_FALSE(app_->playerWindow().isVisible());

  // A file dropped on the start window plays; the start window goes.
  const QString clip = copyOf(home_, testsupport::clipWithChaptersAndSubtitles(), "clip.mkv");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(clip)});
  // The drag enter event must be accepted for a drop to follow. The drop box shows during the drag
  // and is gone after the drop.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&app_->startWindow(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(app_->startWindow().dropBoxShown());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&app_->startWindow(), &drop);
  EXPECT_FALSE(app_->startWindow().dropBoxShown());
  ASSERT_TRUE(processEventsUntil([&] { return playing(); }, 20s))
      << alerts_.texts.join('|').toStdString();
  // The start window hides only once playback is under way, so it gets a wait of its own after the
  // playing state.
  ASSERT_TRUE(processEventsUntil([&] { return !app_->startWindow().isVisible(); }));

  // The 2-second clip ends by itself: the application goes on, with the
  // start window, and the player window is put away.
  ASSERT_TRUE(processEventsUntil([&] { return app_->startWindow().isVisible(); }, 20s));
  EXPECT_EQ(player().playerState(), engine::kStateStopped);
  EXPECT_FALSE(app_->playerWindow().isVisible());
  // quitting() being false shows that running out of files did not quit the application.
  EXPECT_FALSE(app_->quitting());
  EXPECT_TRUE(alerts_.texts.isEmpty()) << alerts_.texts.join('|').toStdString();
}

TEST_F(AppControllerTest, AFileArgumentThatCannotBeOpenedAlertsThenShowsTheStartWindow) {
  const QString emptyFolder = home_.path() + "/empty folder";
  QDir().mkpath(emptyFolder);
  const struct {
    const char* name;
    QString path;
    const char* alert;
  } rows[] = {
      {"missing file", home_.path() + "/nowhere.mkv", "does not exist"},
      {"folder without media", emptyFolder, "The folder has no media to play."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    alerts_.texts.clear();
    // The path is also put in the argument domain under "file", so the launch sees it as an
    // argument as well as a handed-over item.
    prefs_->setArgumentDomain({{"file", row.path}});
    launch({row.path});
    // Exactly one alert per row: the failure must be reported once and nothing else may follow it.
    EXPECT_EQ(alerts_.texts.size(), 1) << alerts_.texts.join('|').toStdString();
    EXPECT_TRUE(alerts_.texts.value(0).contains(row.alert))
        << alerts_.texts.join('|').toStdString();
    EXPECT_TRUE(app_->startWindow().isVisible());
    EXPECT_EQ(player().playerState(), engine::kStateStopped);
    // Each row needs a fresh controller. The next row's setArgumentDomain replaces this row's
    // argument.
    app_.reset();
  }
}

// The picture of a snapshot file: what Qt reads, and TGA by hand (Qt has no
// TGA reader here).
QImage readSnapshot(const QString& path) {
  // Every format except TGA goes through QImage. An unreadable file yields a null image, and the
  // size check below then fails.
  if (!path.endsWith(".tga")) return QImage(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  // Only an uncompressed true-colour image (type 2) with 24 bits per pixel is accepted, read after
  // the fixed 18-byte header.
  if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24) return {};
  // Width and height are little-endian 16-bit values at offsets 12 and 14: the bytes 0x40 0x01
  // give 320.
  const int width = static_cast<uchar>(bytes[12]) | static_cast<uchar>(bytes[13]) << 8;
  const int height = static_cast<uchar>(bytes[14]) | static_cast<uchar>(bytes[15]) << 8;
  // The size must match exactly: 320 × 240 gives 18 + 230400 = 230418 bytes. An ID field, colour
  // map or trailing data makes this return a null image.
  if (bytes.size() != 18 + width * height * 3) return {};
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // File rows run bottom-up, so image row y comes from file row height − 1 − y (row 0 of a
      // 240-row picture is file row 239). Each pixel is stored blue, green, red, hence p[2] is
      // red.
      const char* p = bytes.constData() + 18 + ((height - 1 - y) * width + x) * 3;
      image.setPixel(
          x, y, qRgb(static_cast<uchar>(p[2]), static_cast<uchar>(p[1]), static_cast<uchar>(p[0])));
    }
  }
  return image;
}

TEST_F(AppControllerTest, ASnapshotIsNamedAfterTheVideoAndTheTimeAndHoldsItsPicture) {
  const QString shots = home_.path() + "/Pictures/shots";
  // A "~" path: the files are looked for under the test home, so the tilde must be expanded to it.
  prefs_->setValue("SnapshotSavePath", "~/Pictures/shots");
  launch();
  const QString clip = copyOf(home_, testsupport::solidColourClip(), "Solid Colour.mkv");
  play(clip);
  QAction* snapshot = app_->mainMenu().action("menuSnapshot");
  ASSERT_TRUE(snapshot);
  // Enabled by the playback's state notification, which may trail the picture.
  ASSERT_TRUE(processEventsUntil([&] { return snapshot->isEnabled(); }));
  const struct {
    qint64 format;
    const char* extension;
  } rows[] = {{2, "jpg"}, {3, "ppm"}, {4, "tga"}, {7, "png"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.extension);
    // Emptying the folder before each format leaves exactly one file to find afterwards.
    QDir(shots).removeRecursively();
    prefs_->setValue("SnapshotFormat", row.format);
    // before and after bracket the trigger, so the time stamp in the name falls between them.
    const QDateTime before = QDateTime::currentDateTime();
    snapshot->trigger();
    const QDateTime after = QDateTime::currentDateTime();
    QString written;
    // The wait matches any text starting "Snapshot"; the next line then requires the success form.
    // A failure message is printed instead of passing.
    ASSERT_TRUE(processEventsUntil([&] { return osdText().startsWith("Snapshot"); }, 20s));
    ASSERT_TRUE(osdText().startsWith("Snapshot: ")) << osdText().toStdString();
    // Hidden files are listed too, so a name starting with a dot would still be counted and
    // rejected by the name check.
    const QStringList files = QDir(shots).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    written = files.first();
    // "<name>_<medium date and time, ':' and '/' as '.'>.<ext>", at one of
    // the seconds the command ran in.
    QStringList expected;
    // Every whole second from one before `before` to one after `after` is accepted. A trigger from
    // 12:00:00.9 to 12:00:01.1 allows 11:59:59 through 12:00:02.
    for (QDateTime t = before.addSecs(-1); t <= after.addSecs(1); t = t.addSecs(1)) {
      expected << "Solid Colour_" + app::snapshotTimeStamp(t) + "." + row.extension;
    }
    EXPECT_TRUE(expected.contains(written))
        << written.toStdString() << " not in " << expected.join(" | ").toStdString();
    EXPECT_EQ(osdText(), "Snapshot: " + written);
    const QImage picture = readSnapshot(shots + "/" + written);
    // The snapshot keeps the clip's 320×240 size and is sampled at its centre, (160, 120).
    ASSERT_EQ(picture.size(), QSize(320, 240));
    const QColor centre = picture.pixelColor(160, 120);
    const QColor want = QColor::fromRgb(testsupport::kSolidColour);
    // A margin of 8 per channel leaves room for lossy JPEG and colour conversion.
    EXPECT_NEAR(centre.red(), want.red(), 8);
    EXPECT_NEAR(centre.green(), want.green(), 8);
    EXPECT_NEAR(centre.blue(), want.blue(), 8);
    // The OSD is overwritten with "-" so the next row's wait for "Snapshot" can't pass on this
    // row's message.
    app_->controlUI().osdText()->setStringValue(QStringLiteral("-"), 2, true);
  }
}

TEST_F(AppControllerTest, ASnapshotFolderThatCannotBeWrittenIsSaidOnTheOsdAndPlaybackGoesOn) {
  // /proc takes no new folder, not even from root.
  prefs_->setValue("SnapshotSavePath", "/proc/solvimedia-snapshots");
  launch();
  play(copyOf(home_, testsupport::solidColourClip(), "solid.mkv"));
  QAction* snapshot = app_->mainMenu().action("menuSnapshot");
  // Enabled by the playback's state notification, which may trail the picture.
  ASSERT_TRUE(processEventsUntil([&] { return snapshot->isEnabled(); }));
  snapshot->trigger();
  // Checked right after the trigger with no wait, so the failure must be on the OSD by the time
  // the trigger returns. It must not come as an alert or stop playback.
  EXPECT_TRUE(osdText().startsWith("Snapshot not saved: /proc/solvimedia-snapshots"))
      << osdText().toStdString();
  EXPECT_TRUE(alerts_.texts.isEmpty());
  EXPECT_TRUE(playing());
}

TEST_F(AppControllerTest, MoveToTrashStopsKeepsTheBookmarkAndTrashesTheFile) {
  // The data folder does not exist yet: the home trash must still be used.
  ASSERT_FALSE(QFileInfo::exists(home_.dataHome() + "/Trash"));
  launch();
  const QString clip = copyOf(home_, testsupport::solidColourClip(), "Trash Me.mkv");
  play(clip);
  // The sound counter is read before the trigger; exactly one more sound is expected afterwards.
  const int soundsBefore = platform::soundsPlayed();
  QAction* trash = app_->mainMenu().action("menuMoveToTrash");
  ASSERT_TRUE(trash);
  EXPECT_EQ(trash->shortcut(), QKeySequence("Ctrl+Backspace"));
  // The menu follows the playback's state notification, which may come a moment
  // after the picture.
  ASSERT_TRUE(processEventsUntil([&] { return trash->isEnabled(); }));
  trash->trigger();
  EXPECT_TRUE(alerts_.texts.isEmpty()) << alerts_.texts.join('|').toStdString();
  // The freedesktop trash layout: the file moves to Trash/files and a matching .trashinfo with a
  // Path= line goes to Trash/info.
  EXPECT_FALSE(QFileInfo::exists(clip));
  const QString trashed = home_.dataHome() + "/Trash/files/Trash Me.mkv";
  EXPECT_TRUE(QFileInfo::exists(trashed));
  QFile info(home_.dataHome() + "/Trash/info/Trash Me.mkv.trashinfo");
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(info.readAll());
  EXPECT_TRUE(text.contains("[Trash Info]")) << text.toStdString();
  EXPECT_TRUE(text.contains("Path=")) << text.toStdString();
  // No files folder beside the clip: nothing was trashed into a folder next to the media.
  EXPECT_FALSE(QFileInfo::exists(home_.path() + "/media/files"));
  // Its sound reaches the sound server.
  platform::waitForSounds();
  EXPECT_EQ(platform::soundsPlayed(), soundsBefore + 1);
  // Trashing the playing file also stops playback.
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
}

TEST_F(AppControllerTest, AFileSystemWithoutATrashGetsAnAlertAndTheFileStays) {
  testsupport::TinyFileSystem fs(4096);
  REQUIRE_TINY_FILE_SYSTEM(fs);
  const QString clip = fs.path() + "/keep.mkv";
  ASSERT_TRUE(QFile::copy(testsupport::solidColourClip(), clip));
  // Read-only: no trash folder can be made there, and the file cannot move.
  ASSERT_EQ(
      ::mount(nullptr, fs.path().toUtf8().constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  launch();
  play(clip);
  QAction* trash = app_->mainMenu().action("menuMoveToTrash");
  // Enabled by the playback's state notification, which may trail the picture.
  ASSERT_TRUE(processEventsUntil([&] { return trash->isEnabled(); }));
  trash->trigger();
  ASSERT_EQ(alerts_.texts.size(), 1);
  // The alert must begin with the fixed sentence, a newline, then the clip's full path.
  EXPECT_TRUE(alerts_.texts[0].startsWith("The file could not be moved to the trash.\n" + clip))
      << alerts_.texts[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(clip));
  EXPECT_FALSE(QFileInfo::exists(home_.dataHome() + "/Trash/files/keep.mkv"));
  ::mount(nullptr, fs.path().toUtf8().constData(), nullptr, MS_REMOUNT, nullptr);
}

// Each panel's menu item is a toggle with a fixed shortcut: one trigger shows the panel and a
// second hides it.
TEST_F(AppControllerTest, ThePanelsAndTheWindowsShapeAreReachedFromTheMenus) {
  launch();
  app::MainMenu& menu = app_->mainMenu();
  const struct {
    const char* name;
    const char* keys;
    std::function<bool()> shown;
  } panels[] = {
      {"menuEqualizer", "E", [&] { return app_->services().equalizer().isPanelVisible(); }},
      {"menuVideoTuner", "D", [&] { return app_->services().videoTuner().isPanelVisible(); }},
      {"menuInspector", "Ctrl+I", [&] { return app_->services().inspector().isPanelVisible(); }},
  };
  for (const auto& panel : panels) {
    SCOPED_TRACE(panel.name);
    QAction* action = menu.action(panel.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(panel.keys));
    action->trigger();
    EXPECT_TRUE(panel.shown());
    action->trigger();
    EXPECT_FALSE(panel.shown());
  }
  QAction* lock = menu.action("menuLockAspectRatio");
  ASSERT_NE(lock, nullptr);
  // The aspect-ratio lock starts on: the first trigger turns it off and the second turns it back
  // on.
  lock->trigger();
  EXPECT_FALSE(app_->getDisplayViewRoot()->lockAspectRatio());
  lock->trigger();
  EXPECT_TRUE(app_->getDisplayViewRoot()->lockAspectRatio());
  for (const char* name : {"menuFrameZoomIn", "menuFrameZoomOut", "menuFrameZoomReset",
                           "menuFrameCenter", "menuOpenURL"}) {
    EXPECT_NE(menu.action(name), nullptr) << name;
  }
  // Opening a URL is enabled even with nothing playing.
  EXPECT_TRUE(menu.action("menuOpenURL")->isEnabled());
}

TEST_F(AppControllerTest, ThePreviewSheetOpensFromTheVideoMenuSeeksOnAClickAndIsOffForSound) {
  launch();
  QAction* sheet = app_->mainMenu().action("menuShowPreviewWnd");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->shortcut(), QKeySequence("P"));
  // The sheet is disabled before anything plays and becomes enabled once a video is playing.
  EXPECT_FALSE(sheet->isEnabled()) << "nothing plays";
  play(copyOf(home_, testsupport::longClip(), "long.mp4"));
  ASSERT_TRUE(processEventsUntil([&] { return sheet->isEnabled(); }));

  // Opening pauses, and the other panels make way.
  app_->mainMenu().action("menuEqualizer")->trigger();
  ASSERT_TRUE(app_->services().equalizer().isPanelVisible());
  thumbnails::PreviewController& preview = app_->services().previewController();
  sheet->trigger();
  // Opening the sheet pauses playback at once and closes the equalizer panel opened just before.
  EXPECT_EQ(player().playerState(), engine::kStatePaused);
  EXPECT_FALSE(app_->services().equalizer().isPanelVisible());
  // Thumbnails are built in the background, so the wait is for the sheet to be visible with no
  // preview still pending, up to 30 s.
  ASSERT_TRUE(
      processEventsUntil([&] { return preview.isVisible() && !preview.previewPending(); }, 30s));

  // A click seeks to the cell's picture and plays on.
  thumbnails::ClickedImageView* cell = preview.contentView()->picture(10);
  ASSERT_NE(cell, nullptr);
  const float time = cell->time();
  QTest::mouseClick(cell, Qt::LeftButton);
  EXPECT_FALSE(preview.isVisible());
  EXPECT_TRUE(processEventsUntil([&] {
    const float now = player().getCurrentTime();
    // The accepted window runs from 0.1 s before the cell's time to 1.5 s after it: a cell at 30 s
    // passes for 29.9 ≤ now < 31.5, with playback running.
    return playing() && now >= time - 0.1f && now < time + 1.5f;
  })) << player().getCurrentTime()
      << " / want " << time;

  // Stopping the playback takes the sheet away; it stays paused no more.
  sheet->trigger();
  ASSERT_TRUE(processEventsUntil([&] { return preview.isVisible(); }));
  // Stopping with the sheet open must close it and disable its menu item.
  player().stop();
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
  EXPECT_FALSE(preview.isVisible());
  EXPECT_FALSE(sheet->isEnabled());

  // A sound file has no pictures to show.
  ASSERT_TRUE(app_->openFiles({copyOf(home_, testsupport::audioOnlyClip(), "tone.ogg")}));
  ASSERT_TRUE(processEventsUntil(
      [&] { return playing() && player().mediaInfo().audioInfo().size() > 0; }, 20s));
  // Once the audio track is known the item turns grey, and triggering it then neither shows the
  // sheet nor pauses the sound.
  EXPECT_TRUE(processEventsUntil([&] { return !sheet->isEnabled(); }));
  sheet->trigger();
  EXPECT_FALSE(preview.isVisible());
  EXPECT_NE(player().playerState(), engine::kStatePaused) << "playback is left alone";
}

TEST_F(AppControllerTest, EveryMenuCommandHasANameAndTheEpisodeKeysPlayTheNeighbours) {
  launch();
  // "&" is stripped from the titles because Qt marks menu mnemonics with it.
  const QStringList titles = [&] {
    QStringList t;
    for (QMenu* menu : app_->mainMenu().menus()) t << menu->title().remove('&');
    return t;
  }();
  EXPECT_EQ(titles,
            (QStringList{"File", "Playback", "Video", "Audio", "Subtitles", "Window", "Help"}));
  // The borderless player window has no menu bar: its title bar's menu
  // button opens every menu.
  QMenu* popup = app_->mainMenu().contextMenu();
  // The borderless window's popup must hold every main menu as a submenu.
  for (QMenu* menu : app_->mainMenu().menus()) {
    EXPECT_TRUE(popup->actions().contains(menu->menuAction())) << menu->title().toStdString();
  }
  // Clicking the title bar's menu button must bring up that popup.
  app_->controlUI().titleBar()->menuButton->click();
  EXPECT_TRUE(processEventsUntil([&] { return popup->isVisible(); }));
  popup->hide();
  // Every action needs visible text and an objectName starting with "menu", the prefix action()
  // looks items up by in these tests.
  for (QAction* action : app_->mainMenu().allActions()) {
    SCOPED_TRACE(action->objectName().toStdString());
    EXPECT_FALSE(action->text().isEmpty());
    EXPECT_TRUE(action->objectName().startsWith("menu"));
  }
  const struct {
    const char* name;
    const char* keys;
  } bound[] = {{"menuNextEpisode", "."},      {"menuPrevEpisode", ","},
               {"menuOpenFile", "Ctrl+O"},    {"menuQuit", "Ctrl+Q"},
               {"menuSnapshot", "Shift+S"},   {"menuPlayPause", "Space"},
               {"menuToggleFullScreen", "F"}, {"menuMute", "M"},
               {"menuClose", "Ctrl+W"},       {"menuOpenURL", "Ctrl+U"}};
  for (const auto& row : bound) {
    SCOPED_TRACE(row.name);
    QAction* action = app_->mainMenu().action(row.name);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->shortcut(), QKeySequence(row.keys));
    // The player window takes the key too.
    EXPECT_TRUE(app_->playerWindow().actions().contains(action));
  }
  // No two commands share a key.
  QMap<QString, QString> keys;
  // Shortcuts are compared by their text form. The map keeps the first owner of each key, so a
  // clash names both actions.
  for (QAction* action : app_->mainMenu().allActions()) {
    if (action->shortcut().isEmpty()) continue;
    const QString key = action->shortcut().toString();
    EXPECT_FALSE(keys.contains(key)) << key.toStdString() << ": " << keys.value(key).toStdString()
                                     << " and " << action->objectName().toStdString();
    keys.insert(key, action->objectName());
  }

  // "." on the player window opens the next episode, "," the previous one.
  const QString e1 = copyOf(home_, testsupport::episodeClip(), "Show 01.mkv");
  const QString e2 = copyOf(home_, testsupport::episodeClip(), "Show 02.mkv");
  play(e1);
  auto playingPath = [&] { return player().getMediaPath().value_or(QString()); };
  app_->playerWindow().activateWindow();
  ASSERT_TRUE(processEventsUntil([&] { return app_->playerWindow().isActiveWindow(); }));
  QTest::keyClick(&app_->playerWindow(), Qt::Key_Period);
  ASSERT_TRUE(processEventsUntil([&] { return playingPath() == e2 && playing(); }, 20s))
      << playingPath().toStdString();
  // The window is activated and awaited again before the second key, so the comma goes to the
  // player window.
  app_->playerWindow().activateWindow();
  ASSERT_TRUE(processEventsUntil([&] { return app_->playerWindow().isActiveWindow(); }));
  QTest::keyClick(&app_->playerWindow(), Qt::Key_Comma);
  ASSERT_TRUE(processEventsUntil([&] { return playingPath() == e1 && playing(); }, 20s))
      << playingPath().toStdString();
}

TEST_F(AppControllerTest, TheArrowAndMediaKeysReachThePlayerOnceEach) {
  // With a Left step of −2 s, the seek to 6 s followed by one Left press should land on 4 s.
  prefs_->setValue("SeekStepTimeL", -2.0);
  launch();
  const QString e1 = copyOf(home_, testsupport::episodeClip(), "Show 01.mkv");
  const QString e2 = copyOf(home_, testsupport::episodeClip(), "Show 02.mkv");
  play(e1);
  player().togglePlayPause();
  // Paused, so the position stays put and the seek results can be compared with a 0.05 s margin.
  ASSERT_EQ(player().playerState(), engine::kStatePaused);
  // A seek is refused until the engine said the file can be sought.
  ASSERT_TRUE(processEventsUntil([&] { return player().mediaInfo().seekable(); }));
  player().seekTo(6, 2);
  auto position = [&] { return static_cast<double>(player().getCurrentTime()); };
  ASSERT_TRUE(processEventsUntil([&] { return std::abs(position() - 6) < 0.05; })) << position();
  app_->playerWindow().activateWindow();
  ASSERT_TRUE(processEventsUntil([&] { return app_->playerWindow().isActiveWindow(); }));

  // Left is the shortcut manager's alone: one step back, not two.
  QTest::keyClick(&app_->playerWindow(), Qt::Key_Left);
  // Arriving near 4 means one step. If Left were handled twice, the position would drop to about
  // 2.
  EXPECT_TRUE(processEventsUntil([&] { return std::abs(position() - 4) < 0.05; })) << position();
  // Control (the Super key) with Up: faster by "SpeedStepIncre".
  QTest::keyClick(&app_->playerWindow(), Qt::Key_Up, Qt::MetaModifier);
  // The speed is expected to go from 1.0 to 1.1 here, and then to 1.2 with "]".
  EXPECT_TRUE(processEventsUntil(
      [&] { return std::abs(player().mediaInfo().playingInfo().speed() - 1.1) < 1e-3; }));
  // A key the manager leaves alone still reaches the menus: "]" speeds up.
  QTest::keyClick(&app_->playerWindow(), Qt::Key_BracketRight);
  EXPECT_TRUE(processEventsUntil(
      [&] { return std::abs(player().mediaInfo().playingInfo().speed() - 1.2) < 1e-3; }));

  // The media keys, as MPRIS posts them: each toggles once.
  auto& center = platform::NotificationCenter::defaultCenter();
  // Each post is checked without waiting, so the toggle happens within post(). Two posts give
  // playing, then paused.
  center.post(input::kMediaKeyPlayPauseNotification);
  EXPECT_TRUE(playing());
  center.post(input::kMediaKeyPlayPauseNotification);
  EXPECT_EQ(player().playerState(), engine::kStatePaused);
  auto playingPath = [&] { return player().getMediaPath().value_or(QString()); };
  // Forward and backward move between the two episodes the same way "." and "," do.
  center.post(input::kMediaKeyForwardNotification);
  ASSERT_TRUE(processEventsUntil([&] { return playingPath() == e2 && playing(); }, 20s))
      << playingPath().toStdString();
  center.post(input::kMediaKeyBackwardNotification);
  ASSERT_TRUE(processEventsUntil([&] { return playingPath() == e1 && playing(); }, 20s))
      << playingPath().toStdString();
}

TEST_F(AppControllerTest, QuittingWithTheWindowOpenStopsSavesAndKeepsQuitOnClose) {
  // The user never set "QuitOnClose"; a launch argument says NO.
  prefs_->setArgumentDomain({{"QuitOnClose", "NO"}});
  launch();
  const QString clip = copyOf(home_, testsupport::longClip(), "long.mkv");
  play(clip);
  ASSERT_TRUE(processEventsUntil([&] { return player().getCurrentTime() > 2.0f; }, 20s));
  const float before = player().getCurrentTime();
  bool exited = false;
  // The quit runs from inside the event loop started below. The 15 s timer ends the loop with 7,
  // so a quit that never ends it fails the check instead of hanging.
  QTimer::singleShot(0, [&] { app_->mainMenu().action("menuQuit")->trigger(); });
  QTimer::singleShot(15000, [] { QCoreApplication::exit(7); });
  exited = QCoreApplication::exec() == 0;
  EXPECT_TRUE(exited);
  EXPECT_FALSE(prefs_->hasUserValue("QuitOnClose"));
  EXPECT_FALSE(prefs_->boolForKey("QuitOnClose"));
  EXPECT_FALSE(app_->playerWindow().isVisible());
  EXPECT_EQ(player().playerState(), engine::kStateStopped);
  // The bookmark is read back from a fresh store on disk, so the position must have been written
  // before the loop ended.
  player::BookmarkStore store(home_.dataHome() + "/Solvimedia");
  ASSERT_TRUE(store.load());
  const auto position = store.position(player::absoluteString(QUrl::fromLocalFile(clip)));
  ASSERT_TRUE(position);
  // Playback ran on after `before` was read, so any later position within half a second below it
  // passes.
  EXPECT_GE(*position, before - 0.5);
}

TEST_F(AppControllerTest, ASecondStopWhileStoppingKeepsThePositionOfTheFirst) {
  launch();
  const QString clip = copyOf(home_, testsupport::longClip(), "long.mkv");
  play(clip);
  ASSERT_TRUE(processEventsUntil([&] { return player().getCurrentTime() > 2.0f; }, 20s));
  const float before = player().getCurrentTime();
  player().stop();
  // Two stops in a row, as a quit and a window close both send. The stored position must still be
  // near the first stop's.
  player().stop();  // the quit and the window's close both stop
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
  player::BookmarkStore store(home_.dataHome() + "/Solvimedia");
  ASSERT_TRUE(store.load());
  const auto position = store.position(player::absoluteString(QUrl::fromLocalFile(clip)));
  ASSERT_TRUE(position);
  // A second stop that saved a later or reset position would move this outside the 0.5 s margin.
  EXPECT_NEAR(*position, before, 0.5);
}

TEST_F(AppControllerTest, AFileHandedOverWhileTheOpenPanelShowsClosesItAndPlays) {
  launch();
  app_->showOpenFilePanel();
  QFileDialog* panel = nullptr;
  ASSERT_TRUE(processEventsUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) panel = d;
    }
    return panel != nullptr;
  }));
  // The start window gives way while the open panel is up.
  EXPECT_FALSE(app_->startWindow().isVisible());
  EXPECT_EQ(panel->windowTitle(), "Open Media Files");
  // Media and subtitles of either case, and everything.
  const QStringList filters = panel->nameFilters();
  // Four filters: the first lists media and subtitle patterns in both cases, and the last one ends
  // in "(*)" for every file.
  ASSERT_EQ(filters.size(), 4);
  for (const char* pattern : {"*.mkv", "*.MKV", "*.srt", "*.SRT"}) {
    // A pattern counts when it sits between spaces, right after "(", or right before ")" inside
    // the first filter's list.
    EXPECT_TRUE(filters[0].contains(QString(" ") + pattern + " ") ||
                filters[0].contains(QString("(") + pattern + " ") ||
                filters[0].contains(QString(" ") + pattern + ")"))
        << pattern << " in " << filters[0].toStdString();
  }
  EXPECT_TRUE(filters[3].endsWith("(*)"));

  const QString clip = copyOf(home_, testsupport::clipWithChaptersAndSubtitles(), "clip.mkv");
  // openFiles answers false while the panel is up. The panel is closed first, and the file then
  // plays anyway.
  EXPECT_FALSE(app_->openFiles({clip}));  // the panel first gives way
  ASSERT_TRUE(processEventsUntil([&] { return !panel->isVisible(); }));
  ASSERT_TRUE(processEventsUntil([&] { return playing(); }, 20s))
      << alerts_.texts.join('|').toStdString();
  EXPECT_EQ(player().getMediaPath(), clip);
}

// The open-URL panel from the File menu: a web page typed into it is looked
// up with the real yt-dlp, its video plays in the player window, and the
// page's title names that window.
TEST_F(AppControllerTest, APageOpenedFromTheURLPanelPlaysAndItsTitleNamesTheWindow) {
  // Without yt-dlp the test skips, except when CI is "true", where its absence is a failure.
  if (QStandardPaths::findExecutable("yt-dlp").isEmpty()) {
    if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "yt-dlp is missing";
    GTEST_SKIP() << "yt-dlp is not installed";
  }
  QTemporaryDir site;
  ASSERT_TRUE(QFile::copy(testsupport::longClip(), site.filePath("clip.mkv")));
  testsupport::HttpServer server(site.path());
  // The page's title uses HTML entities: "&amp;" and "&#8211;" must become "&" and an en dash
  // (U+2013) in the window title.
  server.serve("show/episode",
               "<!DOCTYPE html><html><head><title>Fish &amp; Chips &#8211; 4</title></head>"
               "<body><video src=\"/clip.mkv\"></video></body></html>",
               "text/html; charset=utf-8");
  launch();
  app_->mainMenu().action("menuOpenURL")->trigger();
  network::OpenURLController& url = app_->services().urlController();
  ASSERT_TRUE(processEventsUntil([&] { return url.panel().isVisible(); }));
  EXPECT_FALSE(app_->startWindow().isVisible());
  url.panel().urlBox()->lineEdit()->setText(server.url("show/episode"));
  QTest::mouseClick(url.panel().okButton(), Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return playing(); }, 60s))
      << alerts_.texts.join('|').toStdString();
  // The player gets the video URL found in the page, not the page's own address.
  EXPECT_EQ(player().getMediaPath(), server.url("clip.mkv"));
  EXPECT_TRUE(processEventsUntil([&] { return app_->playerWindow().isVisible(); }));
  ASSERT_TRUE(processEventsUntil(
      [&] {
        return app_->playerWindow().windowTitle().startsWith(
            QStringLiteral("Fish & Chips \u2013 4"));
      },
      60s))
      << app_->playerWindow().windowTitle().toStdString();
  EXPECT_FALSE(url.isPanelVisible());
  // The typed page address heads the panel's URL list.
  EXPECT_EQ(url.urlList().value(0), server.url("show/episode"));
}

TEST_F(AppControllerTest, WithoutAPictureTheTimeUnderThePointerShowsAsText) {
  // A long auto-hide time keeps the controls up while the pointer moves over the slider.
  prefs_->setValue("CtrlUIAutoHideTime", 100.0);
  // A 20 s 330 Hz sine tone encoded as Vorbis: a file with sound and no picture.
  const QString tone = testsupport::makeFixture(
      "tone-20s.ogg", {"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000", "-t", "20",
                       "-c:a", "libvorbis"});
  launch();
  const struct {
    const char* name;
    QString path;
    bool previews;
    double length;  // tells this file from the one before while they switch
  } rows[] = {{"an audio file", tone, true, 20},
              {"previews switched off", testsupport::longClip(), false, 60}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row's ShowSeekPreview value is set before its file opens.
    prefs_->setValue("ShowSeekPreview", row.previews);
    // An audio file shows the window but draws no picture in it.
    ASSERT_TRUE(app_->openFiles({row.path}));
    ASSERT_TRUE(processEventsUntil([&] { return playing() && app_->playerWindow().isVisible(); }));
    controls::ControlUIView& controlUI = app_->controlUI();
    controls::HudSlider* slider = controlUI.panel()->timeSlider;
    // This file's length on the slider (not the last file's, which plays
    // on while the switch is under way).
    ASSERT_TRUE(processEventsUntil([&] {
      const double length = player().mediaInfo().length();
      return slider->isEnabled() && std::abs(length - row.length) < 0.5 &&
             std::abs(slider->maximumValue() - length) < 0.01;
    }));
    // The window takes the new file's shape first.
    QWidget& window = app_->playerWindow();
    // The wait ends when the geometry stays the same across a 200 ms pause, so the pointer below
    // lands on the slider's final place. A timeout is ignored.
    processEventsUntil([&] {
      const QRect before = window.geometry();
      QTest::qWait(200);
      return window.geometry() == before;
    });
    controlUI.showUp();
    // The pointer goes to the slider's centre, so the label should show half the length: 10 s of
    // the tone reads 00:00:10, give or take 1.5 s.
    QCursor::setPos(slider->mapToGlobal(QPoint(slider->width() / 2, slider->height() / 2)));
    QLabel* label = controlUI.hintTimeLabel();
    const double half = player().mediaInfo().length() / 2;
    ASSERT_TRUE(processEventsUntil([&] { return label->isVisible(); }));
    // hh:mm:ss of the pointed time, give or take a second of pixel rounding.
    const QTime t = QTime::fromString(label->text(), "hh:mm:ss");
    ASSERT_TRUE(t.isValid()) << label->text().toStdString();
    EXPECT_NEAR(QTime(0, 0).secsTo(t), half, 1.5);
    // Only the text label shows: the picture hint stays hidden and holds no time.
    EXPECT_FALSE(controlUI.hintViewController()->hintView()->isVisible());
    EXPECT_FALSE(controlUI.hintViewController()->hasHintTime());
    // Leaving the slider takes the text away.
    QCursor::setPos(window.mapToGlobal(QPoint(window.width() / 2, 10)));
    EXPECT_TRUE(processEventsUntil([&] { return !label->isVisible(); }));
  }
}

}  // namespace

namespace {

// Line breaks, \r\n counting as one, become single spaces, and "&" is doubled so Qt shows it
// instead of taking it as a mnemonic. 100 characters become 79 plus an ellipsis, and right-to-left
// text passes through unchanged.
TEST(MenuItemTitle, OneLineMenuSafeAndNotTooLong) {
  const struct {
    QString in, want;
  } rows[] = {
      {"Commentary", "Commentary"},
      {"Line one\nline two\r\nthree", "Line one line two three"},
      {"Rock & Roll", "Rock && Roll"},
      {QString(100, QLatin1Char('x')), QString(79, QLatin1Char('x')) + QChar(0x2026)},
      {QString::fromUtf8("עברית ערבית"), QString::fromUtf8("עברית ערבית")},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(controls::menuItemTitle(row.in), row.want) << row.in.toStdString();
  }
}

TEST_F(AppControllerTest, TheTrackAndChapterListsFollowThePlaybackAndChooseForIt) {
  launch();
  play(copyOf(home_, testsupport::clipWithChaptersAndSubtitles(), "clip.mkv"));
  // Pausing keeps the short clip from ending while the menus are used.
  player().togglePlayPause();  // the clip is short: choose at leisure
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStatePaused; }));
  controls::TrackListMenus& lists = app_->controlUI().trackMenus();
  const engine::PlayingInfo& playing = player().mediaInfo().playingInfo();
  auto titles = [](const QMenu* menu) {
    QStringList t;
    for (const QAction* a : menu->actions()) t << (a->isSeparator() ? "-" : a->text());
    return t;
  };
  // Three chapter entries mean the lists have been filled from the playing file.
  ASSERT_TRUE(processEventsUntil([&] { return lists.chapters()->actions().size() == 3; }));
  EXPECT_EQ(titles(lists.audio()), (QStringList{"1: Main [eng]", "2: Commentary [jpn]"}));
  EXPECT_EQ(controls::TrackListMenus::checkedItem(lists.audio()), lists.audio()->actions()[0]);
  EXPECT_EQ(lists.video()->actions().size(), 1);
  // After the two subtitle tracks come a separator and "Disable", four entries in all.
  EXPECT_EQ(titles(lists.subtitles()).mid(2), (QStringList{"-", "Disable"}));
  EXPECT_EQ(lists.subtitles()->actions().size(), 4);
  EXPECT_TRUE(app_->mainMenu().action("menuSwitchSub")->isEnabled());
  // The chapters' starts are ticks on the time slider.
  controls::HudSlider* slider = app_->controlUI().panel()->timeSlider;
  // Each chapter start is a tick on the time slider: 0, 0.6 and 1.2 s.
  EXPECT_EQ(slider->ticks(), (QList<double>{0, 0.6, 1.2}));

  // Choosing from a list: the engine takes it, the check mark and OSD follow.
  lists.audio()->actions()[1]->trigger();
  EXPECT_TRUE(processEventsUntil([&] { return playing.currentAudioID() == 2; }));
  EXPECT_EQ(controls::TrackListMenus::checkedItem(lists.audio()), lists.audio()->actions()[1]);
  // Choosing from the menu moves the check mark and puts "Audio <title>" on the OSD.
  EXPECT_EQ(osdText(), "Audio 2: Commentary [jpn]");

  // The subtitle key cycles the list, "Disable" included, and the engine's
  // track is the checked one each time.
  QAction* step = app_->mainMenu().action("menuSwitchSub");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QAction* before = controls::TrackListMenus::checkedItem(lists.subtitles());
    const qint64 from = before ? before->data().toLongLong() : -1;
    // The next item follows the checked one's data: 1 would give 2, which reaches 2, so "Disable"
    // (−1) comes next, and −1 gives 0. Four presses go round the whole list once.
    const qint64 want = from + 1 >= 2 ? -1 : from + 1;
    step->trigger();
    const QAction* now = controls::TrackListMenus::checkedItem(lists.subtitles());
    ASSERT_TRUE(now);
    EXPECT_EQ(now->data().toLongLong(), want);
    // The engine's subtitle ID, with none read as −1, must equal the newly checked item's data.
    EXPECT_EQ(playing.currentSubID().value_or(-1), want);
    EXPECT_EQ(osdText(), "Sub: " + now->text());
  }

  // A chapter seeks to its start in whole seconds.
  QAction* last = lists.chapters()->actions()[2];
  EXPECT_TRUE(last->text().startsWith("End [")) << last->text().toStdString();
  last->trigger();
  // The last chapter starts at 1.2 s, and the seek is expected to land within 0.15 s of 1.0.
  EXPECT_TRUE(processEventsUntil([&] { return std::abs(playing.currentTime() - 1.0) < 0.15; }))
      << playing.currentTime();
  EXPECT_EQ(osdText(), "Chapter: End");

  // Stopped: the lists empty and their commands go grey.
  player().stop();
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
  // After stop, the lists are empty, their commands are disabled and the slider has no ticks.
  EXPECT_TRUE(lists.audio()->isEmpty());
  EXPECT_TRUE(lists.chapters()->isEmpty());
  EXPECT_FALSE(lists.chapters()->menuAction()->isEnabled());
  EXPECT_FALSE(app_->mainMenu().action("menuSwitchSub")->isEnabled());
  EXPECT_TRUE(slider->ticks().isEmpty());
}

// An unsure subtitle is asked about where the user sees it: over the player
// window in full screen (which floats above other windows) when a subtitle
// is added to the playing film, and on its own when a film opens while that
// window is minimised.
TEST_F(AppControllerTest, AnUnsureSubtitleIsAskedAboutWhereTheUserSeesIt) {
  testsupport::WindowManager windowManager;
  launch();
  play(copyOf(home_, testsupport::longClip(), "first.mkv"));
  // Every detection counts as unsure from now on.
  prefs_->setValue(subtitles::kTextSubCharsetConfidenceThreshKey, 1.0);
  // The text is encoded with the catalogue's encodeText. If that yields nothing, "x" is written
  // instead.
  const QByteArray russian = subtitles::encodeText(QStringLiteral("1\n00:00:00,000 --> "
                                                                  "00:01:00,000\nЩука съела "
                                                                  "ёжика.\n"),
                                                   1282)
                                 .value_or("x");
  // Copies the clip as <name>.mkv with a same-named .srt beside it in the media folder, so opening
  // the film picks up the subtitle.
  const auto filmWithSubtitle = [&](const QString& name) {
    const QString film = copyOf(home_, testsupport::longClip(), name + ".mkv");
    QFile f(home_.path() + "/media/" + name + ".srt");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(russian);
    return film;
  };
  struct Asked {
    int times = 0;
    QWidget* parent = nullptr;
    bool active = false;
    bool fullScreen = false;
    QString preview;
  };
  // Registers a one-shot answer for the next modal dialog. It records how many times it was asked,
  // the dialog's parent, whether the player window was full screen, whether the dialog became
  // active, and the preview text. It then runs `meanwhile` and clicks OK.
  const auto answerWhenAsked = [this](Asked& asked, std::function<void()> meanwhile = {}) {
    testsupport::whenModalDialogShows([this, &asked, meanwhile](QDialog& dialog) {
      ++asked.times;
      asked.parent = dialog.parentWidget();
      asked.fullScreen = app_->playerWindow().isFullScreen();
      asked.active = processEventsUntil([&] { return dialog.isActiveWindow(); });
      asked.preview = dialog.findChild<QPlainTextEdit*>()->toPlainText();
      if (meanwhile) meanwhile();
      dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
  };

  display::RootLayerView* root = app_->getDisplayViewRoot();
  ASSERT_TRUE(root->toggleFullScreen());
  ASSERT_TRUE(processEventsUntil([&] { return app_->playerWindow().isFullScreen(); }));
  // A subtitle added to the playing film in full screen.
  Asked inFullScreen;
  answerWhenAsked(inFullScreen);
  filmWithSubtitle("second");
  player().loadSubFile(home_.path() + "/media/second.srt");
  // Checked with no wait after loadSubFile, so the question is asked and answered within that
  // call.
  EXPECT_EQ(inFullScreen.times, 1);
  EXPECT_TRUE(inFullScreen.fullScreen);
  // In full screen, the question's parent is the player window.
  EXPECT_EQ(inFullScreen.parent, &app_->playerWindow());
  EXPECT_TRUE(inFullScreen.active);
  EXPECT_FALSE(inFullScreen.preview.isEmpty());

  if (app_->playerWindow().isFullScreen()) root->toggleFullScreen();
  app_->playerWindow().showMinimized();
  ASSERT_TRUE(processEventsUntil([&] { return app_->playerWindow().isMinimized(); }));
  Asked minimised;
  answerWhenAsked(minimised);
  ASSERT_TRUE(app_->openFiles({filmWithSubtitle("third")}));
  EXPECT_TRUE(processEventsUntil([&] { return minimised.times == 1; }, 20s));
  // With the player window minimised, the question has no parent, yet it must still become the
  // active window.
  EXPECT_EQ(minimised.parent, nullptr);
  EXPECT_TRUE(minimised.active);

  // Files handed over while the question runs (another launch, the bus) are
  // opened once it is answered.
  ASSERT_TRUE(processEventsUntil([&] { return playing(); }, 20s));
  app_->playerWindow().showNormal();
  ASSERT_TRUE(processEventsUntil([&] { return !app_->playerWindow().isMinimized(); }));
  const QString handedOver = copyOf(home_, testsupport::longClip(), "handed.mkv");
  Asked withHandOver;
  // A file handed over while the question is showing must be held until the question is answered,
  // then opened.
  answerWhenAsked(withHandOver, [&] { app_->openFiles({handedOver}); });
  ASSERT_TRUE(app_->openFiles({filmWithSubtitle("fourth")}));
  EXPECT_TRUE(processEventsUntil([&] { return withHandOver.times == 1; }, 20s));
  EXPECT_TRUE(
      processEventsUntil([&] { return player().getMediaPath() == handedOver && playing(); }, 20s))
      << player().getMediaPath().value_or("none").toStdString();
  // handed.mkv has no subtitle beside it, so opening it asks nothing and the count stays at one.
  EXPECT_EQ(withHandOver.times, 1);
}

}  // namespace
