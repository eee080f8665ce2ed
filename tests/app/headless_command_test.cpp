// Playing without a window, as scripts and the command line do.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>

#include "app/solvimedia_process.h"
#include "player/bookmark_store.h"
#include "player/player_controller.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

using testsupport::ProcessResult;

// Keeps the playback notifications in their order but drops the kZIDPlayInfoUpdated ones, so the
// sequence can be compared whole. For example, "kZIDPlayStoppedNotification" is kept, while
// "kZIDPlayInfoUpdatedNotification movieInfo.length=2" is left out and checked on its own.
QStringList playbackLines(const QString& out) {
  QStringList lines;
  for (const QString& line : out.split('\n')) {
    if (line.startsWith("kZIDPlay") && !line.startsWith("kZIDPlayInfoUpdated")) lines << line;
  }
  return lines;
}

TEST(Headless, PlaysAFileAndItsNextEpisodeThenExits) {
  // Gives the run its own home folder; the bookmark test later reads the player's data back from
  // under it.
  testsupport::TempHome home;
  const QString folder = home.path() + "/show";
  QDir().mkpath(folder);
  // The same clip is copied under two episode names, so after E01 ends the player should open E02
  // by itself.
  for (const char* name : {"Show.S01E01.mkv", "Show.S01E02.mkv"}) {
    ASSERT_TRUE(QFile::copy(testsupport::clipWithChaptersAndSubtitles(), folder + "/" + name));
  }
  const ProcessResult run = testsupport::runSolvimedia(
      {"-LogMode", "NO", "--headless", "--events", folder + "/Show.S01E01.mkv"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // Expected URLs use full encoding, matching the form printed after kZIDPlayOpenedURLKey=.
  const QString e01 = QUrl::fromLocalFile(folder + "/Show.S01E01.mkv").toString(QUrl::FullyEncoded);
  const QString e02 = QUrl::fromLocalFile(folder + "/Show.S01E02.mkv").toString(QUrl::FullyEncoded);
  // Each file yields Opened, Started, WillStop and Stopped in that order, and a single Finalized
  // closes the whole run.
  EXPECT_EQ(playbackLines(run.out),
            (QStringList{"kZIDPlayOpenedNotification kZIDPlayOpenedURLKey=" + e01,
                         "kZIDPlayStartedNotification kZIDPlayStartedAudioOnlyKey=false",
                         "kZIDPlayWillStopNotification", "kZIDPlayStoppedNotification",
                         "kZIDPlayOpenedNotification kZIDPlayOpenedURLKey=" + e02,
                         "kZIDPlayStartedNotification kZIDPlayStartedAudioOnlyKey=false",
                         "kZIDPlayWillStopNotification", "kZIDPlayStoppedNotification",
                         "kZIDPlayFinalizedNotification"}))
      << run.out.toStdString();
  // The info line is checked separately because playbackLines filters it out of the sequence.
  EXPECT_TRUE(run.out.contains("kZIDPlayInfoUpdatedNotification movieInfo.length=2"));
}

// A missing file and a non-media file each end with status 1 and their own message. --headless
// with nothing to play is a usage error with status 2.
TEST(Headless, WhatCannotBePlayedIsReportedWithStatusOne) {
  testsupport::TempHome home;
  const ProcessResult missing =
      testsupport::runSolvimedia({"-LogMode", "NO", "--headless", "/nonexistent/clip.mkv"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.contains("Error: The file does not exist")) << missing.err.toStdString();
  const ProcessResult broken =
      testsupport::runSolvimedia({"-LogMode", "NO", "--headless", testsupport::notMediaAtAll()});
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(broken.err.contains("Error: Oops, Solvimedia can't play the media."))
      << broken.err.toStdString();
  EXPECT_EQ(testsupport::runSolvimedia({"--headless"}).status, 2);
}

QStringList openedUrls(const QString& out) {
  QStringList urls;
  for (const QString& line : playbackLines(out)) {
    if (line.startsWith("kZIDPlayOpenedNotification ")) {
      urls << line.section("kZIDPlayOpenedURLKey=", 1).section(' ', 0, 0);
    }
  }
  return urls;
}

// Uses the same encoding as the printed URLs, so the comparisons are exact.
QString fileUrl(const QString& path) {
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

TEST(Headless, EachFileOfTheListPlaysInTurnPastOneThatFails) {
  testsupport::TempHome home;
  const QString bad = testsupport::notMediaAtAll();
  const QString tone = testsupport::audioOnlyClip();
  const QString clip = testsupport::clipWithChaptersAndSubtitles();
  const ProcessResult run =
      testsupport::runSolvimedia({"-LogMode", "NO", "--headless", "--events", bad, tone, clip});
  // The unplayable first file does not stop the list, but it still turns the final status into 1.
  EXPECT_EQ(run.status, 1) << run.err.toStdString();  // one could not be played
  EXPECT_TRUE(run.err.contains("Error: Oops, Solvimedia can't play the media."))
      << run.err.toStdString();
  // Even the file that fails is announced as opened before its error.
  EXPECT_EQ(openedUrls(run.out), (QStringList{fileUrl(bad), fileUrl(tone), fileUrl(clip)}))
      << run.out.toStdString();
  const QStringList lines = playbackLines(run.out);
  // Exactly one Finalized notification is printed, and it must be the last line, after every file
  // has had its turn.
  EXPECT_EQ(lines.count("kZIDPlayFinalizedNotification"), 1) << run.out.toStdString();
  EXPECT_EQ(lines.value(lines.size() - 1), "kZIDPlayFinalizedNotification");

  // A folder is its media files, in natural order.
  const QString folder = home.path() + "/album";
  QDir().mkpath(folder);
  // The names are created in reverse, and "track 10" sorts before "track 9" as plain text. Natural
  // order must still play 9 first.
  for (const char* name : {"track 10.ogg", "track 9.ogg"}) {
    ASSERT_TRUE(QFile::copy(tone, folder + "/" + name));
  }
  const ProcessResult album =
      testsupport::runSolvimedia({"-LogMode", "NO", "--headless", "--events", folder});
  EXPECT_EQ(album.status, 0) << album.err.toStdString();
  EXPECT_EQ(openedUrls(album.out),
            (QStringList{fileUrl(folder + "/track 9.ogg"), fileUrl(folder + "/track 10.ogg")}))
      << album.out.toStdString();
}

TEST(Headless, TheBookmarkOfAStopSurvivesACrashRightAfterIt) {
  testsupport::TempHome home;
  const QString clip = testsupport::longClip();
  QProcess p;
  p.start(SOLVIMEDIA_BINARY, {"-LogMode", "NO", "--headless", "--events", clip});
  QString out;
  // Generic, so that contains() accepts either a QString or a QRegularExpression. The buffer out
  // only grows, so each wait also sees text read by earlier waits.
  auto waitForLine = [&](const auto& text) {  // a QString or a QRegularExpression
    return testsupport::processEventsUntil(
        [&] {
          // Each poll blocks for at most 50 ms, letting events run until the line appears or 30 s
          // pass.
          p.waitForReadyRead(50);
          out += QString::fromUtf8(p.readAllStandardOutput());
          return out.contains(text);
        },
        std::chrono::seconds(30));
  };
  // After Started, the next wait needs a currentTime of 2 to 9 or of two digits, meaning at least
  // 2 s played. "currentTime=1.9" does not match, while "currentTime=2.4" does. SIGINT then stops
  // playback.
  ASSERT_TRUE(waitForLine("kZIDPlayStartedNotification")) << out.toStdString();
  // The time is reported about once a second, at no fixed fraction.
  ASSERT_TRUE(waitForLine(QRegularExpression("currentTime=([2-9]|\\d\\d)"))) << out.toStdString();
  ::kill(static_cast<pid_t>(p.processId()), SIGINT);  // stops the playback
  // Waiting for Stopped before the SIGKILL means the bookmark written on stop must already be on
  // disk, whatever happens afterwards.
  ASSERT_TRUE(waitForLine("kZIDPlayStoppedNotification")) << out.toStdString();
  // It may have finished already: kill(0, ...) would hit this whole process group.
  if (const auto pid = static_cast<pid_t>(p.processId()); pid > 0) ::kill(pid, SIGKILL);
  // Reaps the process whether it exited on its own or was killed.
  p.waitForFinished();

  // Reads the store from the Solvimedia folder under the temporary data home, where the killed run
  // wrote it.
  player::BookmarkStore store(home.dataHome() + "/Solvimedia");
  ASSERT_TRUE(store.load());
  // Bookmarks are keyed by the absolute string of the clip's file URL.
  const std::optional<double> position =
      store.position(player::absoluteString(QUrl::fromLocalFile(clip)));
  ASSERT_TRUE(position);
  // At least 2 s had been reported before the stop, and the upper bound rules out a position far
  // past the roughly 30 s allowed for the run.
  EXPECT_GE(*position, 2.0);
  EXPECT_LT(*position, 30.0);
}

}  // namespace
