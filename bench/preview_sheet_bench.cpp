// The preview sheet end to end in the player window, against the contact-sheet
// command for the same grid and cell size, in one run.
//
// The whole application runs in this process (player window, engine,
// controller, menus) on the "typical download" files the thumbnail benchmark
// makes (x264 veryfast CRF 23, a key frame every 10 s): 1080p at 25 fps for
// 120 s and 4K at 5 fps for 60 s. Each round, for each file in turn:
//   sheet     the file plays; the "Preview Sheet" menu command is triggered:
//             from the trigger to the last cell painted in the sheet's
//             window, picture or "No picture" mark (a file with fewer key
//             frames than cells has marks); "first" is up to the first
//             picture painted;
//   contact   with playback paused, `solvimedia --contact-sheet FILE` with the
//             sheet's count, columns and cell width, run as its own process:
//             its wall time, start to exit.
// The two sides are alternated (odd rounds run the contact sheet first), and
// the files alternate too, so every sheet is made anew. Figures are medians.
// Targets: the sheet within 1.2 times the contact sheet; the first cell
// within 100 ms.
//
// Run it under tools/with-test-services (it needs $DISPLAY):
//   tools/with-test-services build/release/bench/bench_preview_sheet [media folder] [rounds]
// The media folder defaults to ./thumbnail_bench_media (shared with
// bench_thumbnails); missing files are made with the ffmpeg command line.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/app_controller.h"
#include "app/app_services.h"
#include "app/main_menu.h"
#include "display/root_layer_view.h"
#include "in_app_bench.h"
#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "player/player_controller.h"
#include "thumbnails/clicked_image_view.h"
#include "thumbnails/diagnostics.h"
#include "thumbnails/flipped_ns_view.h"
#include "thumbnails/preview_controller.h"

