// One player per session: later launches hand their files to the running
// player over the session bus, and other programs drive it with script
// commands. Every case runs the real binary in windows on the test X server,
// on a private session bus of its own.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/solvimedia_process.h"
#include "platform/file_names.h"
#include "support/dbus_services.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

using testsupport::ProcessResult;

QString urlText(const QString& path) {
  return platform::fileUrl(path).toString(QUrl::FullyEncoded);
}

// A player started from the command line, its output collected as it comes
// (one line per playback event); it quits when its playback ends.
class Player {
 public:
  Player(const QProcessEnvironment& env, const QStringList& args, const QString& folder = {}) {
    process_.setProcessEnvironment(env);
    if (!folder.isEmpty()) process_.setWorkingDirectory(folder);
    process_.start(SOLVIMEDIA_BINARY, QStringList{"--events", "-QuitOnClose", "YES"} + args);
  }
  ~Player() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }

  // Waits (up to 30 s) until the output holds `text`.
  bool waitForOutput(const QString& text) {
    return waitForOutput([&text](const QString& out) { return out.contains(text); });
  }
  bool waitForOutput(const std::function<bool(const QString&)>& done) {
    return waitUntil([&] { return done(out_); });
  }
  // The same for the error output, where the log's lines go: they are written
  // by the log's own thread and may trail the events.
  bool waitForError(const QString& text) {
    return waitUntil([&] { return err_.contains(text); });
  }

  // The end of the run: the player stays open after a stop, so one that has
  // not ended by itself within a few seconds is quit as the desktop would
  // (SIGTERM, an orderly quit). Its exit status, or -1.
  int finish() {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(5000)) {
      process_.terminate();
      process_.waitForFinished(30000);
    }
    read();
    if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit) {
      return -1;
    }
    return process_.exitCode();
  }

  bool running() const { return process_.state() != QProcess::NotRunning; }
  // Whether the run has ended, waiting up to `ms` for it.
  bool ended(int ms) { return !running() || process_.waitForFinished(ms); }
  const QString& out() {
    read();
    return out_;
  }
  const QString& err() {
    read();
    return err_;
  }

 private:
  bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000) {
      if (process_.state() == QProcess::NotRunning) {
        read();
        return done();
      }
      process_.waitForReadyRead(100);
      read();
    }
    return done();
  }

  void read() {
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    err_ += QString::fromUtf8(process_.readAllStandardError());
  }

  QProcess process_;
  QString out_, err_;
};

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus_.address().isEmpty());
    // The players show windows: the software GL driver is unloaded at their
    // exit, and what it keeps then reads as a leak of an unknown module. The
    // program's own leaks are checked by its runs without a window.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
  }

  ProcessResult solvimedia(const QStringList& args, const QString& folder = {}) {
    return testsupport::runSolvimedia(args, folder, env_);
  }
  // The script client's answer: its output without the line end, or the
  // status when it failed.
  QString script(const QString& command, const QStringList& argument = {}) {
    const ProcessResult run = solvimedia(QStringList{"--script", command} + argument);
    EXPECT_EQ(run.status, 0) << command.toStdString() << ": " << run.err.toStdString();
    return run.out.chopped(run.out.endsWith('\n') ? 1 : 0);
  }
  // Asks `command` until its answer matches `pattern` whole (up to 20 s).
  bool waitForScript(const QString& command, const QString& pattern) {
    const QRegularExpression wanted(QRegularExpression::anchoredPattern(pattern));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
      if (wanted.match(script(command)).hasMatch()) return true;
    }
    return false;
  }
  // A copy of the sixty-second clip under `name` in the test's home.
  QString clip(const QString& name) {
    const QString path = home_.path() + "/" + name;
    EXPECT_TRUE(QFile::copy(testsupport::longClip(), path));
    return path;
  }

  testsupport::TempHome home_;
  testsupport::PrivateBus bus_;
  QProcessEnvironment env_;
};

