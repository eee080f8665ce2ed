// The player controller on the real engine with generated media: opening,
// resuming, stopping, the end of a file and the next episode.
#include "player/player_controller.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QProcess>
#include <QRegularExpression>
#include <vector>

#include "platform/power_backend_dbus.h"
#include "player_session.h"
#include "support/dbus_services.h"

namespace {

using playertest::PlayerSession;
using testsupport::processEventsUntil;
namespace pl = player;

// Reads the position kept in the media-info model, which can lag behind getCurrentTime between the
// model's periodic readings.
float currentTime(pl::PlayerController& p) {
  return static_cast<float>(p.mediaInfo().playingInfo().currentTime());
}

TEST_F(PlayerSession, AStoppedFileResumesFiveSecondsBeforeItsStop) {
  const QString clip = testsupport::longClip();
  openAndStart(clip);
  // seekTo returns its target, and a second start notification marks the end of the seek.
  player().togglePlayPause();  // paused, so the position holds still
  EXPECT_FLOAT_EQ(player().seekTo(42.5f, 2), 42.5f);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  // The stop stores 42.5 in memory. A separate BookmarkStore loaded from the same folder must see
  // the same value.
  EXPECT_NEAR(bookmarks_->position(key(clip)).value_or(-1), 42.5, 0.05);
  // Already on disk.
  pl::BookmarkStore onDisk(work_);
  ASSERT_TRUE(onDisk.load());
  EXPECT_NEAR(onDisk.position(key(clip)).value_or(-1), 42.5, 0.05);

  openAndStart(clip);
  const playertest::Posted* opened = last(pl::kPlayOpenedNotification);
  ASSERT_NE(opened, nullptr);
  EXPECT_NEAR(opened->userInfo.value(pl::kPlayLastStoppedTimeKey).toDouble(), 42.5, 0.05);
  // The reopened file reports 42.5 as its last stop, and starts five seconds earlier: 42.5 − 5 =
  // 37.5.
  EXPECT_NEAR(currentTime(player()), 37.5, 0.2);
}

TEST_F(PlayerSession, AStopKeepsThePositionOfTheStopNotOfTheLastTimeReading) {
  const QString clip = testsupport::longClip();
  openAndStart(clip);
  // The model's time is read once a second; wait until the playback is well
  // past the last reading, then stop in the same turn of the event loop.
  ASSERT_TRUE(processEventsUntil(
      [&] {
        // The loop waits for at least one second of play, and for the engine's own time to be at
        // least 0.5 s ahead of the model's.
        return currentTime(player()) >= 1.0f &&
               player().getCurrentTime() - currentTime(player()) >= 0.5f;
      },
      std::chrono::seconds(20)));
  const float before = player().getCurrentTime();
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  const double kept = bookmarks_->position(key(clip)).value_or(-1);
  // The stored position must be no earlier than the engine time read just before the stop, and
  // less than 0.3 s later. A value taken from the lagging model would fail the first bound.
  EXPECT_GE(kept, before - 0.01);
  EXPECT_LT(kept, before + 0.3);
}

// A bookmark under five seconds gives a start at zero, not a negative time. A 25.5 s bookmark
// gives 25.5 − 5 = 20.5. With AutoResume off, even 25.5 starts at zero.
TEST_F(PlayerSession, ShortBookmarksAndTheSwitchesThatTurnResumingOff) {
  const QString clip = testsupport::longClip();
  struct Row {
    const char* name;
    double bookmark;
    const char* switchKey;  // set to YES (AutoResume: NO)
    float startsAt;
  } rows[] = {
      {"a bookmark of 3 s starts at the beginning", 3.0, nullptr, 0.0f},
      {"a bookmark of 25.5 s starts at 20.5", 25.5, nullptr, 20.5f},
      {"resuming switched off", 25.5, "AutoResume", 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // AutoResume is true in every row except the one that names a switch.
    prefs_->setValue("AutoResume", row.switchKey == nullptr);
    bookmarks_->setPosition(key(clip), row.bookmark);
    openAndStart(clip);
    EXPECT_NEAR(currentTime(player()), row.startsAt, 0.2);
    // The finalized count is taken first, so the wait looks for exactly one more.
    const int finalized = count(pl::kPlayFinalizedNotification);
    player().core().performStop();  // not through stop: the bookmark stays
    ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification, finalized + 1));
  }
}