namespace {

using benchsupport::make1080pTypical;
using benchsupport::makeTypicalMedia;
using benchsupport::PrintedAlerts;
using benchsupport::processEventsUntil;
using benchsupport::usePrivateHome;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Notes when each cell of the sheet's view (picture or mark) first paints.
class CellPaints : public QObject {
 public:
  explicit CellPaints(thumbnails::PreviewController& preview) : preview_(preview) {}
  void reset() {
    painted_.clear();
    first_ = last_ = Clock::time_point();
  }
  int count() const { return static_cast<int>(painted_.size()); }
  Clock::time_point first() const { return first_; }
  Clock::time_point last() const { return last_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A cell is a picture, or the "No picture" mark of a time the file has
    // no key frame of its own for.
    const thumbnails::FlippedNSView* view = preview_.contentView();
    if (event->type() == QEvent::Paint && view && watched->parent() == view &&
        !painted_.count(watched)) {
      for (int i = 0; i < view->grid().count(); ++i) {
        if (view->cell(i) != watched) continue;
        const Clock::time_point now = Clock::now();
        if (first_ == Clock::time_point() && view->picture(i)) first_ = now;
        painted_.insert(watched);
        last_ = now;
        break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  thumbnails::PreviewController& preview_;
  std::set<QObject*> painted_;
  Clock::time_point first_;
  Clock::time_point last_;
};

struct Figures {
  std::vector<double> sheet, first, contact;
  QString grid;
  thumbnails::SheetGrid sheetGrid;  // of the first sheet made
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no $DISPLAY: run it under tools/with-test-services\n");
    return 2;
  }
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("thumbnail_bench_media");
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  fs::create_directories(folder);

  QTemporaryDir home;
  if (!usePrivateHome(home)) return 1;

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  platform::Logger::shared().setConsoleEnabled(false);
  thumbnails::setDiagnosticSink([](const std::string&) {});

  struct File {
    const char* label;
    QString path;
  };
  const File files[] = {
      {"1080p", makeTypicalMedia(folder, "bench_1080p_veryfast.mp4",
                                 "testsrc2=size=1920x1080:rate=25:duration=120", "250")},
      {"4K", makeTypicalMedia(folder, "bench_2160p_veryfast.mp4",
                              "testsrc2=size=3840x2160:rate=5:duration=60", "50")},
  };
  constexpr int kFiles = sizeof(files) / sizeof(files[0]);

  platform::Preferences& prefs = platform::Preferences::standard();
  parameters::registerAllDefaults(prefs);
  PrintedAlerts alerts;
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  app::AppOptions options;
  options.alerts = &alerts;
  auto app = std::make_unique<app::AppController>(out, err, options);
  app->applicationDidFinishLaunching({}, {});
  player::PlayerController& player = app->playerController();
  thumbnails::PreviewController& preview = app->services().previewController();
  QAction* command = app->mainMenu().action("menuShowPreviewWnd");
  if (!command) {
    std::fprintf(stderr, "no \"menuShowPreviewWnd\" command\n");
    return 1;
  }
  CellPaints paints(preview);
  application.installEventFilter(&paints);
  const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
  QTemporaryDir sheets;

  Figures figures[kFiles];
  for (int round = 0; round < rounds; ++round) {
    for (int f = 0; f < kFiles; ++f) {
      const File& file = files[f];
      Figures& fig = figures[f];
      if (!app->openFiles({file.path}) ||
          !processEventsUntil(
              [&] {
                return player.playerState() == engine::kStatePlaying && app->getDisplayViewRoot() &&
                       app->getDisplayViewRoot()->displaying() && command->isEnabled();
              },
              30000)) {
        std::fprintf(stderr, "%s did not play in the window\n", file.label);
        return 1;
      }
      processEventsUntil([] { return false; }, 500);  // settled

      auto runSheet = [&]() -> bool {
        const int made = preview.sheetsMade();
        paints.reset();
        const Clock::time_point start = Clock::now();
        command->trigger();
        const bool done = processEventsUntil(
            [&] {
              return preview.isVisible() && !preview.previewPending() &&
                     paints.count() == preview.contentView()->grid().count();
            },
            120000);
        if (!done || preview.sheetsMade() != made + 1) {
          std::fprintf(stderr, "%s: the sheet was not made (%d of %d cells painted)\n", file.label,
                       paints.count(), preview.contentView()->grid().count());
          return false;
        }
        fig.sheetGrid = preview.contentView()->grid();
        fig.sheet.push_back(msBetween(start, paints.last()));
        fig.first.push_back(msBetween(start, paints.first()));
        command->trigger();  // closes it, resuming playback
        processEventsUntil([&] { return !preview.isVisible(); }, 10000);
        return true;
      };
      auto runContact = [&]() -> bool {
        // The sheet leaves playback paused while it is made: so does this side.
        if (player.playerState() == engine::kStatePlaying) player.togglePlayPause();
        processEventsUntil([&] { return player.playerState() == engine::kStatePaused; }, 5000);
        const thumbnails::SheetGrid& grid = fig.sheetGrid;
        QProcess contact;
        contact.setProcessChannelMode(QProcess::SeparateChannels);
        const QStringList arguments = {"--contact-sheet",
                                       file.path,
                                       "--count",
                                       QString::number(grid.count()),
                                       "--columns",
                                       QString::number(grid.columns),
                                       "--width",
                                       QString::number(qRound(grid.cellWidth * scale)),
                                       "-o",
                                       sheets.filePath("contact.png")};
        const Clock::time_point start = Clock::now();
        contact.start(QStringLiteral(SOLVIMEDIA_BINARY), arguments);
        const bool finished = contact.waitForFinished(120000);
        const Clock::time_point end = Clock::now();
        if (!finished || contact.exitStatus() != QProcess::NormalExit || contact.exitCode() != 0) {
          std::fprintf(stderr, "%s: --contact-sheet failed: %s\n", file.label,
                       contact.readAllStandardError().constData());
          return false;
        }
        fig.contact.push_back(msBetween(start, end));
        fig.grid = QString::fromUtf8(contact.readAllStandardOutput()).trimmed().replace('\n', "; ");
        return true;
      };
      // The first round makes the sheet first: the contact sheet takes its grid.
      const bool contactFirst = round % 2 == 1;
      const bool ok = contactFirst ? runContact() && runSheet() : runSheet() && runContact();
      if (!ok) return 1;
      player.stop();
      processEventsUntil([&] { return player.playerState() == engine::kStateStopped; }, 10000);
    }
  }

  std::printf(
      "preview sheet in the player window (Xvfb) against --contact-sheet, %d rounds, "
      "medians\n",
      rounds);
  int failures = 0;
  for (int f = 0; f < kFiles; ++f) {
    const Figures& fig = figures[f];
    std::printf("  %s: %s\n", files[f].label, qPrintable(fig.grid));
  }
  std::printf("  %-6s %6s %12s %12s %8s %12s  %s\n", "file", "cells", "sheet (last)", "contact",
              "ratio", "first cell", "targets (<= 1.2x, first <= 100 ms)");
  for (int f = 0; f < kFiles; ++f) {
    const Figures& fig = figures[f];
    const double sheet = median(fig.sheet);
    const double contact = median(fig.contact);
    const double first = median(fig.first);
    const double ratio = contact > 0 ? sheet / contact : 0;
    const bool ratioMet = ratio <= 1.2;
    const bool firstMet = first <= 100;
    if (!ratioMet || !firstMet) ++failures;
    std::printf("  %-6s %6d %9.0f ms %9.0f ms %7.2fx %9.1f ms  ratio %s, first %s\n",
                files[f].label, fig.sheetGrid.count(), sheet, contact, ratio, first,
                ratioMet ? "yes" : "NO", firstMet ? "yes" : "NO");
  }
  for (int f = 0; f < kFiles; ++f) {
    const Figures& fig = figures[f];
    std::printf("  %s each round: sheet", files[f].label);
    for (double v : fig.sheet) std::printf(" %.0f", v);
    std::printf(" ms; contact");
    for (double v : fig.contact) std::printf(" %.0f", v);
    std::printf(" ms; first");
    for (double v : fig.first) std::printf(" %.0f", v);
    std::printf(" ms\n");
  }
  application.removeEventFilter(&paints);
  app.reset();
  return failures == 0 ? 0 : 3;
}
