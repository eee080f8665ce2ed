// The preview sheet over the player window on the real X server, the real
// engine and the real thumbnail pipeline: it pauses playback, fills a grid
// with key frames spread over the whole file, marks the position, seeks on a
// click or a key and resumes what it paused; it is kept for the same file and
// made anew for another; bad files end with every cell showing a picture at or
// before its time or a "No picture" mark. "Save…" writes the sheet as a PNG
// of the same grid; a write that fails says why and keeps the sheet.
#include "thumbnails/preview_controller.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "controls/control_ui_view.h"
#include "display/player_window.h"
#include "platform/usage_events.h"
#include "player/player_session.h"
#include "thumbnails/clicked_image_view.h"
#include "thumbnails/flipped_ns_view.h"
#include "thumbnails/sheet_grid.h"
#include "thumbnails/thumbnail_manager.h"
#include "thumbnails/video_probe.h"

namespace {

using namespace std::chrono_literals;
using testsupport::processEventsUntil;
using thumbnails::ClickedImageView;
using thumbnails::FlippedNSView;

// Key frames of the long clip are one second apart: a picture is at most
// this much before its cell's time.
constexpr double kKeyFrameGap = 1.05;

class PreviewControllerTest : public playertest::PlayerSession {
 protected:
  void SetUp() override {
    PlayerSession::SetUp();
    platform::resetEventCounts();
  }
  void TearDown() override {
    if (controlUI_) {
      controlUI_->detach();
      player().setControlUI(nullptr);
    }
    preview_.reset();
    PlayerSession::TearDown();
    controlUI_.reset();
    hooks_.reset();
    window_.reset();
  }

  // The window with its controller and the sheet, wired as the program does.
  void openWindow() {
    window_ = std::make_unique<display::PlayerWindow>();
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
    preview_ = std::make_unique<thumbnails::PreviewController>(player(), *prefs_);
    preview_->setControlUI(controlUI_.get());
    preview_->setPlayerWindow(window_.get());
    controlUI_->setPreviewController(preview_.get());
  }

  void play(const QString& path) {
    if (!window_) openWindow();
    openAndStart(path);
    ASSERT_TRUE(processEventsUntil([&] {
      return player().playerState() == engine::kStatePlaying && window_->isVisible() &&
             player().mediaInfo().length() > 0;
    }));
  }

  bool playing() { return player().playerState() == engine::kStatePlaying; }
  bool paused() { return player().playerState() == engine::kStatePaused; }

  void seekAndWait(float seconds) {
    // Seeks are refused until the engine said the file can be sought.
    ASSERT_TRUE(processEventsUntil([&] { return player().mediaInfo().seekable(); }));
    player().seekTo(seconds, 2);
    ASSERT_TRUE(processEventsUntil([&] {
      return std::abs(player().getCurrentTime() - seconds) < kKeyFrameGap;
    })) << player().getCurrentTime();
  }

  void pause() {
    if (playing()) player().togglePlayPause();
    ASSERT_TRUE(processEventsUntil([&] { return paused(); }));
  }

  // Asks for the sheet and waits until it shows with every cell filled.
  void openSheet() {
    preview_->showPreviewWnd();
    ASSERT_TRUE(processEventsUntil(
        [&] { return preview_->isVisible() && !preview_->previewPending(); }, 30s))
        << "visible " << preview_->isVisible() << " pending " << preview_->previewPending();
  }

  FlippedNSView& view() { return *preview_->contentView(); }
  const thumbnails::SheetGrid& grid() { return view().grid(); }

  // The time cell `i` stands for on a sheet of the playing file.
  double cellTime(int i) { return (i + 0.5) * player().mediaInfo().length() / grid().count(); }

  // The time label drawn over cell `i`.
  QLabel* labelOf(int i) {
    const thumbnails::SheetPoint cell = grid().cellOrigin(i);
    const QRect rect(cell.x, cell.y, grid().cellWidth, grid().cellHeight);
    for (QLabel* label : view().findChildren<QLabel*>()) {
      if (label->geometry().bottomRight() != rect.bottomRight() - QPoint(3, 3)) continue;
      return label;
    }
    return nullptr;
  }