TEST_F(SingleInstance, ASecondLaunchHandsItsFileToTheRunningPlayerAndExits) {
  const QString first = clip("first.mkv");
  const QString second = clip("second.mkv");
  Player player(env_, {"-LogMode", "NO", first});
  ASSERT_TRUE(player.waitForOutput("kZIDPlayStartedNotification")) << player.err().toStdString();

  // A name relative to the second launch's own folder.
  const ProcessResult handed = solvimedia({"-LogMode", "NO", "second.mkv"}, home_.path());
  EXPECT_EQ(handed.status, 0) << handed.err.toStdString();
  EXPECT_TRUE(handed.out.contains("Handed to the running Solvimedia")) << handed.out.toStdString();
  EXPECT_FALSE(handed.out.contains("kZIDPlay")) << "the second launch played on its own";
  EXPECT_TRUE(
      player.waitForOutput("kZIDPlayOpenedNotification kZIDPlayOpenedURLKey=" + urlText(second)))
      << player.out().toStdString();

  // Commands that do one job never hand over: they run here.
  const QString shortClip = home_.path() + "/short.mkv";
  ASSERT_TRUE(QFile::copy(testsupport::clipWithChaptersAndSubtitles(), shortClip));
  const ProcessResult headless =
      solvimedia({"-LogMode", "NO", "--headless", "--events", shortClip});
  EXPECT_EQ(headless.status, 0) << headless.err.toStdString();
  EXPECT_TRUE(headless.out.contains("kZIDPlayOpenedURLKey=" + urlText(shortClip)));
  const ProcessResult probe = solvimedia({"-LogMode", "NO", "--probe", first});
  EXPECT_EQ(probe.status, 0) << probe.err.toStdString();

  EXPECT_EQ(script("stop"), "");
  EXPECT_EQ(player.finish(), 0) << player.err().toStdString();
  // The name went with the run: the next launch plays on its own.
  const ProcessResult after = solvimedia({"--script", "playstatus"});
  EXPECT_EQ(after.status, 1);
  EXPECT_TRUE(after.err.contains("no player is running")) << after.err.toStdString();
}

TEST_F(SingleInstance, FiveHundredFilesAreHandedOverWhole) {
  const QString running = clip("running.mkv");
  Player player(env_, {"-LogMode", "YES", running});
  ASSERT_TRUE(player.waitForOutput("kZIDPlayStartedNotification")) << player.err().toStdString();

  // 500 names, the first of them not UTF-8 (bytes the file system keeps).
  const QByteArray folder = QFile::encodeName(home_.path() + "/many");
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
  QByteArrayList names;
  const QByteArray source = QFile::encodeName(testsupport::longClip());
  for (int i = 0; i < 500; ++i) {
    const QByteArray name = folder + (i == 0 ? QByteArray("/caf\xe9 \xff.mkv")
                                             : "/clip " + QByteArray::number(i) + ".mkv");
    ASSERT_EQ(::link(source.constData(), name.constData()), 0) << name.constData();
    names << name;
  }
  QByteArrayList args{"-LogMode", "NO"};
  args << names;
  // runSolvimediaBytes has no environment of its own: it inherits ours.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().toUtf8());
  const ProcessResult handed = testsupport::runSolvimediaBytes(args);
  EXPECT_EQ(handed.status, 0) << handed.err.toStdString();
  EXPECT_TRUE(handed.out.contains("Handed to the running Solvimedia"));

  const QString firstUrl = urlText(platform::decodeFileName(names[0]));
  EXPECT_TRUE(firstUrl.contains("caf%E9%20%FF.mkv")) << firstUrl.toStdString();
  ASSERT_TRUE(player.waitForOutput("kZIDPlayOpenedURLKey=" + firstUrl))
      << player.out().toStdString();
  EXPECT_TRUE(player.out().contains("Open request from another launch: 500 items"));
  // Every name arrived, in order.
  ASSERT_TRUE(
      player.waitForError("Open request item: " + urlText(platform::decodeFileName(names.last()))));
  const QString log = player.err();
  qsizetype at = 0;
  for (const QByteArray& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString line = "Open request item: " + urlText(platform::decodeFileName(name));
    at = log.indexOf(line, at);
    ASSERT_GE(at, 0);
  }
  EXPECT_EQ(script("url"), firstUrl);
  EXPECT_EQ(script("title"), QString::fromUtf8("caf\xef\xbf\xbd \xef\xbf\xbd"))
      << "bytes that are not UTF-8 show as U+FFFD";
  script("stop");
  EXPECT_EQ(player.finish(), 0);
}