TEST_F(PlayerSession, WithBookmarksDisabledAStopWritesNothing) {
  prefs_->setValue("DisableLastStopBookmark", true);
  const QString clip = testsupport::longClip();
  openAndStart(clip);
  player().seekTo(20, 2);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  // With DisableLastStopBookmark set, a stop at 20 s leaves no position in memory and creates no
  // bookmarks.plist in the working folder.
  EXPECT_FALSE(bookmarks_->position(key(clip)));
  EXPECT_FALSE(QFile::exists(work_ + "/bookmarks.plist"));
}

TEST_F(PlayerSession, ANetworkStreamGetsNoBookmarkAndNoNextEpisode) {
  const QString folder =
      folderOf(testsupport::episodeClip(), {"Show.S01E01.mkv", "Show.S01E02.mkv"});
  QProcess server;
  server.setProcessChannelMode(QProcess::MergedChannels);
  // Port 0 lets the system choose a free port. The server runs unbuffered (-u), so its "port N"
  // line can be read back as soon as it is printed.
  server.start("/usr/bin/python3",
               {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
  QString port;
  ASSERT_TRUE(processEventsUntil([&] {
    server.waitForReadyRead(100);
    const auto match = QRegularExpression("port (\\d+)").match(server.readAll());
    if (match.hasMatch()) port = match.captured(1);
    return !port.isEmpty();
  }));
  const QUrl url("http://127.0.0.1:" + port + "/Show.S01E01.mkv");
  // An 8.0 bookmark is stored under the URL beforehand, so the test can show it is neither used to
  // resume nor overwritten.
  bookmarks_->setPosition(url.toString(), 8.0);  // never read for a stream
  player().loadFiles(QVariantList{url}, false);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification));
  EXPECT_LT(currentTime(player()), 1.0f);
  player().start();
  // The 9 s seek is near the clip's end, so playback finishes. A second episode is served next to
  // it, yet a stream gets only its one open and no auto-next.
  player().seekTo(9.0f, 2);
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));  // its end, then nothing
  EXPECT_EQ(count(pl::kPlayOpenedNotification), 1);
  EXPECT_FALSE(logText().contains("Auto play next"));
  EXPECT_EQ(bookmarks_->position(url.toString()), 8.0);  // untouched
  server.kill();
  server.waitForFinished();
}

// Fixture with two copies of the episode clip named as consecutive episodes. Each test starts with
// known bookmarks for both.
class EpisodeSession : public PlayerSession {
 protected:
  void SetUp() override {
    PlayerSession::SetUp();
    folder_ = folderOf(testsupport::episodeClip(), {"Show.S01E01.mkv", "Show.S01E02.mkv"});
    e01_ = folder_ + "/Show.S01E01.mkv";
    e02_ = folder_ + "/Show.S01E02.mkv";
    // Resumes at 4.5 s: a bookmark lies within the file, and a resume lands
    // five seconds before it.
    bookmarks_->setPosition(key(e01_), 9.5);
    // E02's 8.0 bookmark lets the tests tell an automatic switch, which starts at zero, from one
    // the user asks for, which resumes at 8 − 5 = 3.
    bookmarks_->setPosition(key(e02_), 8.0);
  }
  QString folder_, e01_, e02_;
};

TEST_F(EpisodeSession, AtTheEndTheNextEpisodeStartsFromItsBeginning) {
  openAndStart(e01_);
  // The second open and start belong to E02, which auto-next opened when E01 reached its end.
  ASSERT_TRUE(waitFor(pl::kPlayOpenedNotification, 2));
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  const playertest::Posted* opened = last(pl::kPlayOpenedNotification);
  EXPECT_EQ(opened->userInfo.value(pl::kPlayOpenedURLKey).toUrl(), QUrl::fromLocalFile(e02_));
  // An automatic switch offers no last-stop time and starts under one second in, even though E02
  // has an 8.0 bookmark.
  EXPECT_FALSE(opened->userInfo.contains(pl::kPlayLastStoppedTimeKey));
  EXPECT_LT(currentTime(player()), 1.0f);
  EXPECT_EQ(player().lastPlayedPath(), QUrl::fromLocalFile(e02_));
  // Moving to the next episode is not a finalized stop, so no finalize notification is sent and no
  // alert is raised.
  EXPECT_EQ(count(pl::kPlayFinalizedNotification), 0);
  EXPECT_TRUE(alerts_.texts.isEmpty());
  EXPECT_TRUE(logText().contains("Auto play next"));
  // The finished episode starts from the beginning next time, on disk too.
  EXPECT_FALSE(bookmarks_->position(key(e01_)));
  pl::BookmarkStore onDisk(work_);
  ASSERT_TRUE(onDisk.load());
  EXPECT_FALSE(onDisk.position(key(e01_)));
  // E01's bookmark is removed because it played to the end. E02's untouched 8.0 is already on
  // disk.
  EXPECT_EQ(onDisk.position(key(e02_)), 8.0);

  // A stop in the middle of the new episode keeps its position.
  player().togglePlayPause();
  player().seekTo(4.0f, 2);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 3));
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  EXPECT_NEAR(bookmarks_->position(key(e02_)).value_or(-1), 4.0, 0.05);

  // E01's end brings WillStop and Stopped but no Finalized. E02 then opens, starts, and starts
  // again after the seek. Only the user's stop ends with Finalized.
  const QStringList expected = {pl::kPlayOpenedNotification,   pl::kPlayStartedNotification,
                                pl::kPlayWillStopNotification, pl::kPlayStoppedNotification,
                                pl::kPlayOpenedNotification,   pl::kPlayStartedNotification,
                                pl::kPlayStartedNotification,  pl::kPlayWillStopNotification,
                                pl::kPlayStoppedNotification,  pl::kPlayFinalizedNotification};
  EXPECT_EQ(names(), expected);
}

