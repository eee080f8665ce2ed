// What a run tells the terminal it was started from, and what goes to the log.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <map>

#include "app/solvimedia_process.h"
#include "player/bookmark_store.h"
#include "player/player_controller.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

using testsupport::processEventsUntil;
using testsupport::ProcessResult;
using namespace std::chrono_literals;

QString logPath(const testsupport::TempHome& home) {
  return home.stateHome() + "/Solvimedia/Solvimedia.log";
}

QString logText(const testsupport::TempHome& home) {
  QFile file(logPath(home));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString copyOf(const testsupport::TempHome& home, const QString& fixture, const QString& name) {
  QDir().mkpath(home.path() + "/media");
  const QString path = home.path() + "/media/" + name;
  EXPECT_TRUE(QFile::copy(fixture, path));
  return path;
}

TEST(TerminalOutput, APlaybackSaysItsNameLengthAndEndAndTheLogStaysInItsFile) {
  testsupport::TempHome home;
  const QString clip = copyOf(home, testsupport::clipWithChaptersAndSubtitles(), "My Clip.mkv");
  const struct {
    const char* name;
    QStringList options;
    bool logOnTerminal;
  } rows[] = {
      {"plain", {}, false},
      {"LogMode set off", {"-LogMode", "NO"}, false},
      {"--verbose", {"--verbose"}, true},
      {"LogMode set on", {"-LogMode", "YES"}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ProcessResult run =
        testsupport::runSolvimedia(row.options + QStringList{"--headless", clip});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Playing My Clip.mkv (00:00:02)\nFinished My Clip.mkv\n")
        << run.out.toStdString();
    // The log's own lines ("Finalize") always reach its file, the terminal
    // only when asked.
    EXPECT_EQ(run.err.contains("Finalize"), row.logOnTerminal) << run.err.toStdString();
    EXPECT_TRUE(logText(home).contains("Finalize"));
  }

  // "--events": one line per playback notification, as before.
  const ProcessResult events = testsupport::runSolvimedia({"--headless", "--events", clip});
  EXPECT_EQ(events.status, 0);
  EXPECT_TRUE(events.out.contains("kZIDPlayStartedNotification kZIDPlayStartedAudioOnlyKey=false"))
      << events.out.toStdString();
  EXPECT_FALSE(events.out.contains("Playing My Clip.mkv"));
}

TEST(TerminalOutput, AFailureSaysWhyAndNoInternalNames) {
  testsupport::TempHome home;
  const ProcessResult run =
      testsupport::runSolvimedia({"--headless", home.path() + "/missing.mkv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains(home.path() + "/missing.mkv: does not exist"))
      << run.err.toStdString();
  EXPECT_FALSE(run.out.contains("kZID")) << run.out.toStdString();
  EXPECT_FALSE(run.err.contains("kZID")) << run.err.toStdString();
}

TEST(TerminalOutput, OnATerminalTheProgressLineIsRewrittenInPlace) {
  testsupport::TempHome home;
  const QString clip = copyOf(home, testsupport::episodeClip(), "clip.mkv");
  const QString script = QStringLiteral("/usr/bin/script");
  if (!QFile::exists(script)) {
    if (qEnvironmentVariable("CI") == "true") FAIL() << "script (util-linux) is missing";
    GTEST_SKIP() << "script (util-linux) is missing";
  }
  // script(1) runs the program on a pseudo-terminal and copies what it wrote
  // (the terminal ends lines with "\r\n").
  QProcess p;
  p.start(script,
          {"-qec", QString("%1 --headless '%2'").arg(SOLVIMEDIA_BINARY, clip), "/dev/null"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
  ASSERT_TRUE(out.contains("Playing clip.mkv (00:00:10)\r\n")) << out.toStdString();
  ASSERT_TRUE(out.contains("Finished clip.mkv")) << out.toStdString();
  // Between the two: one line, rewritten once a second.
  const QString progress =
      out.section("Playing clip.mkv (00:00:10)\r\n", 1).section("Finished clip.mkv", 0, 0);
  EXPECT_GE(progress.count(QRegularExpression("\\r\\d\\d:\\d\\d:\\d\\d / 00:00:10")), 5)
      << progress.toStdString();
  EXPECT_EQ(progress.count('\n'), 1) << progress.toStdString();
}

// The application with its windows, as a user runs it.
class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
      if (qEnvironmentVariable("CI") == "true") FAIL() << "no display";
      GTEST_SKIP() << "no display";
    }
    // The software GL driver's leftovers at exit read as leaks.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
  }
  template <typename Pattern>  // a QString or a QRegularExpression
  bool waitForOutput(const Pattern& text, std::chrono::milliseconds timeout = 30s) {
    return processEventsUntil(
        [&] {
          process_.waitForReadyRead(50);
          out_ += QString::fromUtf8(process_.readAllStandardOutput());
          return out_.contains(text);
        },
        timeout);
  }
  int terminateAndWait() {
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    EXPECT_TRUE(process_.waitForFinished(20000)) << "did not quit";
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  testsupport::TempHome home_;
  QProcess process_;
  QString out_;
};

TEST_F(WindowRun, SigtermDuringPlaybackKeepsThePositionInTheBookmarks) {
  const QString clip = copyOf(home_, testsupport::longClip(), "long.mkv");
  process_.start(SOLVIMEDIA_BINARY,
                 {"-ScreenshotFolder", home_.path() + "/shots", "--events", clip});
  // The time is reported about once a second, at no fixed fraction.
  ASSERT_TRUE(waitForOutput(QRegularExpression("currentTime=([3-9]|\\d\\d)")))
      << out_.toStdString();
  EXPECT_EQ(terminateAndWait(), 0)
      << QString::fromUtf8(process_.readAllStandardError()).toStdString();
  EXPECT_TRUE(out_.contains("kZIDPlayStoppedNotification")) << out_.toStdString();
  player::BookmarkStore store(home_.dataHome() + "/Solvimedia");
  ASSERT_TRUE(store.load());
  const auto position = store.position(player::absoluteString(QUrl::fromLocalFile(clip)));
  ASSERT_TRUE(position);
  EXPECT_GE(*position, 3.0);
  EXPECT_LT(*position, 30.0);
  EXPECT_TRUE(logText(home_).contains("Track event: app_will_quit"))
      << logText(home_).toStdString();
}

// The log tells where the start's time went: every stage from the command
// to the first picture on screen, once each, timed from the command's start;
// the picture on screen comes last. (Stages may overlap: only the ends are
// ordered.)
TEST_F(WindowRun, TheLogTracesEveryStageOfTheStartToTheFirstPicture) {
  const QString clip = copyOf(home_, testsupport::longClip(), "long.mkv");
  // Drawn in memory and through OpenGL: each output reports its stages.
  for (const char* output : {"1", "2"}) {
    SCOPED_TRACE(std::string("SoftwareVideoOutput ") + output);
    QFile::remove(logPath(home_));
    out_.clear();
    process_.start(SOLVIMEDIA_BINARY, {"-ScreenshotFolder", home_.path() + "/shots",
                                       "-SoftwareVideoOutput", output, "--events", clip});
    ASSERT_TRUE(waitForOutput(QRegularExpression("currentTime=[1-9]"))) << out_.toStdString();
    EXPECT_EQ(terminateAndWait(), 0);
    const QString log = logText(home_);
    const QStringList stages = {"command started",
                                "player started",
                                "window system connected",
                                "session bus name claimed",
                                "application set up (window, player, services)",
                                "engine created",
                                "engine options set and initialized",
                                "file open requested",
                                "first frame decoded (video format known)",
                                "video output ready (GL context or memory)",
                                "first frame rendered",
                                "first frame presented"};
    std::map<QString, double> at;
    for (const QString& stage : stages) {
      SCOPED_TRACE(stage.toStdString());
      const QRegularExpression line("Start: " + QRegularExpression::escape(stage) +
                                    " after ([0-9.]+) ms");
      EXPECT_EQ(log.count(line), 1) << log.toStdString();
      const QRegularExpressionMatch match = line.match(log);
      if (match.hasMatch()) at[stage] = match.captured(1).toDouble();
    }
    ASSERT_EQ(at.size(), static_cast<size_t>(stages.size()));
    EXPECT_EQ(at["command started"], 0.0);
    for (const auto& [stage, ms] : at) {
      EXPECT_LE(ms, at["first frame presented"]) << stage.toStdString();
      EXPECT_LT(ms, 60000) << stage.toStdString();
    }
  }
}

// A GPU the GL driver could use: a DRM node, or NVIDIA's own driver.
bool machineHasGpuDevice() {
  const QStringList nodes = QDir("/dev/dri").entryList({"renderD*", "card*"}, QDir::System);
  return !nodes.isEmpty() || QFileInfo::exists("/dev/nvidiactl");
}

// The shared objects mapped into process `pid`.
QString mappedFiles(qint64 pid) {
  QFile maps(QString("/proc/%1/maps").arg(pid));
  return maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
}

TEST_F(WindowRun, TheVideoIsDrawnInMemoryWhereOpenGLRunsOnTheCpu) {
  const QString clip = copyOf(home_, testsupport::longClip(), "long.mkv");
  const bool gpu = machineHasGpuDevice();
  struct Row {
    const char* renderer;  // what the GL says it is; null: this machine's own
    const char* output;    // what the log says the window draws with
  } rows[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "drawn in memory"},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "OpenGL"},
      {nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.renderer ? row.renderer : "this machine's renderer");
    QFile::remove(logPath(home_));
    out_.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (row.renderer) {
      environment.insert("SOLVIMEDIA_GL_RENDERER", row.renderer);
    } else {
      environment.remove("SOLVIMEDIA_GL_RENDERER");
    }
    process_.setProcessEnvironment(environment);
    process_.start(SOLVIMEDIA_BINARY,
                   {"-ScreenshotFolder", home_.path() + "/shots", "--events", clip});
    ASSERT_TRUE(waitForOutput(QRegularExpression("currentTime=[1-9]"))) << out_.toStdString();
    // The launcher execs the player: the process is the player.
    const QString mapped = mappedFiles(process_.processId());
    EXPECT_EQ(terminateAndWait(), 0);
    const QString log = logText(home_);
    if (row.renderer) {
      EXPECT_TRUE(log.contains(QString("GL renderer: ") + row.renderer)) << log.toStdString();
      EXPECT_TRUE(log.contains(QString("Video output: ") + row.output)) << log.toStdString();
    } else if (!gpu) {
      // Without a GPU the answer is known: the GL driver is never loaded.
      ASSERT_FALSE(mapped.isEmpty());
      EXPECT_TRUE(log.contains("GL renderer: software (no GPU device)")) << log.toStdString();
      EXPECT_TRUE(log.contains("Video output: drawn in memory")) << log.toStdString();
      EXPECT_FALSE(mapped.contains("_dri.so")) << mapped.toStdString();
      EXPECT_FALSE(mapped.contains("libLLVM")) << mapped.toStdString();
    } else {
      EXPECT_FALSE(log.contains("GL renderer: software (no GPU device)")) << log.toStdString();
    }
  }
}

TEST_F(WindowRun, TheApplicationOutlivesItsPlaybackAndStartsWithTheStartWindow) {
  const QString clip = copyOf(home_, testsupport::clipWithChaptersAndSubtitles(), "clip.mkv");
  process_.start(SOLVIMEDIA_BINARY, {"-ScreenshotFolder", home_.path() + "/shots", clip});
  ASSERT_TRUE(waitForOutput("Finished clip.mkv")) << out_.toStdString();
  // Still running after the end, until asked to quit.
  EXPECT_FALSE(process_.waitForFinished(1500));
  EXPECT_EQ(terminateAndWait(), 0);

  // Nothing to open: the start window, and the application waits.
  process_.start(SOLVIMEDIA_BINARY, {"-ScreenshotFolder", home_.path() + "/shots"});
  ASSERT_TRUE(process_.waitForStarted());
  EXPECT_FALSE(process_.waitForFinished(1500));
  EXPECT_EQ(terminateAndWait(), 0);
  EXPECT_TRUE(logText(home_).contains("Track event: app_launched with param"))
      << logText(home_).toStdString();
}

}  // namespace
