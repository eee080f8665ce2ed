// Hover thumbnails end to end in the player window, against one key-frame
// decode of the same file, in one run.
//
// The whole application runs in this process (player window, GL video view,
// engine, controller) on the "typical download" files the thumbnail
// benchmark makes (x264 veryfast CRF 23, a key frame every 10 s): 1080p at
// 25 fps for 120 s and 4K at 5 fps for 60 s. For each file:
//   decode  a HintViewManager keeping no pictures, asked for each key frame
//           in turn: from the request to the frame, which is one seek and one
//           key-frame decode and scaling at the hover picture's size (each
//           hover sample follows the decode of its key frame, so both sides
//           share the load of the moment);
//   hover   the playback paused, the real pointer is put on the time slider
//           over each key frame's interval in turn (after leaving the slider
//           and letting the picture go): from the pointer coming to rest to
//           the video surface's first buffer swap after the picture was put
//           in the window, which is when it is on screen ("in window" is the
//           part up to the picture being put in the window).
// The hover side includes the controller's 100 ms debounce by design; the
// bound printed is 100 ms plus 1.5 times the median decode.
//
// Run it under tools/with-test-services (it needs $DISPLAY):
//   tools/with-test-services build/release/bench/bench_hover [media folder]
// The media folder defaults to ./thumbnail_bench_media (shared with
// bench_thumbnails); missing files are made with the ffmpeg command line.

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QOpenGLWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/app_controller.h"
#include "controls/control_ui_view.h"
#include "display/root_layer_view.h"
#include "display/video_view.h"
#include "in_app_bench.h"
#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "player/player_controller.h"
#include "thumbnails/diagnostics.h"
#include "thumbnails/hint_view_controller.h"
#include "thumbnails/hint_view_manager.h"

namespace {

using benchsupport::make1080pTypical;
using benchsupport::makeTypicalMedia;
using benchsupport::PrintedAlerts;
using benchsupport::processEventsUntil;
using benchsupport::usePrivateHome;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

// A HintViewManager keeping no pictures: every request is a seek and a
// key-frame decode and scaling.
class BareDecoder {
 public:
  BareDecoder(const QString& path, QSize size) {
    manager_.setPath(path.toStdString());
    manager_.setSize(size.width(), size.height());
    manager_.setCacheBytes(0);
    manager_.setFrameCallback([this](std::unique_ptr<thumbnails::VideoFrame>) {
      std::lock_guard lock(mutex_);
      got_ = true;
      arrived_.notify_one();
    });
    manager_.start();
    decodeMs(0);  // opens the file and finds the stream
  }
  ~BareDecoder() { manager_.stop(); }

  // Milliseconds from the request for `timeUs` to its frame; -1 on timeout.
  double decodeMs(std::int64_t timeUs) {
    std::unique_lock lock(mutex_);
    got_ = false;
    const Clock::time_point start = Clock::now();
    manager_.requestFrame(timeUs);
    if (!arrived_.wait_for(lock, std::chrono::seconds(10), [this] { return got_; })) return -1;
    return msSince(start);
  }

 private:
  thumbnails::HintViewManager manager_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool got_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no $DISPLAY: run it under tools/with-test-services\n");
    return 2;
  }
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("thumbnail_bench_media");
  fs::create_directories(folder);

  QTemporaryDir home;
  if (!usePrivateHome(home)) return 1;

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  benchsupport::drawThroughOpenGL();
  platform::Logger::shared().setConsoleEnabled(false);
  thumbnails::setDiagnosticSink([](const std::string&) {});

  struct File {
    const char* label;
    QString path;
    int keyFrames;
    int gopSeconds;
  };
  const File files[] = {
      {"1080p",
       makeTypicalMedia(folder, "bench_1080p_veryfast.mp4",
                        "testsrc2=size=1920x1080:rate=25:duration=120", "250"),
       12, 10},
      {"4K",
       makeTypicalMedia(folder, "bench_2160p_veryfast.mp4",
                        "testsrc2=size=3840x2160:rate=5:duration=60", "50"),
       6, 10},
  };

  platform::Preferences& prefs = platform::Preferences::standard();
  parameters::registerAllDefaults(prefs);
  prefs.setValue("CtrlUIAutoHideTime", 1000.0);  // the controller stays up
  PrintedAlerts alerts;
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  app::AppOptions options;
  options.alerts = &alerts;
  auto app = std::make_unique<app::AppController>(out, err, options);
  app->applicationDidFinishLaunching({}, {});
  player::PlayerController& player = app->playerController();
  controls::ControlUIView& controller = app->controlUI();
  thumbnails::HintViewController& hint = *controller.hintViewController();
  controls::HudSlider* slider = controller.panel()->timeSlider;