TEST_F(SingleInstance, LaunchesAtTheSameTimeMakeOnePlayer) {
  // Three launches race for the name while none has started yet: one owns
  // it, the others hand over to it, even while it is still starting.
  const QStringList files{clip("a.mkv"), clip("b.mkv"), clip("c.mkv")};
  std::vector<std::unique_ptr<Player>> players;
  for (const QString& file : files) {
    players.push_back(std::make_unique<Player>(env_, QStringList{"-LogMode", "YES", file}));
  }
  QList<int> handed;
  QElapsedTimer clock;
  clock.start();
  while (handed.size() < 2 && clock.elapsed() < 30000) {
    handed.clear();
    for (int i = 0; i < 3; ++i) {
      if (players[i]->ended(20)) handed << i;
    }
  }
  ASSERT_EQ(handed.size(), 2);
  int ownerIndex = 3 - handed[0] - handed[1];
  Player& owner = *players[ownerIndex];
  ASSERT_TRUE(owner.running()) << owner.err().toStdString();
  // Both requests reached the owner, even the one sent while it started.
  EXPECT_TRUE(owner.waitForOutput([](const QString& out) {
    return out.count("Open request from another launch: 1 items") == 2;
  })) << owner.out().toStdString();
  for (int i : handed) {
    SCOPED_TRACE(files[i].toStdString());
    EXPECT_EQ(players[i]->finish(), 0) << players[i]->err().toStdString();
    EXPECT_TRUE(players[i]->out().contains("Handed to the running Solvimedia"));
    EXPECT_FALSE(players[i]->out().contains("kZIDPlay"));
    EXPECT_TRUE(owner.err().contains("Open request item: " + urlText(files[i])));
  }
  // The later request wins, as two files opened one after the other do.
  const QString log = owner.err();
  const QString a = urlText(files[handed[0]]), b = urlText(files[handed[1]]);
  const QString last =
      log.lastIndexOf("Open request item: " + a) > log.lastIndexOf("Open request item: " + b) ? a
                                                                                              : b;
  EXPECT_TRUE(waitForScript("url", QRegularExpression::escape(last)));
  EXPECT_TRUE(waitForScript("playstatus", "Playing"));
  script("stop");
  EXPECT_EQ(owner.finish(), 0);
}

// An owner of the name that takes open requests and never answers them.
class SilentOwner : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.solvimedia.Solvimedia")
 public:
  int calls = 0;
 public Q_SLOTS:
  Q_SCRIPTABLE void OpenDocuments(const QStringList&, const QDBusMessage& message) {
    message.setDelayedReply(true);
    ++calls;
  }
};

TEST_F(SingleInstance, AnOwnerThatLeavesWithoutAnsweringIsOutlived) {
  QDBusConnection bus = bus_.connect();
  SilentOwner owner;
  ASSERT_TRUE(bus.registerObject(platform::kInstanceObjectPath, &owner,
                                 QDBusConnection::ExportScriptableSlots));
  ASSERT_TRUE(bus.registerService(platform::kInstanceBusName));
  const QString file = clip("mine.mkv");
  Player launch(env_, {"-LogMode", "NO", file});
  ASSERT_TRUE(
      testsupport::processEventsUntil([&] { return owner.calls == 1; }, std::chrono::seconds(20)));
  // The owner ends with the request unanswered: the launch takes its place.
  // (A connection closes once no object refers to it.)
  const QString connection = bus.name();
  bus = QDBusConnection(QStringLiteral("closed"));
  QDBusConnection::disconnectFromBus(connection);
  EXPECT_TRUE(launch.waitForOutput("kZIDPlayOpenedURLKey=" + urlText(file)))
      << launch.err().toStdString();
  EXPECT_TRUE(waitForScript("playstatus", "Playing"));
  EXPECT_EQ(script("url"), urlText(file));
  script("stop");
  EXPECT_EQ(launch.finish(), 0);
}

TEST_F(SingleInstance, AnOwnerThatNeverAnswersIsPlayedBeside) {
  QDBusConnection bus = bus_.connect();
  SilentOwner owner;
  ASSERT_TRUE(bus.registerObject(platform::kInstanceObjectPath, &owner,
                                 QDBusConnection::ExportScriptableSlots));
  ASSERT_TRUE(bus.registerService(platform::kInstanceBusName));
  const QString file = clip("mine.mkv");
  Player launch(env_, {"-LogMode", "NO", file});
  // The owner's event loop runs (it takes the call) but never answers.
  QElapsedTimer clock;
  clock.start();
  bool played = false;
  while (!played && clock.elapsed() < 40000) {
    testsupport::processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    played = launch.out().contains("kZIDPlayOpenedURLKey=" + urlText(file));
  }
  EXPECT_TRUE(played) << launch.err().toStdString();
  EXPECT_EQ(owner.calls, 1);
}

