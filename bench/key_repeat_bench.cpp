// Holding the right arrow on a 1080p file in the player window: how long
// after the key's release the last seek is done and its picture is on screen.
//
// The whole application runs in this process, playing the 120-second 1080p
// "typical download" file of the thumbnail benchmark (x264 veryfast CRF 23,
// a key frame every 10 s). Each round holds the right arrow for
// 3 s the way the X server's key repeat sends it at 25 per second (a press,
// then release and press pairs marked auto-repeat every 40 ms, then the real
// release), posted to the player window through the event loop, so the keys
// go through the shortcut manager as typed keys do. Every seek the engine
// finishes restarts playback, which the player announces. After the release
// it waits until no seek has finished for a second and reports:
//   settle  from the release to the video surface's first buffer swap after
//           the last seek finished (0 when that picture was already on screen
//           at the release);
//   seeks   how many seeks finished, and where playback went on from.
//
// Run it under tools/with-test-services (it needs $DISPLAY):
//   tools/with-test-services build/release/bench/bench_key_repeat [media folder] [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QOpenGLWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/app_controller.h"
#include "display/player_window.h"
#include "display/root_layer_view.h"
#include "display/video_surface.h"
#include "display/video_view.h"
#include "in_app_bench.h"
#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/preferences.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace {

using benchsupport::make1080pTypical;
using benchsupport::makeTypicalMedia;
using benchsupport::PrintedAlerts;
using benchsupport::processEventsUntil;
using benchsupport::usePrivateHome;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void postKey(QWidget* to, QEvent::Type type, bool autoRepeat) {
  QCoreApplication::postEvent(
      to, new QKeyEvent(type, Qt::Key_Right, Qt::NoModifier, QString(), autoRepeat));
}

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
  benchsupport::drawThroughOpenGL();
  platform::Logger::shared().setConsoleEnabled(false);
  const QString media = make1080pTypical(folder);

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
  if (!app->openFiles({media}) || !processEventsUntil(
                                      [&] {
                                        return player.playerState() == engine::kStatePlaying &&
                                               app->getDisplayViewRoot() &&
                                               app->getDisplayViewRoot()->displaying() &&
                                               app->getDisplayViewRoot()->videoView();
                                      },
                                      30000)) {
    std::fprintf(stderr, "the 1080p file did not play in the window\n");
    return 1;
  }
  QWidget* window = &app->playerWindow();
  window->activateWindow();
  QOpenGLWindow* surface = app->getDisplayViewRoot()->videoView()->surface();
  // The first buffer swap after the latest finished seek: its picture.
  Clock::time_point lastRestart, picture;
  bool awaitingPicture = false;
  QObject::connect(surface, &QOpenGLWindow::frameSwapped, [&] {
    if (!awaitingPicture) return;
    awaitingPicture = false;
    picture = Clock::now();
  });
  const engine::PlayingInfo& playing = player.mediaInfo().playingInfo();

  int restarts = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      player::kPlayStartedNotification, &player, [&](const platform::Notification&) {
        lastRestart = Clock::now();
        awaitingPicture = true;
        ++restarts;
      });

  std::printf("holding the right arrow for 3 s (key repeat 25/s) on 1080p, playing, %d rounds:\n",
              rounds);
  std::printf("  %-6s %10s %7s %16s\n", "round", "settle", "seeks", "position");
  double worst = 0;
  for (int round = 0; round < rounds; ++round) {
    // From near the start each round.
    player.seekTo(5, 2);
    processEventsUntil([&] { return playing.currentTime() < 12; }, 5000);
    processEventsUntil([] { return false; }, 1500);
    restarts = 0;

    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    postKey(target, QEvent::KeyPress, false);
    const Clock::time_point holdStart = Clock::now();
    int sent = 1;
    while (Clock::now() - holdStart < std::chrono::seconds(3)) {
      const Clock::time_point next = holdStart + std::chrono::milliseconds(40 * sent);
      while (Clock::now() < next) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      postKey(target, QEvent::KeyRelease, true);
      postKey(target, QEvent::KeyPress, true);
      ++sent;
    }
    postKey(target, QEvent::KeyRelease, false);
    const Clock::time_point release = Clock::now();
    // Settled: no seek has finished for a second.
    processEventsUntil(
        [&] {
          const Clock::time_point now = Clock::now();
          return now - lastRestart > std::chrono::seconds(1) &&
                 now - release > std::chrono::seconds(1) && !awaitingPicture;
        },
        15000);
    const double settle =
        picture <= release ? 0.0
                           : std::chrono::duration<double, std::milli>(picture - release).count();
    worst = std::max(worst, settle);
    std::printf("  %-6d %7.0f ms %7d %13.1f s\n", round + 1, settle, restarts,
                playing.currentTime());
  }
  std::printf("  worst settle %.0f ms (target: at most 300 ms)\n", worst);
  player.stop();
  processEventsUntil([&] { return player.playerState() == engine::kStateStopped; }, 10000);
  app.reset();
  return 0;
}
