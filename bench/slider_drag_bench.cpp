// Dragging a panel slider while 1080p video plays in the player window: the
// longest gap between two presented frames, with and without a drag, in one
// run.
//
// The whole application runs in this process (player window, GL video view,
// engine, panels) on a 1920x1080 H.264 file made here with the ffmpeg command
// line. Every presented frame is the video surface's buffer swap
// (QOpenGLWindow::frameSwapped), timed on the main thread. Phases of
// `seconds` each, in turn and `rounds` times over:
//   idle       nothing is touched
//   tuner      the video tuner's brightness slider is dragged to and fro
//   equalizer  the equalizer's 1 kHz band is dragged up and down
// A drag is a real mouse press on the slider's handle, a move every 16 ms
// and a release, posted to the slider through the event loop, so each move
// goes through QSlider's own value change to the panel and on to the engine.
//
// Run it under tools/with-test-services (it needs $DISPLAY):
//   tools/with-test-services build/release/bench/bench_slider_drag [SECONDS [ROUNDS]]
// Prints, for each phase, the longest gap between presented frames (worst of
// the rounds and each round's), the median gap and the frames per second,
// and for the drags how many slider values were sent.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLWindow>
#include <QProcess>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "adjust/equalizer_controller.h"
#include "adjust/video_tuner_controller.h"
#include "app/app_controller.h"
#include "app/app_services.h"
#include "display/root_layer_view.h"
#include "display/video_surface.h"
#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "player/player_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

class SilentAlerts : public platform::AlertPresenter {
 public:
  void showAlertPanelModal(const QString& text) override {
    std::fprintf(stderr, "alert: %s\n", qPrintable(text));
  }
};

bool processEventsUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void runFor(int milliseconds) {
  processEventsUntil([] { return false; }, milliseconds);
}

// 1080p H.264 at 25 fps with AAC sound, as the window benchmark plays.
QString make1080p(const QString& folder, int seconds) {
  const QString path = folder + "/bench_1080p.mp4";
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
  ffmpeg.start("ffmpeg", {"-y",
                          "-loglevel",
                          "error",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc2=size=1920x1080:rate=25",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440",
                          "-t",
                          QString::number(seconds),
                          "-c:v",
                          "libx264",
                          "-preset",
                          "veryfast",
                          "-g",
                          "50",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          path});
  if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitStatus() != QProcess::NormalExit ||
      ffmpeg.exitCode() != 0) {
    std::fprintf(stderr, "ffmpeg could not make the 1080p file\n");
    std::exit(1);
  }
  return path;
}

// The centre of the slider's handle, in its own coordinates.
QPoint handleCentre(const QSlider& slider) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  option.singleStep = slider.singleStep();
  option.pageStep = slider.pageStep();
  option.tickPosition = slider.tickPosition();
  option.tickInterval = slider.tickInterval();
  option.upsideDown =
      slider.orientation() == Qt::Horizontal
          ? slider.invertedAppearance() != (slider.layoutDirection() == Qt::RightToLeft)
          : !slider.invertedAppearance();
  return slider.style()
      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
      .center();
}

void postMouse(QSlider& slider, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const QPointF local(at);
  const QPointF global(slider.mapToGlobal(at));
  QCoreApplication::postEvent(&slider, new QMouseEvent(type, local, local, global, Qt::LeftButton,
                                                       buttons, Qt::NoModifier));
}

struct Phase {
  const char* name;
  QSlider* slider;  // none: nothing is dragged
};