  std::unique_ptr<display::PlayerWindow> window_;
  std::unique_ptr<display::WindowApplicationHooks> hooks_;
  std::unique_ptr<controls::ControlUIView> controlUI_;
  std::unique_ptr<thumbnails::PreviewController> preview_;
};

TEST_F(PreviewControllerTest, TheSheetPausesAndShowsTheWholeFileInTimeOrderWithThePositionMarked) {
  play(testsupport::longClip());
  seekAndWait(31);
  preview_->showPreviewWnd();
  EXPECT_TRUE(paused()) << "opening the sheet pauses playback";
  EXPECT_TRUE(preview_->autoResume());
  ASSERT_TRUE(processEventsUntil(
      [&] { return preview_->isVisible() && !preview_->previewPending(); }, 30s));

  // The grid of the screen and the 4:3 picture at the Large size.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(grid(), thumbnails::previewSheetGrid(screen.width(), screen.height(), 2, 160, 120));
  EXPECT_EQ(preview_->previewWnd()->size(), QSize(grid().contentWidth(), grid().contentHeight()));
  EXPECT_TRUE(screen.contains(preview_->previewWnd()->geometry()));
  EXPECT_EQ(preview_->previewWnd()->accessibleName(), "Preview");

  const int n = grid().count();
  ASSERT_GT(n, 4);
  double previous = -1;
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    ClickedImageView* cell = view().picture(i);
    ASSERT_NE(cell, nullptr);
    // A key frame at or before the cell's time, never a later one.
    EXPECT_LE(cell->time(), cellTime(i) + 0.01);
    EXPECT_GT(cell->time(), cellTime(i) - kKeyFrameGap);
    EXPECT_GT(cell->time(), previous);
    previous = cell->time();
    EXPECT_FALSE(cell->image().isNull());
    EXPECT_EQ(cell->accessibleName(),
              "Seek to " + thumbnails::hintTimeText(static_cast<int64_t>(cell->time())));
    QLabel* label = labelOf(i);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), thumbnails::hintTimeText(static_cast<int64_t>(cell->time())));
  }
  // Spread over the whole file: the last picture is within a cell of the end.
  EXPECT_GT(previous, player().mediaInfo().length() * (n - 1) / n - kKeyFrameGap);

  // The marker: left of the first cell whose time lies after the position.
  const int k = thumbnails::cellsBefore(grid(), view().duration(), view().curTime());
  EXPECT_NEAR(view().curTime(), 31, kKeyFrameGap);
  const thumbnails::SheetPoint next = grid().cellOrigin(k);
  EXPECT_EQ(view().markerStart(), QPoint(next.x - grid().border + grid().border / 2, next.y));
  EXPECT_EQ(view().markerEnd(), view().markerStart() + QPoint(0, grid().cellHeight));
  EXPECT_FALSE(view().cleared());
  EXPECT_EQ(platform::eventCount("VideoSummaryView"), 1);
  EXPECT_EQ(platform::lastEventParameters("thumb_size").value("Thumb Size"), "Large");
}

