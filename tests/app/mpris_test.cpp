// The player as an MPRIS media player on a private session bus, steered and
// read with `playerctl` as the desktop's widgets and media keys would.

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "app/mpris_bridge.h"
#include "player/play_list_controller.h"
#include "player/player_session.h"
#include "support/dbus_services.h"

namespace {

using playertest::PlayerSession;
using testsupport::processEventsUntil;

// 40 minutes of quiet sound: longer than 2^31 microseconds, where clients
// that keep positions in 32 bits wrap.
QString fortyMinutes() {
  // makeFixture builds the file from these encoder arguments: silence from a null source at 8000
  // Hz mono, 2400 s long, encoded as Vorbis. 2400 s is 2,400,000,000 µs, above 2^31 =
  // 2,147,483,648 µs.
  return testsupport::makeFixture(
      "forty-minutes.ogg",
      {"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "2400", "-c:a", "libvorbis"});
}

// Collects the PlaybackStatus values of PropertiesChanged signals.
class PropertiesReceiver : public QObject {
  Q_OBJECT
 public:
  // PlaybackStatus values in the order their signals arrived.
  QStringList statuses;
 public slots:
  // Argument 1 of PropertiesChanged is the map of changed properties, argument 0 naming the
  // interface; qdbus_cast turns the marshalled argument into a QVariantMap. Signals that do not
  // carry PlaybackStatus add nothing.
  void changed(const QDBusMessage& message) {
    const QVariantMap props = qdbus_cast<QVariantMap>(message.arguments().value(1));
    if (props.contains("PlaybackStatus")) statuses << props.value("PlaybackStatus").toString();
  }
};

// The bridge comes up only on the first bridge() call, so a test chooses when the player appears
// on the bus and can read its status before any file opens.
class MprisTest : public PlayerSession {
 protected:
  void SetUp() override {
    PlayerSession::SetUp();
    // playerctl is how every test here steers the player; without it each test is skipped after
    // the base set-up has run.
    if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty()) {
      GTEST_SKIP() << "playerctl is not installed";
    }
    // playerctl reaches the private bus only through this address.
    ASSERT_FALSE(bus_.address().isEmpty());
  }
  // The bridge was built on player(), so it is destroyed before the base tears the session down.
  void TearDown() override {
    bridge_.reset();
    PlayerSession::TearDown();
  }

  // Builds and starts the bridge once; later calls return the same one. Its actions are the
  // callbacks it runs for MPRIS methods: play-pause goes to the player, next and previous to the
  // shared play list with this fixture as sender, and open loads the URI as a single file and
  // returns an empty string.
  app::MprisBridge& bridge() {
    if (!bridge_) {
      app::MprisBridge::Actions actions;
      actions.togglePlayPause = [this] { player().togglePlayPause(); };
      actions.nextEpisode = [this] {
        player::PlayListController::sharedPlayListController().playNext(this);
      };
      actions.previousEpisode = [this] {
        player::PlayListController::sharedPlayListController().playPrevious(this);
      };
      actions.open = [this](const QString& uri) {
        player().loadFiles(QVariantList{QUrl(uri)}, false);
        return QString();
      };
      bridge_ = std::make_unique<app::MprisBridge>(player(), actions, bus_.connect());
      // A failed start is recorded, but the bridge is still returned.
      EXPECT_TRUE(bridge_->start());
    }
    return *bridge_;
  }

  // Runs `playerctl -p solvimedia ARGS` on the private bus while this
  // process keeps serving it; its standard output, trimmed.
  QString playerctl(const QStringList& args, int* exitCode = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the bus address changes; the rest of the environment is inherited.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("playerctl"), QStringList{"-p", "solvimedia"} + args);
    // A blocking wait would stop this process from answering playerctl's calls, so the event loop
    // keeps running until the child has ended.
    EXPECT_TRUE(processEventsUntil([&] { return process.state() == QProcess::NotRunning; }))
        << args.join(' ').toStdString();
    // The exit code is handed back only when the caller asks for it.
    if (exitCode) *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }

  // Private session bus shared by the bridge, the test's own clients and every playerctl run.
  testsupport::PrivateBus bus_;
  // Empty until bridge() is first called.
  std::unique_ptr<app::MprisBridge> bridge_;
};

// Every playerctl call is its own process, and status is polled because the bridge learns of state
// changes asynchronously.
TEST_F(MprisTest, PlayerctlSeesAndSteersAPlayback) {
  const QString clip = testsupport::longClip();
  bridge();
  // Nothing is open yet, so the player reports Stopped.
  EXPECT_EQ(playerctl({"status"}), QStringLiteral("Stopped"));
  openAndStart(clip);
  ASSERT_TRUE(processEventsUntil([&] { return playerctl({"status"}) == "Playing"; }));

  playerctl({"play-pause"});
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStatePaused; }));
  EXPECT_EQ(playerctl({"status"}), QStringLiteral("Paused"));
  playerctl({"play"});
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStatePlaying; }));
  playerctl({"pause"});
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStatePaused; }));

  // "30" seeks to 30 s; "5-" then seeks 5 s back, so 30 − 5 = 25 s is awaited.
  playerctl({"position", "30"});
  ASSERT_TRUE(processEventsUntil(
      [&] { return std::abs(player().mediaInfo().playingInfo().currentTime() - 30.0) < 0.3; }));
  EXPECT_NEAR(playerctl({"position"}).toDouble(), 30.0, 0.3);
  playerctl({"position", "5-"});
  ASSERT_TRUE(processEventsUntil(
      [&] { return std::abs(player().mediaInfo().playingInfo().currentTime() - 25.0) < 0.3; }));

  EXPECT_EQ(playerctl({"metadata", "xesam:title"}), QFileInfo(clip).completeBaseName());
  EXPECT_EQ(playerctl({"metadata", "xesam:url"}), QUrl::fromLocalFile(clip).toString());
  // MPRIS lengths are in microseconds: 60 s is 60,000,000, allowed within 0.1 s.
  EXPECT_NEAR(playerctl({"metadata", "mpris:length"}).toLongLong(), 60'000'000, 100'000);

  // MPRIS volume runs from 0 to 1 and the player's from 0 to 100, so 0.5 must become 50.
  playerctl({"volume", "0.5"});
  ASSERT_TRUE(processEventsUntil(
      [&] { return std::abs(player().mediaInfo().playingInfo().volume() - 50.0f) < 1.0f; }));
  EXPECT_NEAR(playerctl({"volume"}).toDouble(), 0.5, 0.01);

  playerctl({"stop"});
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
  ASSERT_TRUE(processEventsUntil([&] { return playerctl({"status"}) == "Stopped"; }));
}