TEST_F(EpisodeSession, AtTheEndOfTheLastEpisodeThePlaybackEndsQuietly) {
  // With E02 deleted, E01 has no following episode.
  QFile::remove(e02_);
  openAndStart(e01_);
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  // The end of the last episode finalizes and stops without an alert. It also clears E01's
  // bookmark and opens nothing more.
  EXPECT_EQ(player().playerState(), engine::kStateStopped);
  EXPECT_FALSE(bookmarks_->position(key(e01_)));
  EXPECT_TRUE(alerts_.texts.isEmpty());
  EXPECT_EQ(count(pl::kPlayOpenedNotification), 1);
}

TEST_F(EpisodeSession, ANextEpisodeTheUserAsksForResumesFromItsBookmark) {
  // With a bookmark of 2.0, E01 opens from its beginning (2 − 5 is below zero), so it is still
  // playing when playNext is called.
  bookmarks_->setPosition(key(e01_), 2.0);
  openAndStart(e01_);
  pl::PlayListController::sharedPlayListController().playNext(nullptr);
  EXPECT_TRUE(pl::PlayListController::sharedPlayListController().playNextOK());
  ASSERT_TRUE(waitFor(pl::kPlayOpenedNotification, 2));
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  // A switch the user asks for resumes E02 from its bookmark: 8 − 5 = 3.
  EXPECT_NEAR(currentTime(player()), 3.0, 0.2);
  // An episode switch is no stop: nothing is written for the old file.
  EXPECT_EQ(bookmarks_->position(key(e01_)), 2.0);
  EXPECT_EQ(count(pl::kPlayFinalizedNotification), 0);
  // And there is no episode after the last one.
  pl::PlayListController::sharedPlayListController().playNext(nullptr);
  // From the last episode, playNext reports failure in playNextOK and shows this alert. Playback
  // then goes on.
  EXPECT_FALSE(pl::PlayListController::sharedPlayListController().playNextOK());
  EXPECT_EQ(alerts_.texts,
            QStringList{"Can't find next episode.\nPerhaps this is already the last episode."});
  EXPECT_EQ(player().playerState(), engine::kStatePlaying);  // resumed after the search
}

TEST_F(EpisodeSession, TheNextEpisodePlaysAtOnceWhenFilesOpenPaused) {
  prefs_->setValue("PlayWhenOpened", false);
  openAndStart(e01_);  // resumes a second before its end
  ASSERT_TRUE(waitFor(pl::kPlayOpenedNotification, 2));
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  // Even with PlayWhenOpened off, the next episode after an end plays at once and holds the power
  // assertion.
  EXPECT_EQ(player().lastPlayedPath(), QUrl::fromLocalFile(e02_));
  EXPECT_EQ(player().playerState(), engine::kStatePlaying);
  EXPECT_TRUE(player().isHoldingPowerAssertion());
}

TEST_F(EpisodeSession, ANextEpisodeOpenedWhileStoppedLeavesItsStopAStop) {
  pl::PlayListController& playList = pl::PlayListController::sharedPlayListController();
  // Without a bookmark, E01 starts at zero and is stopped long before its end.
  bookmarks_->remove(key(e01_));
  openAndStart(e01_);
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  // Stopped: the episode opens at once, no running playback has to stop.
  playList.playNext(nullptr);
  EXPECT_TRUE(playList.playNextOK());
  // The switch is made directly, so requestingNextOrPrev is never raised.
  EXPECT_FALSE(playList.requestingNextOrPrev());
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  EXPECT_EQ(player().lastPlayedPath(), QUrl::fromLocalFile(e02_));
  EXPECT_EQ(player().playerState(), engine::kStatePlaying);  // a switch plays at once
  EXPECT_TRUE(player().isHoldingPowerAssertion());
  // So its stop is a stop: finalized, the machine may sleep again.
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification, 2));
  EXPECT_FALSE(player().isHoldingPowerAssertion());
  // The stop after a switch made while stopped is a full stop: it is finalized, releases the power
  // assertion and leaves autoPlayState at 0.
  EXPECT_EQ(player().autoPlayState(), 0);
}