TEST_F(SingleInstance, WithoutASessionBusEveryLaunchPlaysOnItsOwn) {
  env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home_.path() + "/no-bus");
  const QString a = home_.path() + "/a.mkv", b = home_.path() + "/b.mkv";
  ASSERT_TRUE(QFile::copy(testsupport::clipWithChaptersAndSubtitles(), a));
  ASSERT_TRUE(QFile::copy(testsupport::clipWithChaptersAndSubtitles(), b));
  Player first(env_, {"-LogMode", "NO", "-AutoPlayNext", "NO", a});
  Player second(env_, {"-LogMode", "NO", "-AutoPlayNext", "NO", b});
  // Both play to their end before they are asked to quit: a slow start (a
  // sanitizer's build) must not meet the quit signal half way.
  EXPECT_TRUE(first.waitForOutput("kZIDPlayFinalizedNotification")) << first.err().toStdString();
  EXPECT_TRUE(second.waitForOutput("kZIDPlayFinalizedNotification")) << second.err().toStdString();
  EXPECT_EQ(first.finish(), 0) << first.err().toStdString();
  EXPECT_EQ(second.finish(), 0) << second.err().toStdString();
  EXPECT_TRUE(first.out().contains("kZIDPlayOpenedURLKey=" + urlText(a)));
  EXPECT_TRUE(second.out().contains("kZIDPlayOpenedURLKey=" + urlText(b)));
  EXPECT_TRUE(first.out().contains("kZIDPlayFinalizedNotification"));
  EXPECT_TRUE(second.out().contains("kZIDPlayFinalizedNotification"));

  const ProcessResult client = solvimedia({"--script", "playstatus"});
  EXPECT_EQ(client.status, 1);
  EXPECT_TRUE(client.err.contains("no session bus")) << client.err.toStdString();
}

// The script commands, each sent by the --script client to a real playback.
using ScriptCommands = SingleInstance;

// A sound card of one player's own on the test sound server (a null sink):
// what the player plays there can be listened to.
class OwnSink {
 public:
  OwnSink() : name_(QString("script_test_%1").arg(::getpid())) {
    QProcess pactl;
    pactl.start("pactl", {"load-module", "module-null-sink", "sink_name=" + name_});
    pactl.waitForFinished(10000);
    module_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
  }
  ~OwnSink() {
    if (module_.isEmpty()) return;
    QProcess pactl;
    pactl.start("pactl", {"unload-module", module_});
    pactl.waitForFinished(10000);
  }
  const QString& name() const { return name_; }
  bool loaded() const { return !module_.isEmpty(); }

  // The loudest sample of a quarter of a second of what is played now.
  int peak() const {
    QProcess record;
    record.start("parec", {"-d", name_ + ".monitor", "--raw", "--format=s16le", "--channels=1",
                           "--rate=8000", "--latency-msec=20"});
    QByteArray samples;
    QElapsedTimer clock;
    clock.start();
    while (samples.size() < 4000 && clock.elapsed() < 5000) {
      record.waitForReadyRead(100);
      samples += record.readAllStandardOutput();
    }
    record.kill();
    record.waitForFinished(5000);
    int loudest = 0;
    const auto* values = reinterpret_cast<const qint16*>(samples.constData());
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
      loudest = std::max(loudest, std::abs(int(values[i])));
    return loudest;
  }
  // Listens until the player is silent (or audible), up to 20 s.
  bool waitUntil(bool audible) const {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
      const int loudest = peak();
      if (audible ? loudest > 1000 : loudest == 0) return true;
    }
    return false;
  }

 private:
  QString name_;
  QString module_;
};

struct ScriptStep {
  const char* command;
  QStringList argument;
  QString answer;       // a pattern the whole answer matches
  const char* check;    // then this command (none: no check) ...
  QString checkAnswer;  // ... answers this pattern, within 20 s
  QString output;       // and the player printed this (empty: nothing asked)
  int audible = -1;     // and the sound is on (1) or off (0); -1: not asked
};