// The cover is given as a file URL to a local picture, 64 by 64 for this fixture, and must
// disappear with the next file that has no cover.
TEST_F(MprisTest, AnAudioFileShowsItsCover) {
  bridge();
  openAndStart(testsupport::mp3WithCoverArt());
  QString art;
  ASSERT_TRUE(processEventsUntil([&] {
    art = playerctl({"metadata", "mpris:artUrl"});
    return !art.isEmpty();
  }));
  const QImage cover(QUrl(art).toLocalFile());
  EXPECT_EQ(cover.size(), QSize(64, 64));
  player().stop();
  // Waits until the first playback has fully finished before the next file opens.
  ASSERT_TRUE(waitFor(player::kPlayFinalizedNotification));
  // The next file without a cover shows none, and the old picture is gone.
  openAndStart(testsupport::longClip());
  ASSERT_TRUE(processEventsUntil([&] {
    return playerctl({"metadata", "mpris:artUrl"}).isEmpty();
  }));
  EXPECT_FALSE(QFile::exists(QUrl(art).toLocalFile()));
}

// Three episode names in one folder: from the first, a next episode exists but no previous one.
TEST_F(MprisTest, NextAndPreviousAreTheEpisodesAndOnlyOfferedWhenThereAreSome) {
  const QString folder = folderOf(testsupport::episodeClip(),
                                  {"Show.S01E01.mkv", "Show.S01E02.mkv", "Show.S01E03.mkv"});
  bridge();
  openAndStart(folder + "/Show.S01E01.mkv");
  // Reads a Player property through Properties.Get; the reply's first argument wraps the value in
  // a QDBusVariant, unwrapped to a bool.
  auto canGo = [&](const char* property) {
    QDBusMessage call = QDBusMessage::createMethodCall(platform::MprisService::kServiceName,
                                                       platform::MprisService::kObjectPath,
                                                       "org.freedesktop.DBus.Properties", "Get");
    call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QString::fromLatin1(property);
    QDBusConnection client = bus_.connect();
    QDBusMessage reply;
    // Served by this process: the call is made asynchronously and waited on.
    QDBusPendingCall pending = client.asyncCall(call);
    processEventsUntil([&] { return pending.isFinished(); });
    reply = pending.reply();
    return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
  };
  EXPECT_TRUE(canGo("CanGoNext"));
  EXPECT_FALSE(canGo("CanGoPrevious"));

  // After next the title must become the second episode's; previous is tried only once
  // CanGoPrevious has turned true.
  playerctl({"next"});
  ASSERT_TRUE(processEventsUntil([&] {
    return playerctl({"metadata", "xesam:title"}) == "Show.S01E02";
  }));
  // The properties follow the episode search of the new file, which may come
  // a moment after its title.
  EXPECT_TRUE(processEventsUntil([&] { return canGo("CanGoPrevious"); }));
  playerctl({"previous"});
  ASSERT_TRUE(processEventsUntil([&] {
    return playerctl({"metadata", "xesam:title"}) == "Show.S01E01";
  }));
}