TEST_F(EpisodeSession, AFileOpenedAfterTheEndIsNotReplacedByTheEndsNextEpisode) {
  // A third episode is added, so E02 has a following episode too.
  const QString e03 = folder_ + "/Show.S01E03.mkv";
  ASSERT_TRUE(QFile::copy(testsupport::episodeClip(), e03));
  bookmarks_->remove(key(e01_));
  openAndStart(e01_);
  // The engine reports the end; the user opens the second episode before
  // the step the end queued for the main thread runs.
  player().onEndOfFile();
  player().loadFiles(QStringList{e02_}, true);
  ASSERT_TRUE(waitFor(pl::kPlayOpenedNotification, 2));
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  QList<QUrl> opened;
  for (const playertest::Posted& p : posted_) {
    if (p.name == QLatin1String(pl::kPlayOpenedNotification))
      opened << p.userInfo.value(pl::kPlayOpenedURLKey).toUrl();
  }
  // Only E01 and the user's E02 are opened; the end's queued step adds no open of its own.
  EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(e01_), QUrl::fromLocalFile(e02_)}));
  EXPECT_EQ(player().lastPlayedPath(), QUrl::fromLocalFile(e02_));
  EXPECT_NE(player().playerState(), engine::kStateStopped);
  // Because this is the user's own open, E02 resumes from its 8.0 bookmark at 3.0.
  EXPECT_NEAR(currentTime(player()), 3.0, 0.3);  // the user's open resumes
  // The first played to its end: it starts from the beginning next time.
  EXPECT_FALSE(bookmarks_->position(key(e01_)));
  EXPECT_FALSE(pl::PlayListController::sharedPlayListController().requestingNextOrPrev());
  // After the user's open, no switch request and no end-of-file state are left over.
  EXPECT_FALSE(player().endOfFile());
}

TEST_F(PlayerSession, AFolderPlaysItsMediaFilesInNaturalOrderEachOnItsOwn) {
  const QString folder =
      folderOf(testsupport::episodeClip(), {"Part 10.mkv", "part 2.mkv", "Part 1.mkv"});
  QFile notes(folder + "/notes.xyz");
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.close();
  // A file with an unknown suffix and a subfolder are added, and the folder walk must skip both.
  QDir().mkpath(folder + "/extras");
  const QStringList order = {"Part 1.mkv", "part 2.mkv", "Part 10.mkv"};
  // Each resumes from its own bookmark, five seconds before its end.
  for (const QString& name : order) bookmarks_->setPosition(key(folder + "/" + name), 9.5);
  prefs_->setValue("PlayWhenOpened", false);
  player().setupKVO();
  std::vector<double> lengths;
  // Collects each positive movieInfo.length report. Exactly three are expected, one for each
  // file's own model.
  const auto lengthObserver = platform::NotificationCenter::defaultCenter().addObserver(
      pl::kPlayInfoUpdatedNotification, &player(), [&](const platform::Notification& n) {
        if (n.userInfo.value(pl::kPlayInfoUpdatedKeyPathKey) == "movieInfo.length") {
          const double length =
              n.userInfo.value(pl::kPlayInfoUpdatedChangeDictKey).toMap().value("new").toDouble();
          if (length > 0) lengths.push_back(length);
        }
      });

  // Without a window to show the picture, a file that is to play is started
  // here, as the window would once its picture shows.
  const auto starter = platform::NotificationCenter::defaultCenter().addObserver(
      pl::kPlayStartedNotification, &player(), [this](const platform::Notification&) {
        if (player().playerState() == engine::kStatePlaying) player().start();
      });
  player().loadFiles(QStringList{folder}, true);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification));
  EXPECT_EQ(player().playerState(), engine::kStatePaused);  // the first opens as asked
  player().start();
  // The timeout is 90 s, and the posted names are printed on failure. Each file resumes at 4.5 s
  // and plays on to its end.
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification, 1, 90)) << names().join(",").toStdString();
  platform::NotificationCenter::defaultCenter().removeObserver(lengthObserver);
  platform::NotificationCenter::defaultCenter().removeObserver(starter);

  QList<QUrl> opened;
  for (const playertest::Posted& p : posted_) {
    if (p.name != QLatin1String(pl::kPlayOpenedNotification)) continue;
    opened << p.userInfo.value(pl::kPlayOpenedURLKey).toUrl();
    // Every open offers the 9.5 bookmark as its last-stop time.
    EXPECT_EQ(p.userInfo.value(pl::kPlayLastStoppedTimeKey).toDouble(), 9.5);
  }
  QList<QUrl> expected;
  for (const QString& name : order) expected << QUrl::fromLocalFile(folder + "/" + name);
  EXPECT_EQ(opened, expected);
  QStringList perFile = {pl::kPlayOpenedNotification, pl::kPlayStartedNotification,
                         pl::kPlayWillStopNotification, pl::kPlayStoppedNotification};
  // Each file gets its own open, start, will-stop and stop. Only the end of the whole list brings
  // one Finalized.
  EXPECT_EQ(names(), perFile + perFile + perFile + QStringList{pl::kPlayFinalizedNotification});
  // Each file's own model, and each played to its end: no bookmark left.
  EXPECT_EQ(lengths.size(), 3u);
  for (const QString& name : order) EXPECT_FALSE(bookmarks_->position(key(folder + "/" + name)));
  EXPECT_TRUE(alerts_.texts.isEmpty()) << alerts_.texts.join("|").toStdString();
  // Moving from one file to the next comes from the folder list, so the episode search is not
  // logged.
  EXPECT_FALSE(logText().contains("Auto play next"));  // the list, not the episodes
  EXPECT_FALSE(player().isHoldingPowerAssertion());

  // A folder without media says so, and plays nothing.
  const QString empty = home_.path() + "/empty";
  QDir().mkpath(empty);
  player().loadFiles(QStringList{empty}, true);
  EXPECT_EQ(alerts_.texts, QStringList{"The folder has no media to play."});
  EXPECT_EQ(player().playerState(), engine::kStateStopped);
}