TEST_F(PreviewControllerTest, TheMarkerStandsBeforeTheFirstCellAmongTheCellsAndAfterTheLast) {
  play(testsupport::longClip());
  pause();
  struct Row {
    const char* name;
    float seekTo;
  };
  const Row rows[] = {{"start", 0}, {"middle", 31}, {"end", 59.6f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    seekAndWait(row.seekTo);
    openSheet();
    const int n = grid().count();
    const int k = thumbnails::cellsBefore(grid(), view().duration(), view().curTime());
    const QPoint start = view().markerStart();
    const int half = grid().border / 2;
    if (row.seekTo == 0) {
      EXPECT_EQ(k, 0);
      EXPECT_EQ(start, QPoint(half, grid().border)) << "left of the first cell";
    } else if (row.seekTo > 59) {
      EXPECT_EQ(k, n);
      const thumbnails::SheetPoint last = grid().cellOrigin(n - 1);
      EXPECT_EQ(start, QPoint(last.x + grid().cellWidth + half, last.y))
          << "right of the last cell, in the last row";
    } else {
      EXPECT_GT(k, 0);
      EXPECT_LT(k, n);
      // Between the cell before the position and the one after it.
      EXPECT_LE(view().picture(k - 1)->time(), view().curTime());
      EXPECT_GT(cellTime(k), view().curTime());
      const thumbnails::SheetPoint after = grid().cellOrigin(k);
      EXPECT_EQ(start, QPoint(after.x - grid().border + half, after.y));
    }
    // Closing again: the sheet paused nothing, so nothing resumes.
    preview_->showPreviewWnd();
    EXPECT_FALSE(preview_->isVisible());
    EXPECT_TRUE(paused());
  }
  EXPECT_EQ(preview_->sheetsMade(), 1) << "the same sheet each time";
}

TEST_F(PreviewControllerTest, AClickOnACellSeeksThereClosesTheSheetAndResumesWhatItPaused) {
  play(testsupport::longClip());
  struct Row {
    const char* name;
    bool pausedBefore;
  };
  const Row rows[] = {{"while playing", false}, {"while paused", true}};
  int clicks = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.pausedBefore) pause();
    openSheet();
    ClickedImageView* cell = view().picture(grid().count() - 3);
    ASSERT_NE(cell, nullptr);
    const float time = cell->time();
    QTest::mouseClick(cell, Qt::LeftButton);
    ++clicks;
    EXPECT_FALSE(preview_->isVisible());
    EXPECT_TRUE(processEventsUntil([&] { return row.pausedBefore ? paused() : playing(); }))
        << player().playerState();
    EXPECT_TRUE(processEventsUntil([&] {
      const float now = player().getCurrentTime();
      return now >= time - 0.1f && now < time + 1.5f;
    })) << player().getCurrentTime()
        << " / want " << time;
    EXPECT_EQ(platform::eventCount("preview_seek_to"), clicks);
    EXPECT_EQ(preview_->thumbMgr(), nullptr);
    seekAndWait(5);
  }
}

TEST_F(PreviewControllerTest, EscapeClosesTheSheetAndLeavesPlaybackAsItWas) {
  play(testsupport::longClip());
  struct Row {
    const char* name;
    bool pausedBefore;
  };
  const Row rows[] = {{"playing", false}, {"paused", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.pausedBefore) pause();
    const float before = player().getCurrentTime();
    openSheet();
    QTest::keyClick(&view(), Qt::Key_Escape);
    EXPECT_FALSE(preview_->isVisible());
    EXPECT_TRUE(processEventsUntil([&] { return row.pausedBefore ? paused() : playing(); }));
    // No seek: the position goes on from where it was.
    EXPECT_NEAR(player().getCurrentTime(), before, 2.0);
  }
  EXPECT_EQ(platform::eventCount("preview_close"), 2);
  EXPECT_EQ(platform::eventCount("preview_seek_to"), 0);
}

TEST_F(PreviewControllerTest, TheArrowsMoveAHighlightedCellAndReturnSeeksToIt) {
  play(testsupport::longClip());
  openSheet();
  const int columns = grid().columns;
  // To the first cell: up and left stop at the sheet's edges.
  for (int i = 0; i < grid().rows + 1; ++i) QTest::keyClick(&view(), Qt::Key_Up);
  for (int i = 0; i < columns + 1; ++i) QTest::keyClick(&view(), Qt::Key_Left);
  EXPECT_EQ(view().highlighted(), 0);
  QTest::keyClick(&view(), Qt::Key_Right);
  QTest::keyClick(&view(), Qt::Key_Right);
  QTest::keyClick(&view(), Qt::Key_Down);
  const int want = 2 + columns;
  ASSERT_EQ(view().highlighted(), want);
  EXPECT_EQ(view().accessibleDescription(), view().picture(want)->accessibleName());
  const float time = view().picture(want)->time();
  QTest::keyClick(&view(), Qt::Key_Return);
  EXPECT_FALSE(preview_->isVisible());
  EXPECT_TRUE(processEventsUntil([&] { return playing(); }));
  EXPECT_TRUE(processEventsUntil([&] {
    const float now = player().getCurrentTime();
    return now >= time - 0.1f && now < time + 1.5f;
  })) << player().getCurrentTime()
      << " / want " << time;
}

