// From a key or a click to its OSD message on screen, in the player window.
//
// The whole application runs in this process playing the 120-second 1080p
// "typical download" file of the thumbnail benchmark. Two inputs, each sent
// `rounds` times through the event loop as the window system would deliver
// them:
//   key    the "M" key to the player window (the menu's Mute, which says
//          "Mute ON" / "Mute OFF");
//   click  a press and release on the controller's volume button (the same
//          messages).
// Each sample is the time from posting the input to the video surface's
// first buffer swap after the OSD line took the new text: the line is an
// overlay the surface draws over the video. Prints p50 and p95 for each.
//
// Run it under tools/with-test-services (it needs $DISPLAY):
//   tools/with-test-services build/release/bench/bench_osd_message [media folder] [rounds]

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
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
#include "controls/control_ui_view.h"
#include "display/player_window.h"
#include "display/root_layer_view.h"
#include "display/video_view.h"
#include "in_app_bench.h"
#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "player/player_controller.h"

namespace {

using benchsupport::make1080pTypical;
using benchsupport::makeTypicalMedia;
using benchsupport::PrintedAlerts;
using benchsupport::processEventsUntil;
using benchsupport::usePrivateHome;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no $DISPLAY: run it under tools/with-test-services\n");
    return 2;
  }
  const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("thumbnail_bench_media");
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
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
  prefs.setValue("CtrlUIAutoHideTime", 1000.0);  // the volume button stays clickable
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
  controls::ControlUIView& controller = app->controlUI();
  controls::OsdText* osd = controller.osdText();
  QOpenGLWindow* surface = app->getDisplayViewRoot()->videoView()->surface();
  // The first swap after the OSD line took a new text.
  bool awaiting = false;
  Clock::time_point shown;
  QObject::connect(surface, &QOpenGLWindow::frameSwapped, [&] {
    if (!awaiting || !osd->text().startsWith(QStringLiteral("Mute O"))) return;
    awaiting = false;
    shown = Clock::now();
  });
  processEventsUntil([] { return false; }, 1500);  // settled

  struct Input {
    const char* name;
    std::function<void()> send;
  };
  QWidget* volume = controller.panel()->volumeButton;
  const Input inputs[] = {
      {"key",
       [&] {
         QWidget* to = window->focusWidget() ? window->focusWidget() : window;
         QCoreApplication::postEvent(
             to, new QKeyEvent(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m")));
         QCoreApplication::postEvent(
             to, new QKeyEvent(QEvent::KeyRelease, Qt::Key_M, Qt::NoModifier, QStringLiteral("m")));
       }},
      {"click",
       [&] {
         controller.showUp();
         const QPointF at(volume->width() / 2.0, volume->height() / 2.0);
         const QPointF global(volume->mapToGlobal(at.toPoint()));
         QCoreApplication::postEvent(
             volume, new QMouseEvent(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton,
                                     Qt::LeftButton, Qt::NoModifier));
         QCoreApplication::postEvent(
             volume, new QMouseEvent(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton,
                                     Qt::NoButton, Qt::NoModifier));
       }},
  };
  std::printf("input to its OSD message on screen, 1080p playing in the window (Xvfb, llvmpipe)\n");
  std::printf("  %-6s %8s %10s %10s\n", "input", "samples", "p50", "p95");
  for (const Input& input : inputs) {
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
      // The line is blanked first, so the message is a new text each time.
      awaiting = false;
      osd->setStringValue(QStringLiteral(" "), controls::OsdText::kOwnerMessage, true);
      processEventsUntil([] { return false; }, 150);
      awaiting = true;
      const Clock::time_point start = Clock::now();
      input.send();
      if (processEventsUntil([&] { return !awaiting; }, 3000)) {
        samples.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
      }
      processEventsUntil([] { return false; }, 100);
    }
    std::printf("  %-6s %5zu/%-2d %7.1f ms %7.1f ms\n", input.name, samples.size(), rounds,
                percentile(samples, 0.5), percentile(samples, 0.95));
  }
  player.stop();
  processEventsUntil([&] { return player.playerState() == engine::kStateStopped; }, 10000);
  app.reset();
  return 0;
}