TEST_F(PlayerSession, BookmarksOutsideTheMediaAreIgnored) {
  // A list of rows: a bookmark that lies outside 0 to 10 s is not offered and playback starts at
  // zero. A bookmark of 8.0 is offered as it is and resumes at 8 − 5 = 3.
  const QString clip = testsupport::episodeClip();  // 10 s
  struct Row {
    const char* name;
    double bookmark;
    float startsAt;  // -1: from the beginning, no bookmark offered
  } rows[] = {
      {"far beyond any length", 1e20, -1},
      {"beyond the file's end", 25.0, -1},
      {"negative", -3.0, -1},
      {"within the file", 8.0, 3.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bookmarks_->setPosition(key(clip), row.bookmark);
    const int finalized = count(pl::kPlayFinalizedNotification);
    openAndStart(clip);
    const playertest::Posted* opened = last(pl::kPlayOpenedNotification);
    ASSERT_NE(opened, nullptr);
    if (row.startsAt < 0) {
      EXPECT_LT(currentTime(player()), 1.0f);
      EXPECT_FALSE(opened->userInfo.contains(pl::kPlayLastStoppedTimeKey));
    } else {
      EXPECT_NEAR(currentTime(player()), row.startsAt, 0.2);
      EXPECT_EQ(opened->userInfo.value(pl::kPlayLastStoppedTimeKey).toDouble(), row.bookmark);
    }
    EXPECT_EQ(player().playerState(), engine::kStatePlaying);
    player().core().performStop();  // not through stop: the bookmark stays
    ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification, finalized + 1));
  }
  // Across all rows, the log must contain no error about the start option.
  EXPECT_FALSE(logText().contains("Error parsing option start"));
}

TEST_F(PlayerSession, TheListWalkReportsWhatItCannotOpenAndPlaysTheRest) {
  const QString folder = folderOf(testsupport::episodeClip(), {"clip.mkv"});
  QFile notes(folder + "/notes.xyz");
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.close();
  // The missing file and notes.xyz fail for two different reasons, and the playable clip is still
  // opened.
  player().loadFiles(QStringList{folder + "/missing.mkv", notes.fileName(), folder + "/clip.mkv"},
                     true);
  // Said together, in one alert.
  EXPECT_EQ(
      alerts_.texts,
      (QStringList{"The file does not exist\n" + folder +
                   "/missing.mkv: does not exist\n\nThe file is not supported by Solvimedia."}));
  ASSERT_TRUE(waitFor(pl::kPlayOpenedNotification));
  EXPECT_EQ(last(pl::kPlayOpenedNotification)->userInfo.value(pl::kPlayOpenedURLKey).toUrl(),
            QUrl::fromLocalFile(folder + "/clip.mkv"));
}