TEST_F(PreviewControllerTest, TheSameFileReusesTheSheetAnotherFileOrSizeRebuildsIt) {
  play(testsupport::longClip());
  openSheet();
  ClickedImageView* first = view().picture(0);
  preview_->showPreviewWnd();  // closes
  EXPECT_TRUE(processEventsUntil([&] { return playing(); }));

  // Shown again at once, the same cells, no decoding.
  preview_->showPreviewWnd();
  EXPECT_TRUE(preview_->isVisible());
  EXPECT_FALSE(preview_->previewPending());
  EXPECT_EQ(view().picture(0), first);
  EXPECT_EQ(preview_->sheetsMade(), 1);
  EXPECT_EQ(preview_->thumbMgr(), nullptr);
  EXPECT_TRUE(paused());
  // The kept cells still seek.
  ClickedImageView* cell = view().picture(4);
  const float time = cell->time();
  QTest::mouseClick(cell, Qt::LeftButton);
  EXPECT_FALSE(preview_->isVisible());
  EXPECT_TRUE(processEventsUntil([&] {
    const float now = player().getCurrentTime();
    return playing() && now >= time - 0.1f && now < time + 1.5f;
  })) << player().getCurrentTime()
      << " / want " << time;

  // Another size: made anew, with the Small grid.
  prefs_->setValue("ThumbnailSize", 0);
  openSheet();
  EXPECT_EQ(preview_->sheetsMade(), 2);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(grid(), thumbnails::previewSheetGrid(screen.width(), screen.height(), 0, 160, 120));
  preview_->showPreviewWnd();

  // Another file: made anew, its cells within its own 10 seconds.
  play(testsupport::episodeClip());
  openSheet();
  EXPECT_EQ(preview_->sheetsMade(), 3);
  EXPECT_FALSE(view().pictures().isEmpty());
  for (ClickedImageView* c : view().pictures()) EXPECT_LT(c->time(), 10.0f);
}

TEST_F(PreviewControllerTest, ASoundFileOpensNoSheet) {
  if (!window_) openWindow();
  openAndStart(testsupport::audioOnlyClip());
  EXPECT_FALSE(preview_->canShowPreview());
  preview_->showPreviewWnd();
  EXPECT_FALSE(preview_->isVisible());
  EXPECT_FALSE(preview_->autoResume());
  EXPECT_EQ(preview_->sheetsMade(), 0);
  EXPECT_NE(player().playerState(), engine::kStatePaused) << "playback is left alone";
}

TEST_F(PreviewControllerTest, ClosingTheSheetWhileItIsMadeStopsTheWorkAtOnce) {
  play(testsupport::longClip());
  preview_->showPreviewWnd();
  ASSERT_NE(preview_->thumbMgr(), nullptr);
  QElapsedTimer clock;
  clock.start();
  // Escape on the sheet, which may not show yet.
  QTest::keyClick(&view(), Qt::Key_Escape);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_EQ(preview_->thumbMgr(), nullptr);
  EXPECT_TRUE(processEventsUntil([&] { return playing(); }));
  // Frames already on their way to the window are dropped.
  QCoreApplication::processEvents();
  EXPECT_FALSE(preview_->isVisible());
  const int placed = static_cast<int>(view().pictures().size());
  QCoreApplication::processEvents();
  EXPECT_EQ(view().pictures().size(), placed);
  // The next request starts over and completes.
  openSheet();
  EXPECT_EQ(view().pictures().size(), grid().count());
}

