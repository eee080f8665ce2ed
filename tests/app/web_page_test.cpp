// A web page's address given to the real binary: the page, served here on
// 127.0.0.1, holds a <video> element that the real yt-dlp (its generic
// extractor, through the shipped wrapper) resolves; the player plays the
// video and the page's title names its window, as the X server shows it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>

#include "support/dbus_services.h"
#include "support/http_server.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

using testsupport::processEventsUntil;
using namespace std::chrono_literals;

// Runs `program` to its end; its standard output.
QString output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The names the X server holds for the top-level windows of process `pid`.
QStringList windowTitlesOf(qint64 pid) {
  QStringList titles;
  static const QRegularExpression window(
      QString::fromLatin1(R"re(^\s+(0x[0-9a-f]+) "(.*)": \()re"));
  const QStringList lines = output("xwininfo", {"-root", "-children"}).split('\n');
  for (const QString& line : lines) {
    const QRegularExpressionMatch m = window.match(line);
    if (!m.hasMatch()) continue;
    const QString owner = output("xprop", {"-id", m.captured(1), "-notype", "_NET_WM_PID"});
    if (owner.trimmed() == QStringLiteral("_NET_WM_PID = %1").arg(pid)) titles << m.captured(2);
  }
  return titles;
}

// A player started with `args` (after --events and -QuitOnClose YES); its
// output is collected while the test's event loop runs, so the web server
// in this process answers meanwhile.
class Player {
 public:
  Player(const QProcessEnvironment& env, const QStringList& args) {
    process_.setProcessEnvironment(env);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { out_ += QString::fromUtf8(process_.readAllStandardOutput()); });
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { err_ += QString::fromUtf8(process_.readAllStandardError()); });
    process_.start(SOLVIMEDIA_BINARY, QStringList{"--events", "-QuitOnClose", "YES"} + args);
  }
  ~Player() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }
  bool waitForOutput(const QString& text) {
    return processEventsUntil([&] { return out_.contains(text); }, 60s);
  }
  // Waits until one of its windows has a name that starts with `title`
  // (yt-dlp may number the videos of a page: "Title (1)").
  bool waitForWindowTitle(const QString& title) {
    return processEventsUntil(
        [&] {
          const QStringList titles = windowTitlesOf(process_.processId());
          return std::any_of(titles.begin(), titles.end(),
                             [&](const QString& t) { return t.startsWith(title); });
        },
        60s);
  }
  QString windowTitles() { return windowTitlesOf(process_.processId()).join(" | "); }
  // Quits it as the desktop would (SIGTERM); its exit status, or -1.
  int finish() {
    process_.terminate();
    processEventsUntil([&] { return process_.state() == QProcess::NotRunning; }, 30s);
    if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit) {
      return -1;
    }
    return process_.exitCode();
  }
  const QString& out() const { return out_; }
  const QString& err() const { return err_; }

 private:
  QProcess process_;
  QString out_, err_;
};

class WebPage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"yt-dlp", "xwininfo", "xprop"}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << tool << " is missing";
        GTEST_SKIP() << tool << " is not installed";
      }
    }
    ASSERT_FALSE(bus_.address().isEmpty());
    // Window-showing children: the software GL driver's leftovers at exit
    // read as leaks of an unknown module.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
    ASSERT_TRUE(QFile::copy(testsupport::longClip(), site_.filePath("first.mkv")));
    ASSERT_TRUE(QFile::copy(testsupport::longClip(), site_.filePath("second.mkv")));
  }
  // Serves at "/<name>" a page titled `title` (HTML text) whose only media
  // is `video`.
  QString page(const QString& name, const QString& title, const QString& video) {
    server_.serve(name,
                  QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                 "<title>%1</title></head><body><h1>Clip</h1>"
                                 "<video src=\"%2\" controls></video></body></html>")
                      .arg(title, video)
                      .toUtf8(),
                  "text/html; charset=utf-8");
    return server_.url(name);
  }

  testsupport::TempHome home_;
  testsupport::PrivateBus bus_;
  QProcessEnvironment env_;
  QTemporaryDir site_;
  testsupport::HttpServer server_{site_.path()};
  // Tells this run's windows from any other on the X server.
  const QString token_ = QUuid::createUuid().toString(QUuid::Id128).left(8);
};

TEST_F(WebPage, APageOnTheCommandLineIsLookedUpPlayedAndItsTitleNamesTheWindow) {
  const QString first = page("watch/first", "Tom &amp; Jerry " + token_, "../first.mkv");
  Player player(env_, {"-LogMode", "NO", first});
  ASSERT_TRUE(player.waitForOutput("kZIDPlayStartedNotification"))
      << player.out().toStdString() << player.err().toStdString();
  EXPECT_TRUE(player.out().contains("kZIDPlayOpenedNotification kZIDPlayOpenedURLKey=" +
                                    server_.url("first.mkv")))
      << player.out().toStdString();
  EXPECT_TRUE(player.waitForWindowTitle("Tom & Jerry " + token_))
      << player.windowTitles().toStdString();
  EXPECT_EQ(server_.requestsFor("watch/first") > 0, true);

  // A second launch with another page hands it to this player, which looks
  // it up the same way rather than playing the page itself.
  const QString second = page("watch/second", "Second &#38; last " + token_, "../second.mkv");
  QProcess handing;
  handing.setProcessEnvironment(env_);
  handing.start(SOLVIMEDIA_BINARY, {"-LogMode", "NO", second});
  ASSERT_TRUE(processEventsUntil([&] { return handing.state() == QProcess::NotRunning; }, 30s));
  EXPECT_EQ(handing.exitCode(), 0) << handing.readAllStandardError().toStdString();
  EXPECT_TRUE(handing.readAllStandardOutput().contains("Handed to the running Solvimedia"));
  ASSERT_TRUE(player.waitForOutput("kZIDPlayOpenedNotification kZIDPlayOpenedURLKey=" +
                                   server_.url("second.mkv")))
      << player.out().toStdString() << player.err().toStdString();
  EXPECT_TRUE(player.waitForWindowTitle("Second & last " + token_))
      << player.windowTitles().toStdString();

  EXPECT_EQ(player.finish(), 0) << player.err().toStdString();
}

}  // namespace