// A list of rows. Rule 0 needs the same base name whatever its case: Clip.srt finds clip.mkv, not
// clip2.mkv, while Clip.en.srt finds nothing. Rule 1 accepts a movie whose name lies inside the
// subtitle's, so "movie.name" matches but "Movie.Name.2" does not. Rule 2 takes any media file and
// skips notes.txt. Rule 3 finds nothing.
TEST_F(PlayerSession, ALoneSubtitleLeadsToItsMovieByTheNameRule) {
  struct Row {
    const char* name;
    int rule;
    const char* subtitle;
    QStringList files;
    const char* movie;  // none: nullptr
  } rows[] = {
      {"same name", 0, "Clip.srt", {"clip.mkv", "clip2.mkv"}, "clip.mkv"},
      {"same name only", 0, "Clip.en.srt", {"clip.mkv"}, nullptr},
      {"name inside the subtitle's", 1, "Movie.Name.EN.srt", {"movie.name.mkv"}, "movie.name.mkv"},
      {"another number is not inside", 1, "Movie.Name.EN.srt", {"Movie.Name.2.mkv"}, nullptr},
      {"any movie", 2, "x.srt", {"notes.txt", "whatever.mp4"}, "whatever.mp4"},
      {"no such rule", 3, "x.srt", {"x.mkv"}, nullptr},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own folder, so the files of earlier rows cannot match.
    const QString folder = home_.path() + "/rule" + QString::number(n++);
    QDir().mkpath(folder);
    for (const QString& f : row.files + QStringList{row.subtitle}) {
      QFile file(folder + "/" + f);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    prefs_->setValue("SubFileNameRule", row.rule);
    const std::optional<QUrl> found =
        player().findFirstMediaFileFromSubFile(folder + "/" + row.subtitle);
    if (row.movie) {
      EXPECT_EQ(found, QUrl::fromLocalFile(folder + "/" + row.movie));
    } else {
      EXPECT_EQ(found, std::nullopt);
    }
    // The rule read from the preferences is also handed to the engine's settings.
    EXPECT_EQ(player().core().pm().subNameRule(), row.rule);
  }
}

TEST_F(PlayerSession, ASubtitleOpensItsMovieWhenStoppedAndJoinsItWhilePlaying) {
  prefs_->setValue("SubFileNameRule", 0);
  const QString folder = folderOf(testsupport::episodeClip(), {"film.mkv"});
  auto write = [](const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("1\n00:00:00,000 --> 00:00:09,000\nHello\n");
  };
  write(folder + "/film.srt");
  write(home_.path() + "/later.srt");
  // While stopped, a subtitle opens the movie that rule 0 finds next to it.
  player().loadFiles(QStringList{folder + "/film.srt"}, true);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification));
  EXPECT_EQ(player().lastPlayedPath(), QUrl::fromLocalFile(folder + "/film.mkv"));
  player().start();
  const qsizetype before = player().mediaInfo().subInfo().size();
  // While playing, a subtitle from another folder is added to the current file. The subtitle list
  // grows by one, and nothing new is opened.
  player().loadFiles(QStringList{home_.path() + "/later.srt"}, true);
  ASSERT_TRUE(
      processEventsUntil([&] { return player().mediaInfo().subInfo().size() == before + 1; }));
  EXPECT_EQ(count(pl::kPlayOpenedNotification), 1);  // nothing new was opened
}

TEST_F(PlayerSession, NotificationsOfOpeningSeekingAndStoppingInOrder) {
  player().setupKVO();
  openAndStart(testsupport::clipWithChaptersAndSubtitles());
  player().togglePlayPause();
  player().seekTo(1.0f, 2);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  // The second start follows the seek made while paused. The stop brings WillStop, Stopped and
  // Finalized in that order.
  EXPECT_EQ(names(), (QStringList{pl::kPlayOpenedNotification, pl::kPlayStartedNotification,
                                  pl::kPlayStartedNotification, pl::kPlayWillStopNotification,
                                  pl::kPlayStoppedNotification, pl::kPlayFinalizedNotification}));
  EXPECT_EQ(posted_[0].userInfo.value(pl::kPlayOpenedURLKey).toUrl(),
            QUrl::fromLocalFile(testsupport::clipWithChaptersAndSubtitles()));
  EXPECT_FALSE(posted_[0].userInfo.contains(pl::kPlayLastStoppedTimeKey));
  EXPECT_EQ(posted_[1].userInfo.value(pl::kPlayStartedAudioOnlyKey), false);
  // Entry 3 is the WillStop notification, which carries no user info.
  EXPECT_TRUE(posted_[3].userInfo.isEmpty());

  // An MP3 with a cover picture plays as audio only.
  posted_.clear();
  player().loadFiles(QStringList{testsupport::mp3WithCoverArt()}, true);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification));
  // A cover picture is not treated as video, so the MP3 starts as audio only.
  EXPECT_EQ(last(pl::kPlayStartedNotification)->userInfo.value(pl::kPlayStartedAudioOnlyKey), true);
}