TEST_F(ScriptCommands, EachCommandActsOnTheRunningPlayback) {
  const QString path = home_.path() + "/Long Clip.mkv";
  ASSERT_TRUE(QFile::copy(testsupport::longClip(), path));
  OwnSink sink;
  ASSERT_TRUE(sink.loaded());
  env_.insert("PULSE_SINK", sink.name());
  // Full volume (the controller starts at the stored one), so "audible" is clear.
  Player player(env_, {"-LogMode", "NO", "-volume", "100", path});
  ASSERT_TRUE(player.waitForOutput("kZIDPlayStartedNotification")) << player.err().toStdString();
  const QString near30 = R"((29|30|31)(\.\d+)?)";
  const ScriptStep steps[] = {
      {"playstatus", {}, "Playing", nullptr, {}, {}, 1},
      {"mute", {}, "", nullptr, {}, {}, 0},
      {"mute", {}, "", nullptr, {}, {}, 1},
      {"duration", {}, R"(60(\.\d+)?)", nullptr, {}, {}},
      {"url", {}, QRegularExpression::escape(urlText(path)), nullptr, {}, {}},
      {"title", {}, "Long Clip", nullptr, {}, {}},
      {"current time", {}, R"(\d+(\.\d+)?(e-\d+)?)", nullptr, {}, {}},
      {"play", {}, "", "playstatus", "Playing", {}},
      {"pause", {}, "", "playstatus", "Paused", {}},
      {"pause", {}, "", "playstatus", "Paused", {}},
      {"seekto", {"30"}, "", "current time", near30, {}},
      {"seekto", {"abc"}, "", "current time", near30, {}},
      {"seekto", {}, "", "current time", near30, {}},
      {"play", {}, "", "playstatus", "Playing", {}},
      {"playpause", {}, "", "playstatus", "Paused", {}},
      {"playpause", {}, "", "playstatus", "Playing", {}},
      {"Playstatus", {}, "", nullptr, {}, {}},
      {"no such command", {"1"}, "", "playstatus", "Playing", {}},
      {"stop", {}, "", nullptr, {}, "kZIDPlayFinalizedNotification"},
  };
  for (const ScriptStep& step : steps) {
    SCOPED_TRACE(QString("%1 %2").arg(step.command, step.argument.join(' ')).toStdString());
    const QString answer = script(step.command, step.argument);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(step.answer))
                    .match(answer)
                    .hasMatch())
        << "answered '" << answer.toStdString() << "'";
    if (step.check) {
      EXPECT_TRUE(waitForScript(step.check, step.checkAnswer))
          << step.check << " answered " << script(step.check).toStdString();
    }
    if (!step.output.isEmpty()) {
      EXPECT_TRUE(player.waitForOutput(step.output)) << player.out().toStdString();
    }
    if (step.audible >= 0) {
      EXPECT_TRUE(sink.waitUntil(step.audible == 1)) << "peak " << sink.peak();
    }
  }
  EXPECT_EQ(player.finish(), 0) << player.err().toStdString();
}