// Files the sheet must cope with, straight through the manager: every cell
// ends with a picture at or before its time, or the "No picture" mark, and
// the window shows.
TEST_F(PreviewControllerTest, BadFilesEndWithAPictureAtOrBeforeEachTimeOrANoPictureMark) {
  struct Done : thumbnails::SeekVideoListener {
    void onSeekTo(float) override {}
    void onFrameDone() override { ++done; }
    int done = 0;
  };
  const QString folder = home_.path() + "/bad";
  QDir().mkpath(folder);
  const QString oneFrame = testsupport::makeFixture(
      "preview-one-frame.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-frames:v",
                                "1", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  const QString rawStream = testsupport::makeFixture(
      "preview-raw.h264", {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=12", "-c:v",
                           "libx264", "-g", "25", "-pix_fmt", "yuv420p", "-f", "h264"});
  const QString oneKeyFrame = testsupport::makeFixture(
      "preview-one-key-frame.mp4",
      {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=12", "-c:v", "libx264",
       "-x264-params", "keyint=1000:scenecut=0", "-pix_fmt", "yuv420p"});
  // A transport stream's backward seeks land late: the pictures must still
  // be at or before their times.
  const QString transportStream = testsupport::makeFixture(
      "preview-stream.ts", {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=12", "-c:v",
                            "libx264", "-g", "50", "-pix_fmt", "yuv420p", "-f", "mpegts"});
  const QString deleted = folder + "/deleted.mp4";
  ASSERT_TRUE(QFile::copy(testsupport::longClip(), deleted));
  struct Row {
    const char* name;
    QString path;
    bool deleteAfterStart;
    bool somePicture;
  };
  const Row rows[] = {
      {"a one-frame video", oneFrame, false, true},
      {"a raw H.264 stream", rawStream, false, true},
      {"a single key frame", oneKeyFrame, false, true},
      {"an MPEG-TS file", transportStream, false, true},
      {"no media at all", testsupport::notMediaAtAll(), false, false},
      {"a missing file", folder + "/missing.mp4", false, false},
      // Deleted once the batch is under way: whatever was read shows.
      {"deleted while the sheet is made", deleted, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = QFile::encodeName(row.path).toStdString();
    const std::optional<thumbnails::VideoProbe> probe = thumbnails::probeVideo(path);
    const double duration = probe ? probe->duration / 1e6 : 0;
    QWidget window;
    auto* view = new FlippedNSView(&window);
    Done done;
    {
      thumbnails::ThumbnailManager manager(&window, view, 16, 9, 0);
      manager.start(path, &done, nullptr, 2);
      if (row.deleteAfterStart) QFile::remove(row.path);
      ASSERT_TRUE(processEventsUntil([&] { return done.done == 1; }, 30s));
      EXPECT_TRUE(window.isVisible());
      const thumbnails::SheetGrid& grid = view->grid();
      int pictures = 0;
      for (int i = 0; i < grid.count(); ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        QWidget* cell = view->cell(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->accessibleName().isEmpty());
        if (ClickedImageView* picture = view->picture(i)) {
          ++pictures;
          EXPECT_LE(picture->time(), (i + 0.5) * duration / grid.count() + 0.05);
          EXPECT_GE(picture->time(), 0);
        } else {
          auto* mark = qobject_cast<QLabel*>(cell);
          ASSERT_NE(mark, nullptr);
          EXPECT_EQ(mark->text(), "No picture");
        }
      }
      if (row.somePicture) {
        EXPECT_GT(pictures, 0);
      }
    }
    EXPECT_EQ(done.done, 1);
  }
}

}  // namespace

TEST_F(PreviewControllerTest, SaveWritesTheSheetAsAPngOfItsGridWithEveryPictureInItsCell) {
  play(testsupport::longClip());
  openSheet();
  ASSERT_NE(preview_->saveAction(), nullptr);
  EXPECT_EQ(preview_->saveAction()->text(), "Save…");
  EXPECT_EQ(preview_->saveAction()->shortcut(), QKeySequence(QKeySequence::Save));

  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  const QString target = out.path() + "/saved sheet.png";
  QString suggested;
  int asked = 0;
  preview_->setSaveFileAsker([&](const QString& name) {
    ++asked;
    suggested = name;
    return target;
  });
  // Ctrl+S in the sheet's window.
  preview_->previewWnd()->activateWindow();
  ASSERT_TRUE(processEventsUntil([&] { return preview_->previewWnd()->isActiveWindow(); }));
  QTest::keyClick(preview_->contentView(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(asked, 1);
  EXPECT_EQ(suggested, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/" +
                           QFileInfo(testsupport::longClip()).completeBaseName() + " sheet.png");
  EXPECT_TRUE(alerts_.texts.isEmpty()) << alerts_.texts.join('\n').toStdString();
  EXPECT_TRUE(preview_->isVisible()) << "saving leaves the sheet open";

  const QImage saved(target);
  ASSERT_FALSE(saved.isNull()) << "no PNG at " << target.toStdString();
  ASSERT_EQ(saved.size(), QSize(grid().contentWidth(), grid().contentHeight()));
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"saved sheet.png"})
      << "no temporary file is left";
  // Each cell holds its own picture: compared at points clear of the time
  // label with the cell's picture scaled to the cell.
  const QImage background = saved.copy(0, 0, 1, 1);
  for (int i = 0; i < grid().count(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    ClickedImageView* cell = view().picture(i);
    ASSERT_NE(cell, nullptr);
    const QImage expected = cell->image()
                                .scaled(grid().cellWidth, grid().cellHeight, Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const thumbnails::SheetPoint origin = grid().cellOrigin(i);
    QSet<QRgb> colours;
    double difference = 0;
    int samples = 0;
    for (int y = 2; y < grid().cellHeight / 2; y += 3) {
      for (int x = 2; x < grid().cellWidth - 2; x += 3) {
        const QRgb got = saved.pixel(origin.x + x, origin.y + y);
        const QRgb want = expected.pixel(x, y);
        colours.insert(got);
        difference += std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                      std::abs(qBlue(got) - qBlue(want));
        ++samples;
      }
    }
    EXPECT_GT(colours.size(), 8) << "a blank cell";
    EXPECT_FALSE(colours.contains(background.pixel(0, 0)) && colours.size() == 1);
    EXPECT_LT(difference / samples / 3, 20.0) << "not the cell's picture";
  }
}

TEST_F(PreviewControllerTest, ASaveThatCannotBeWrittenSaysWhyAndLosesNothing) {
  play(testsupport::longClip());
  openSheet();
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  // A folder standing at the chosen name is left as it was.
  const QString folderTarget = out.path() + "/a folder";
  ASSERT_TRUE(QDir().mkpath(folderTarget + "/inside"));
  struct Row {
    const char* name;
    QString target;
  };
  const Row rows[] = {
      {"a system folder", "/proc/solvimedia sheet.png"},
      {"a missing folder", out.path() + "/missing/sheet.png"},
      {"a folder's name", folderTarget},
  };
  const int cells = static_cast<int>(view().pictures().size());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    alerts_.texts.clear();
    preview_->setSaveFileAsker([&](const QString&) { return row.target; });
    preview_->saveAction()->trigger();
    ASSERT_EQ(alerts_.texts.size(), 1);
    const QString prefix = "The sheet could not be saved as \"" + row.target + "\": ";
    EXPECT_TRUE(alerts_.texts[0].startsWith(prefix)) << alerts_.texts[0].toStdString();
    EXPECT_GT(alerts_.texts[0].size(), prefix.size() + 2) << "the reason is given";
    EXPECT_TRUE(preview_->isVisible());
    EXPECT_EQ(view().pictures().size(), cells);
  }
  EXPECT_TRUE(QFileInfo(folderTarget + "/inside").isDir());
  EXPECT_FALSE(QFileInfo::exists("/proc/solvimedia sheet.png"));
  EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"a folder"})
      << "no temporary file is left";

  // Cancelling the dialog writes nothing and says nothing.
  alerts_.texts.clear();
  preview_->setSaveFileAsker([](const QString&) { return QString(); });
  preview_->saveAction()->trigger();
  EXPECT_TRUE(alerts_.texts.isEmpty());
  EXPECT_TRUE(preview_->isVisible());
}