TEST_F(PlayerSession, TheModelIsReBroadcastWithAFirstReportOfEachPath) {
  std::vector<QString> paths;
  const auto id = platform::NotificationCenter::defaultCenter().addObserver(
      pl::kPlayInfoUpdatedNotification, nullptr, [&](const platform::Notification& n) {
        paths.push_back(n.userInfo.value(pl::kPlayInfoUpdatedKeyPathKey).toString());
        EXPECT_TRUE(n.userInfo.value(pl::kPlayInfoUpdatedChangeDictKey).toMap().contains("new"));
      });
  player().setupKVO();
  player().setupKVO();  // once only
  // setupKVO sends one first report for each of 13 key paths, each with a "new" value. The second
  // call adds none.
  EXPECT_EQ(paths.size(), 13u);
  openAndStart(testsupport::clipWithChaptersAndSubtitles());
  // Opening the clip brings a chapter report after the first thirteen.
  EXPECT_NE(std::find(paths.begin() + 13, paths.end(), "movieInfo.chapterInfo"), paths.end());
  // The volume is not one of the thirteen.
  player().setVolume(50);
  // A volume change is not rebroadcast under its key path.
  EXPECT_EQ(std::find(paths.begin(), paths.end(), "movieInfo.playingInfo.volume"), paths.end());
  platform::NotificationCenter::defaultCenter().removeObserver(id);
}

TEST_F(PlayerSession, TheThreadCountIsKeptInBoundsAndWrittenBack) {
  // Stored values are clamped when read: 0 becomes 1, 32 becomes 8, and 3 stays 3. The kept value
  // is written back to the preferences and passed to the engine.
  for (auto [stored, kept] : {std::pair{0, 1}, {32, 8}, {3, 3}}) {
    SCOPED_TRACE(stored);
    prefs_->setValue("NumberOfThreads", stored);
    player().setMultiThreadMode();
    EXPECT_EQ(prefs_->integerForKey("NumberOfThreads"), kept);
    EXPECT_EQ(player().core().pm().threads(), static_cast<std::uint32_t>(kept));
  }
}

TEST_F(PlayerSession, StepwiseChangesStayInTheirLimitsAndOutsideAPlaybackDoNothing) {
  // Without a playback, seekTo returns −1, changeSubPosBy returns 100 without sending anything,
  // and toggleMute returns false.
  EXPECT_FLOAT_EQ(player().seekTo(10, 2), -1.0f);
  EXPECT_FLOAT_EQ(player().changeSubPosBy(-0.01f), 100.0f);  // not sent
  EXPECT_FALSE(player().toggleMute());
  openAndStart(testsupport::longClip());
  // During playback, a step of −0.01 moves the subtitle position from 100 to 99.
  EXPECT_FLOAT_EQ(player().changeSubPosBy(-0.01f), 99.0f);
  player().setSpeed(3.0f);
  processEventsUntil([&] { return player().mediaInfo().playingInfo().speed() == 3.0f; });
  player().changeSpeedBy(0.1f);  // sends 3.1, the engine keeps 3
  // The mute is queued behind it: once the model shows the mute, a speed the
  // engine had taken would show too.
  EXPECT_TRUE(player().toggleMute());
  ASSERT_TRUE(processEventsUntil([&] { return player().mediaInfo().playingInfo().mute(); }));
  // The engine refuses 3.1. Once the queued mute shows in the model, the speed still reads 3.
  EXPECT_FLOAT_EQ(player().mediaInfo().playingInfo().speed(), 3.0f);
  // A second toggle unmutes, so it returns false.
  EXPECT_FALSE(player().toggleMute());
  // A seek in mode 0 takes an absolute target and goes there relatively.
  player().togglePlayPause();
  // While paused, mode 2 returns its target exactly, and mode 0 lands within 0.2 s of 45.
  EXPECT_NEAR(player().seekTo(30, 2), 30, 0.01);
  ASSERT_TRUE(waitFor(pl::kPlayStartedNotification, 2));
  EXPECT_NEAR(player().seekTo(45, 0), 45, 0.2);
}