TEST_F(ScriptCommands, ANetworkStreamIsTitledByItsUrlsLastPart) {
  // A web server on this machine serves the clip; its container has no title.
  const QString served = home_.path() + "/served";
  ASSERT_TRUE(QDir().mkpath(served));
  ASSERT_TRUE(QFile::copy(testsupport::longClip(), served + "/Night Show.mkv"));
  QProcess server;
  server.start("/usr/bin/python3",
               {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", served});
  QString banner;
  QElapsedTimer clock;
  clock.start();
  while (!banner.contains("port ") && clock.elapsed() < 10000) {
    server.waitForReadyRead(100);
    banner += QString::fromUtf8(server.readAllStandardOutput());
  }
  const QRegularExpressionMatch port = QRegularExpression(R"(port (\d+))").match(banner);
  ASSERT_TRUE(port.hasMatch()) << banner.toStdString();
  const QString url = "http://127.0.0.1:" + port.captured(1) + "/Night%20Show.mkv";

  Player player(env_, {"-LogMode", "NO", url});
  ASSERT_TRUE(player.waitForOutput("kZIDPlayStartedNotification")) << player.err().toStdString();
  EXPECT_EQ(script("url"), url);
  EXPECT_EQ(script("title"), "Night%20Show.mkv");
  script("stop");
  EXPECT_EQ(player.finish(), 0);
  server.kill();
  server.waitForFinished(5000);
}

TEST_F(ScriptCommands, EpisodeCommandsPressTheEpisodeKeys) {
  const QString e01 = clip("Show.S01E01.mkv");
  const QString e02 = clip("Show.S01E02.mkv");
  Player player(env_, {"-LogMode", "NO", e01});
  ASSERT_TRUE(player.waitForOutput("kZIDPlayStartedNotification")) << player.err().toStdString();
  EXPECT_EQ(script("goto next episode"), "");
  EXPECT_TRUE(player.waitForOutput("kZIDPlayOpenedURLKey=" + urlText(e02)))
      << player.out().toStdString();
  EXPECT_TRUE(waitForScript("url", QRegularExpression::escape(urlText(e02))));
  EXPECT_TRUE(waitForScript("playstatus", "Playing"));
  EXPECT_EQ(script("goto previous episode"), "");
  EXPECT_TRUE(waitForScript("url", QRegularExpression::escape(urlText(e01))));
  EXPECT_TRUE(player.waitForOutput([&](const QString& out) {
    return out.count("kZIDPlayOpenedURLKey=" + urlText(e01)) == 2;
  })) << player.out().toStdString();
  script("stop");
  EXPECT_EQ(player.finish(), 0);
}

TEST_F(ScriptCommands, BadRequestsOnTheBusChangeNothing) {
  const QString path = clip("clip.mkv");
  Player player(env_, {"-LogMode", "NO", path});
  ASSERT_TRUE(player.waitForOutput("kZIDPlayStartedNotification")) << player.err().toStdString();
  script("pause");
  ASSERT_TRUE(waitForScript("playstatus", "Paused"));
  script("seekto", {"4"});
  ASSERT_TRUE(waitForScript("current time", R"((3|4|5)(\.\d+)?)"));
  // The seek's own answer and the engine's reading differ in the last bits.
  const double before = script("current time").toDouble();

  QDBusConnection bus = bus_.connect();
  auto call = [&](const char* method, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(platform::kInstanceBusName, platform::kInstanceObjectPath,
                                       platform::kInstanceInterface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 10000);
  };
  QVariantMap map{{"seconds", 1.0}};
  const struct {
    const char* name;
    const char* method;
    QVariantList arguments;
  } requests[] = {
      {"seekto with a text", "ScriptCommand", {QString("seekto"), QVariantList{QString("1")}}},
      {"seekto with a list", "ScriptCommand", {QString("seekto"), QVariantList{QStringList{"1"}}}},
      {"seekto with a map", "ScriptCommand", {QString("seekto"), QVariantList{map}}},
      {"seekto with a boolean", "ScriptCommand", {QString("seekto"), QVariantList{true}}},
      {"no argument list", "ScriptCommand", {QString("seekto")}},
      {"a number as the name", "ScriptCommand", {42, QVariantList{}}},
      {"an empty name", "ScriptCommand", {QString(), QVariantList{}}},
      {"relative and broken URLs", "OpenDocuments", {QStringList{"clip.mkv", "", "::", "%%"}}},
      {"no URLs", "OpenDocuments", {QStringList{}}},
      {"a text for the list", "OpenDocuments", {QString("file:///x.mkv")}},
  };
  for (const auto& request : requests) {
    SCOPED_TRACE(request.name);
    call(request.method, request.arguments);  // an error answer or none: both fine
    EXPECT_EQ(script("playstatus"), "Paused");
    EXPECT_NEAR(script("current time").toDouble(), before, 0.01);
    EXPECT_EQ(script("url"), urlText(path));
  }
  // A number of another type is a number.
  const QDBusMessage reply = call("ScriptCommand", {QString("seekto"), QVariantList{QVariant(6)}});
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_TRUE(waitForScript("current time", R"((5|6|7)(\.\d+)?)"))
      << script("current time").toStdString();
  EXPECT_TRUE(player.running());
  EXPECT_FALSE(player.out().contains("kZIDPlayWillStop")) << player.out().toStdString();
  script("stop");
  EXPECT_EQ(player.finish(), 0);
}

TEST_F(ScriptCommands, TheClientSaysWhenNoPlayerRuns) {
  const ProcessResult none = solvimedia({"--script", "playstatus"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_TRUE(none.err.contains("no player is running")) << none.err.toStdString();
  for (const QStringList& args :
       {QStringList{"--script"}, QStringList{"--script", "a", "b", "c"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const ProcessResult usage = solvimedia(args);
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.contains("Usage: solvimedia --script")) << usage.err.toStdString();
  }
}

}  // namespace

#include "single_instance_test.moc"