struct Result {
  std::vector<double> longest;  // ms, one per round
  std::vector<double> gaps;     // ms, every gap of every round
  double frames = 0, seconds = 0;
  int values = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no $DISPLAY: run it under tools/with-test-services\n");
    return 2;
  }
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;

  // A throw-away home: no user settings are read, nothing is left behind.
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  platform::Logger::shared().setConsoleEnabled(false);
  // Two seconds to settle, then the phases, and room to spare.
  const QString media = make1080p(home.path(), 4 + rounds * 3 * seconds + 4);

  platform::Preferences& prefs = platform::Preferences::standard();
  parameters::registerAllDefaults(prefs);
  SilentAlerts alerts;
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
                                               app->getDisplayViewRoot()->displaying();
                                      },
                                      30000)) {
    std::fprintf(stderr, "the 1080p file did not play in the window\n");
    return 1;
  }

  QOpenGLWindow* surface = nullptr;
  for (QWindow* window : QGuiApplication::allWindows()) {
    if (auto* s = qobject_cast<display::VideoSurface*>(window)) surface = s;
  }
  if (!surface) {
    std::fprintf(stderr, "no video surface in the player window\n");
    return 1;
  }
  std::vector<Clock::time_point> presented;
  presented.reserve(4096);
  QObject::connect(surface, &QOpenGLWindow::frameSwapped,
                   [&presented] { presented.push_back(Clock::now()); });

  adjust::VideoTunerController& tuner = app->services().videoTuner();
  adjust::EqualizerController& equalizer = app->services().equalizer();
  tuner.showUI();
  equalizer.showUI();
  QSlider* brightness = tuner.panel().findChild<QSlider*>();  // the first slider
  QSlider* band1k = equalizer.bars().value(5);
  if (!brightness || !band1k || brightness->accessibleName() != "Brightness") {
    std::fprintf(stderr, "the panels' sliders are not there\n");
    return 1;
  }
  int valuesSent = 0;
  for (QSlider* s : {brightness, band1k}) {
    QObject::connect(s, &QSlider::valueChanged, [&valuesSent] { ++valuesSent; });
  }
  runFor(2000);  // the panels drawn, the playback settled

  const Phase phases[] = {{"idle", nullptr}, {"tuner", brightness}, {"equalizer", band1k}};
  Result results[3];
  for (int round = 0; round < rounds; ++round) {
    for (int p = 0; p < 3; ++p) {
      const Phase& phase = phases[p];
      presented.clear();
      valuesSent = 0;
      const Clock::time_point start = Clock::now();
      QTimer mover;
      if (phase.slider) {
        QSlider& slider = *phase.slider;
        const QPoint grab = handleCentre(slider);
        postMouse(slider, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        // To and fro over most of the groove, once a second.
        const bool across = slider.orientation() == Qt::Horizontal;
        const double reach = 0.4 * (across ? slider.width() : slider.height());
        const QPoint centre = slider.rect().center();
        QObject::connect(&mover, &QTimer::timeout, [&, grab] {
          const double t = std::chrono::duration<double>(Clock::now() - start).count();
          const double offset = reach * std::sin(2 * M_PI * t);
          // From the handle to the oscillation's start, then along it.
          const QPoint along = across ? QPoint(centre.x() + static_cast<int>(offset), grab.y())
                                      : QPoint(grab.x(), centre.y() + static_cast<int>(offset));
          postMouse(slider, QEvent::MouseMove, along, Qt::LeftButton);
        });
        mover.setTimerType(Qt::PreciseTimer);
        mover.start(16);
      }
      runFor(seconds * 1000);
      mover.stop();
      if (phase.slider) {
        postMouse(*phase.slider, QEvent::MouseButtonRelease, handleCentre(*phase.slider),
                  Qt::NoButton);
      }
      const Clock::time_point end = Clock::now();
      Result& r = results[p];
      double longest = 0;
      for (size_t i = 1; i < presented.size(); ++i) {
        const double gap =
            std::chrono::duration<double, std::milli>(presented[i] - presented[i - 1]).count();
        r.gaps.push_back(gap);
        longest = std::max(longest, gap);
      }
      r.longest.push_back(longest);
      r.frames += static_cast<double>(presented.size());
      r.seconds += std::chrono::duration<double>(end - start).count();
      r.values += valuesSent;
      runFor(300);  // the release handled before the next phase
    }
  }

  player.stop();
  processEventsUntil([&] { return player.playerState() == engine::kStateStopped; }, 10000);

  std::printf(
      "1080p H.264 at 25 fps in the player window (Xvfb, llvmpipe), %d s per phase, "
      "%d rounds:\n",
      seconds, rounds);
  std::printf("  %-10s %14s %22s %10s %8s %14s\n", "phase", "longest gap", "longest per round",
              "median", "fps", "values sent");
  for (int p = 0; p < 3; ++p) {
    Result& r = results[p];
    std::sort(r.gaps.begin(), r.gaps.end());
    const double median = r.gaps.empty() ? 0 : r.gaps[r.gaps.size() / 2];
    QString perRound;
    for (double l : r.longest) perRound += QString::number(l, 'f', 1) + " ";
    std::printf("  %-10s %11.1f ms %22s %7.1f ms %8.1f %14d\n", phases[p].name,
                *std::max_element(r.longest.begin(), r.longest.end()),
                qPrintable(perRound.trimmed()), median, r.frames / r.seconds, r.values);
  }
  app.reset();
  return 0;
}
