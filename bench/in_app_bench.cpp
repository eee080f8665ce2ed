/*
 * Implements the helpers shared by the in-process application benchmarks: a throw-away home set
 * through the environment, alerts printed to stderr, an event loop pumped until a condition holds,
 * and the generated test videos, made once and reused on later runs.
 */
#include "in_app_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "platform/preferences.h"

namespace benchsupport {

namespace fs = std::filesystem;

void PrintedAlerts::showAlertPanelModal(const QString& text) {
  std::fprintf(stderr, "alert: %s\n", qPrintable(text));
}

void drawThroughOpenGL() {
  platform::Preferences::standard().setValue(QStringLiteral("SoftwareVideoOutput"), 2);
}

bool usePrivateHome(const QTemporaryDir& home) {
  if (!home.isValid()) return false;
  // These variables must be set before the application first reads its settings; only the
  // variables are set, the folders under `home` are not created here.
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("XDG_STATE_HOME", (home.path() + "/state").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
  return true;
}

// The condition is checked first, so an already true one returns at once; each pass processes
// events for at most 2 ms, and an always-false condition serves as a fixed wait.
bool processEventsUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  return true;
}

QString makeTypicalMedia(const fs::path& folder, const char* name, const char* source,
                         const char* gop) {
  const fs::path out = folder / name;
  if (fs::exists(out)) return QString::fromStdString(out.string());
  std::printf("generating %s ...\n", out.c_str());
  std::fflush(stdout);
  // ffmpeg writes under a tmp_ name that is renamed only after success, so an interrupted run
  // never leaves a partial file under the final name.
  const fs::path tmp = folder / (std::string("tmp_") + name);
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
  // Equal -g and -keyint_min with scene cuts off fix the key frame spacing: gop 250 at 25 fps
  // gives a key frame every 10 s.
  ffmpeg.start("ffmpeg", {"-nostdin",   "-hide_banner",
                          "-loglevel",  "error",
                          "-y",         "-f",
                          "lavfi",      "-i",
                          source,       "-c:v",
                          "libx264",    "-preset",
                          "veryfast",   "-crf",
                          "23",         "-g",
                          gop,          "-keyint_min",
                          gop,          "-x264-params",
                          "scenecut=0", "-pix_fmt",
                          "yuv420p",    "-movflags",
                          "+faststart", QString::fromStdString(tmp)});
  if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
    std::fprintf(stderr, "could not generate %s\n", name);
    std::exit(1);
  }
  fs::rename(tmp, out);
  return QString::fromStdString(out.string());
}

QString make1080pTypical(const fs::path& folder) {
  return makeTypicalMedia(folder, "bench_1080p_veryfast.mp4",
                          "testsrc2=size=1920x1080:rate=25:duration=120", "250");
}

}  // namespace benchsupport