TEST_F(PlayerSession, PlaybackKeepsTheMachineAwakeUntilPausedOrFinished) {
  testsupport::PrivateBus sessionBus, systemBus;
  // The ScreenSaver service is mocked on a private session bus. AddMethod gives it Inhibit, which
  // returns 7, along with UnInhibit and SimulateUserActivity.
  testsupport::DbusMock screenSaver(sessionBus, false, "org.freedesktop.ScreenSaver",
                                    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                     "org.freedesktop.ScreenSaver"});
  ASSERT_TRUE(screenSaver.isServing());
  QDBusConnection control = sessionBus.connect();
  for (const QVariantList& method : QList<QVariantList>{
           {"org.freedesktop.ScreenSaver", "SimulateUserActivity", "", "", ""},
           {"org.freedesktop.ScreenSaver", "Inhibit", "ss", "u", "ret = dbus.UInt32(7)"},
           {"org.freedesktop.ScreenSaver", "UnInhibit", "u", "", ""}}) {
    QDBusMessage add = QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver",
                                                      "/org/freedesktop/ScreenSaver",
                                                      "org.freedesktop.DBus.Mock", "AddMethod");
    add.setArguments(method);
    ASSERT_EQ(control.call(add).type(), QDBusMessage::ReplyMessage);
  }
  // The player gets a SleepInhibitor backed by the mocked buses, so its power calls can be
  // counted.
  player(std::make_unique<platform::SleepInhibitor>(
      std::make_unique<platform::DbusPowerBackend>(sessionBus.connect(), systemBus.connect())));

  openAndStart(testsupport::longClip());
  EXPECT_TRUE(player().isHoldingPowerAssertion());
  EXPECT_EQ(screenSaver.callCount("Inhibit"), 1);
  player().togglePlayPause();  // paused: the screen may sleep
  EXPECT_FALSE(player().isHoldingPowerAssertion());
  EXPECT_EQ(screenSaver.callCount("UnInhibit"), 1);
  player().togglePlayPause();
  // Each move into playing calls Inhibit, and each pause or stop calls UnInhibit. The counts run
  // 1/1 after the first pause and 2/2 after the stop.
  EXPECT_EQ(screenSaver.callCount("Inhibit"), 2);
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  EXPECT_FALSE(player().isHoldingPowerAssertion());
  EXPECT_EQ(screenSaver.callCount("UnInhibit"), 2);
  // User activity is simulated at least twice during the session.
  EXPECT_GE(screenSaver.callCount("SimulateUserActivity"), 2);
}

TEST_F(PlayerSession, PlayPauseTellsItsHookTheStateItLeft) {
  // The window's level is set from the hook: it must see the new state.
  std::vector<std::int32_t> seen;
  // The hook reads playerState, so it checks that the state has already changed when the hook
  // runs.
  player().setPauseChanged([&] { seen.push_back(player().playerState()); });
  player().togglePlayPause();  // stopped, nothing to reopen: no change
  EXPECT_TRUE(seen.empty());
  openAndStart(testsupport::longClip());
  player().togglePlayPause();
  player().togglePlayPause();
  EXPECT_EQ(seen, (std::vector<std::int32_t>{engine::kStatePaused, engine::kStatePlaying}));
  player().stop();
  ASSERT_TRUE(waitFor(pl::kPlayFinalizedNotification));
  // A stop does not call the hook, so only the two toggles are recorded.
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace

// Files opened one on another's heels, then a stop: the player stops,
// whatever stage the openings had reached.
TEST_F(PlayerSession, AStopAfterOpeningsInQuickSuccessionStops) {
  const QString folder = folderOf(testsupport::longClip(), {"a.mkv", "b.mkv", "c.mkv"});
  struct Case {
    const char* name;
    bool waitForTheLastToPlay;
  };
  // In the first case, the stop comes right after the third loadFiles. In the second, it waits
  // until c.mkv is the media path and a new start has been posted.
  for (const Case& c :
       {Case{"stopped while the last opens", false}, Case{"stopped playing", true}}) {
    SCOPED_TRACE(c.name);
    player().loadFiles(QStringList{folder + "/a.mkv"}, true);
    player().loadFiles(QStringList{folder + "/b.mkv"}, true);
    const int started = count(player::kPlayStartedNotification);
    player().loadFiles(QStringList{folder + "/c.mkv"}, true);
    if (c.waitForTheLastToPlay) {
      ASSERT_TRUE(processEventsUntil([&] {
        return player().getMediaPath() == folder + "/c.mkv" &&
               count(player::kPlayStartedNotification) > started;
      }));
    }
    player().stop();
    // Whichever stage the openings reached, the player must be stopped within five seconds. The
    // names of the posted notifications are printed on failure.
    EXPECT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStateStopped; },
                                   std::chrono::seconds(5)))
        << names().join(",").toStdString();
  }
}