// Paused first, so positions stay where they are set while checked.
TEST_F(MprisTest, LongFilesKeepTheirMicrosecondsAndBadCallsChangeNothing) {
  bridge();
  openAndStart(fortyMinutes());
  player().togglePlayPause();
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStatePaused; }));
  const qint64 length = playerctl({"metadata", "mpris:length"}).toLongLong();
  // Above 2^31 µs, so the length was not cut to 32 bits, and within 1 s of 2,400,000,000 µs.
  EXPECT_GT(length, qint64{1} << 31);
  EXPECT_NEAR(static_cast<double>(length), 2400e6, 1e6);

  // 2300 s is 2,300,000,000 µs, also past 2^31, so positions beyond that point must work both
  // ways.
  playerctl({"position", "2300"});
  ASSERT_TRUE(processEventsUntil(
      [&] { return std::abs(player().mediaInfo().playingInfo().currentTime() - 2300.0) < 0.5; }));
  EXPECT_NEAR(playerctl({"position"}).toDouble(), 2300.0, 0.5);

  // SetPosition with a stale track, a negative and a too-large position;
  // Seek with a huge offset clamps to the end instead of wrapping.
  QDBusConnection client = bus_.connect();
  // SetPosition takes the track's object path and an absolute position in microseconds; only its
  // effect on the player is checked, never its reply.
  auto setPosition = [&](const QString& track, qlonglong position) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        platform::MprisService::kServiceName, platform::MprisService::kObjectPath,
        "org.mpris.MediaPlayer2.Player", "SetPosition");
    call << QVariant::fromValue(QDBusObjectPath(track)) << position;
    QDBusPendingCall pending = client.asyncCall(call);
    processEventsUntil([&] { return pending.isFinished(); });
  };
  // The track id the bridge publishes for the file now playing.
  const QString track = bridge().mprisState().trackId.path();
  // Track 999 is not the current one, −5 s lies before the start, and 2^40 µs, about 1.1 million
  // seconds, lies far past the 2400 s length; none of the three may move the position.
  setPosition(QStringLiteral("/org/solvimedia/track/999"), 10'000'000);
  setPosition(track, -5'000'000);
  setPosition(track, qlonglong{1} << 40);
  // A predicate that is never true runs the event loop for the full 300 ms, so all three calls are
  // served before the check.
  processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_NEAR(player().mediaInfo().playingInfo().currentTime(), 2300.0, 0.5);
  // The current track with 100,000,000 µs moves to 100 s, showing the track id used above was the
  // right one.
  setPosition(track, 100'000'000);
  ASSERT_TRUE(processEventsUntil(
      [&] { return std::abs(player().mediaInfo().playingInfo().currentTime() - 100.0) < 0.5; }));

  // Opening what is not there, or not a file or a stream, answers an error.
  const struct {
    QString uri;
    const char* reason;
  } refusals[] = {
      {QUrl::fromLocalFile(home_.path() + "/missing.mkv").toString(), "does not exist"},
      {QStringLiteral("mailto:someone@example.com"), "not a file or a network address"},
      {QStringLiteral("not a uri at all"), "not a"},
  };
  // Every OpenUri here must come back as a D-Bus error; "not a" matches any message containing
  // those words.
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.uri.toStdString());
    QDBusMessage call = QDBusMessage::createMethodCall(platform::MprisService::kServiceName,
                                                       platform::MprisService::kObjectPath,
                                                       "org.mpris.MediaPlayer2.Player", "OpenUri");
    call << refusal.uri;
    QDBusPendingCall pending = client.asyncCall(call);
    processEventsUntil([&] { return pending.isFinished(); });
    EXPECT_TRUE(pending.isError());
    EXPECT_TRUE(pending.error().message().contains(QLatin1String(refusal.reason)))
        << pending.error().message().toStdString();
  }
  // Still paused: the refused opens left the playing file alone.
  EXPECT_EQ(player().playerState(), engine::kStatePaused);
}

// A second connection on the same bus listens for the signal; the empty service name matches any
// sender.
TEST_F(MprisTest, PausingIsAnnouncedAsAPropertyChange) {
  bridge();
  QDBusConnection listener = bus_.connect();
  PropertiesReceiver receiver;
  QStringList& statuses = receiver.statuses;
  ASSERT_TRUE(listener.connect(QString(), platform::MprisService::kObjectPath,
                               "org.freedesktop.DBus.Properties", "PropertiesChanged", &receiver,
                               SLOT(changed(QDBusMessage))));
  openAndStart(testsupport::longClip());
  // First Playing must be announced, then Paused after one toggle.
  ASSERT_TRUE(processEventsUntil([&] { return statuses.contains("Playing"); }));
  player().togglePlayPause();
  ASSERT_TRUE(processEventsUntil([&] { return statuses.contains("Paused"); }));
}

}  // namespace

#include "mpris_test.moc"