  Clock::time_point lastSwap;
  std::int64_t shownUs = -1;
  Clock::time_point shownAt;
  QObject::connect(&hint, &thumbnails::HintViewController::frameShown, [&](std::int64_t timeUs) {
    shownUs = timeUs;
    shownAt = Clock::now();
  });

  std::printf("hover picture end to end in the player window (Xvfb, llvmpipe), paused playback\n");
  std::printf("  %-6s %8s %10s %12s %10s %10s %10s %8s  %s\n", "file", "samples", "decode p50",
              "in window p50", "hover p50", "hover p95", "hover max", "bound", "p95 within bound");
  int failures = 0;
  for (const File& file : files) {
    if (!app->openFiles({file.path}) ||
        !processEventsUntil(
            [&] {
              return player.playerState() == engine::kStatePlaying && app->getDisplayViewRoot() &&
                     app->getDisplayViewRoot()->displaying() &&
                     app->getDisplayViewRoot()->videoView() && slider->isEnabled();
            },
            30000)) {
      std::fprintf(stderr, "%s did not play in the window\n", file.label);
      return 1;
    }
    player.togglePlayPause();
    processEventsUntil([&] { return player.playerState() == engine::kStatePaused; }, 5000);
    // The picture is drawn over the video by the video's own surface: it is on
    // screen with the surface's next buffer swap. Each playback draws in a
    // video view of its own.
    QOpenGLWindow* surface = app->getDisplayViewRoot()->videoView()->surface();
    const QMetaObject::Connection swaps =
        QObject::connect(surface, &QOpenGLWindow::frameSwapped, [&] { lastSwap = Clock::now(); });
    processEventsUntil([] { return false; }, 1000);  // settled

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize pictureSize = hint.hintView()->imageView()->size() * screen->devicePixelRatio();
    const double length = player.mediaInfo().length();
    const QPoint away = slider->window()->mapToGlobal(QPoint(slider->window()->width() / 2, 10));

    // Each hover sample follows a bare decode of its key frame, so both sides
    // share the machine's load of the moment.
    BareDecoder bare(file.path, pictureSize);
    std::vector<double> hover, toPicture, decode;
    for (int k = 0; k < file.keyFrames; ++k) {
      QCursor::setPos(away);
      processEventsUntil([&] { return !hint.hintView()->isVisible(); }, 3000);
      processEventsUntil([] { return false; }, 300);
      // Over the middle of the k-th key frame's interval.
      const double seconds = k * file.gopSeconds + file.gopSeconds / 2.0;
      decode.push_back(bare.decodeMs(static_cast<std::int64_t>(seconds * 1e6)));
      const int x = 7 + static_cast<int>((slider->width() - 14) * seconds / length);
      shownUs = -1;
      QCursor::setPos(slider->mapToGlobal(QPoint(x, slider->height() / 2)));
      const Clock::time_point rest = Clock::now();
      const std::int64_t want = static_cast<std::int64_t>(k) * file.gopSeconds * 1'000'000LL;
      const bool ok = processEventsUntil(
          [&] {
            return shownUs >= want - 100'000 && shownUs <= want + 100'000 && lastSwap > shownAt;
          },
          5000);
      if (ok) {
        hover.push_back(std::chrono::duration<double, std::milli>(lastSwap - rest).count());
        toPicture.push_back(std::chrono::duration<double, std::milli>(shownAt - rest).count());
      } else {
        std::fprintf(stderr, "%s: no picture for %.0f s (last shown: %lld us)\n", file.label,
                     seconds, static_cast<long long>(shownUs));
      }
    }
    QObject::disconnect(swaps);
    player.stop();
    processEventsUntil([&] { return player.playerState() == engine::kStateStopped; }, 10000);

    const double decodeP50 = percentile(decode, 0.5);
    const double bound = 100 + 1.5 * decodeP50;
    const double p95 = percentile(hover, 0.95);
    const bool within = static_cast<int>(hover.size()) == file.keyFrames && p95 <= bound;
    if (!within) ++failures;
    std::printf("  %-6s %5zu/%-2d %7.1f ms %9.1f ms %7.1f ms %7.1f ms %7.1f ms %5.0f ms  %s\n",
                file.label, hover.size(), file.keyFrames, decodeP50, percentile(toPicture, 0.5),
                percentile(hover, 0.5), p95, percentile(hover, 1.0), bound, within ? "yes" : "NO");
  }
  app.reset();
  return failures == 0 ? 0 : 3;
}
