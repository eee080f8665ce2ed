/*
 * Checks how subtitles are prepared when a movie is opened for playback, using a temporary movie
 * folder. The fixture points the SubConverter's work folder and temporary folder into one
 * QTemporaryDir, so converted copies are expected under work-folder/Subs. Single tests then make
 * those folders unusable to check the fallbacks: first a private temporary folder, then the
 * original file with its detected charset. The rest cover loading one file by extension, VobSub
 * pairs, and merging an added file with the current track.
 */
#include "subtitles/playback_subtitles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using subtitles::SubConverter;

class PlaybackSubtitlesTest : public ::testing::Test {
 protected:
  // Runs before every test; only the movies folder is created, and Subs below the work folder is
  // where copies are expected.
  void SetUp() override {
    movies_ = dir_.path() + "/movies";
    ASSERT_TRUE(QDir().mkpath(movies_));
    converter_.setWorkDirectory(dir_.path() + "/work-folder");
    converter_.setTemporaryDirectory(dir_.path());
  }
  // EXPECT rather than ASSERT because this helper returns a value; the full path is returned for
  // later comparisons.
  QString put(const QString& name, const QByteArray& bytes) {
    QFile f(movies_ + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  QString subs() const { return dir_.path() + "/work-folder/Subs"; }

  QTemporaryDir dir_;
  QString movies_;
  SubConverter converter_;
};

// One SRT cue of UTF-8 German text with CRLF endings, which the tests expect to be reported as
// UTF-8.
const QByteArray kCue = "1\r\n00:00:01,000 --> 00:00:02,000\r\nGr\xc3\xbc\xc3\x9f" "e\r\n\r\n";

TEST_F(PlaybackSubtitlesTest, OpeningConvertsTheMoviesSubtitles) {
  put("M.mkv", "");
  put("M.srt", kCue);
  put("M.idx", "");
  put("M.sub", "");
  // The converted SRT copy comes back from Subs and the idx at its original path, since its sub
  // sits next to it; M.sub is not listed on its own.
  const auto result = subtitles::prepareSubtitlesForPlayback(converter_, movies_ + "/M.mkv", 1, true, "auto");
  EXPECT_TRUE(result.searched);
  EXPECT_EQ(result.subCP, "UTF-8");
  EXPECT_EQ(result.textSubs, (QStringList{subs() + "/M.srt", movies_ + "/M.idx"}));
}

TEST_F(PlaybackSubtitlesTest, OpeningWithoutASearchChangesNothing) {
  put("M.mkv", "");
  put("M.srt", kCue);
  const auto result = subtitles::prepareSubtitlesForPlayback(converter_, movies_ + "/M.mkv", 1, false, "auto");
  EXPECT_FALSE(result.searched);
  // Without a search the charset setting passed in comes back unchanged.
  EXPECT_EQ(result.subCP, "auto");
  EXPECT_TRUE(result.textSubs.isEmpty());
}

// "Subs" cannot be made (read-only or full): the copies go to a private
// temporary folder, removed with the work folder's copies.
TEST_F(PlaybackSubtitlesTest, AnUnwritableConversionFolderFallsBackToAPrivateOne) {
  put("M.mkv", "");
  // Single-byte German text that is not valid UTF-8, so a converted copy is needed.
  put("M.srt", "Gr\xfc\xdf" "e, sagte er. M\xf6" "chten Sie \xfc" "berschreiben?\r\n");
  converter_.setWorkDirectory(put("file", "") + "/below");  // no "Subs" can be made
  const auto result = subtitles::prepareSubtitlesForPlayback(converter_, movies_ + "/M.mkv", 1, true, "auto");
  ASSERT_EQ(result.textSubs.size(), 1);
  const QFileInfo copy(result.textSubs.first());
  EXPECT_TRUE(copy.absolutePath().startsWith(QDir::tempPath() + "/solvimedia-subs-"))
      << copy.absoluteFilePath().toStdString();
  // The fallback folder must not be readable by group or others.
  EXPECT_EQ(QFileInfo(copy.absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
  EXPECT_EQ(result.subCP, "UTF-8");
  QFile f(copy.absoluteFilePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()),
            QStringLiteral("Grüße, sagte er. Möchten Sie überschreiben?\r\n"));
  // Clearing the work folder must also remove the fallback folder.
  converter_.clearWorkDirectory();
  EXPECT_FALSE(QFileInfo::exists(copy.absolutePath()));
}

// No copy can be written anywhere: the engine gets the original file, read
// in its detected charset.
TEST_F(PlaybackSubtitlesTest, WithNoCopyAnywhereTheOriginalIsLoadedInItsCharset) {
  // TMPDIR is saved and restored so later tests see the normal temporary folder; pointing it below
  // a regular file makes the private fallback fail too.
  const QByteArray savedTmp = qgetenv("TMPDIR");
  put("M.mkv", "");
  const QString original = put("M.srt", "Gr\xfc\xdf" "e, sagte er. M\xf6" "chten Sie \xfc" "berschreiben?\r\n");
  const QString file = put("file", "");
  converter_.setWorkDirectory(file + "/below");
  qputenv("TMPDIR", QFile::encodeName(file + "/below"));
  const auto result = subtitles::prepareSubtitlesForPlayback(converter_, movies_ + "/M.mkv", 1, true, "auto");
  qputenv("TMPDIR", savedTmp);
  EXPECT_EQ(result.textSubs, QStringList{original});
  // The detected charset is reported so that the engine can decode the unconverted original.
  EXPECT_NE(result.subCP, "UTF-8");
  EXPECT_FALSE(result.subCP.isEmpty());
}

TEST_F(PlaybackSubtitlesTest, LoadingByExtension) {
  EXPECT_EQ(subtitles::convertSubtitleForLoading(converter_, put("a.srt", kCue)), subs() + "/a.srt");
  // "SRT" is not "idx" nor "sub": detected as text too.
  EXPECT_EQ(subtitles::convertSubtitleForLoading(converter_, put("b.SRT", kCue)), subs() + "/b.SRT");
  const QString idx = put("v.idx", "");
  // An idx loads only once its sub exists; then both the idx and the sub resolve to the idx.
  EXPECT_FALSE(subtitles::convertSubtitleForLoading(converter_, idx));  // no v.sub yet
  const QString sub = put("v.sub", "");
  EXPECT_EQ(subtitles::convertSubtitleForLoading(converter_, idx), idx);
  EXPECT_EQ(subtitles::convertSubtitleForLoading(converter_, sub), idx);
  EXPECT_FALSE(subtitles::convertSubtitleForLoading(converter_, put("x.mkv", kCue)));  // no charset
  EXPECT_FALSE(subtitles::convertSubtitleForLoading(converter_, movies_ + "/missing.srt"));
}

TEST_F(PlaybackSubtitlesTest, MergeWithNoCurrentTrackLoadsTheFileUnchanged) {
  const QString added = put("b.srt", kCue);
  // With no current track the added file loads as is; with an embedded current track, or an empty
  // added path, nothing is returned.
  EXPECT_EQ(subtitles::subtitleToLoadForMerge(converter_, added, std::nullopt), added);
  EXPECT_FALSE(subtitles::subtitleToLoadForMerge(converter_, added, QString("embedded")));
  EXPECT_FALSE(subtitles::subtitleToLoadForMerge(converter_, QString(), std::nullopt));
  // Once a.srt has been converted and is current, merging b.srt yields a file named after both, in
  // the temporary folder set by the fixture.
  ASSERT_TRUE(subtitles::convertSubtitleForLoading(converter_, put("a.srt", kCue)));
  EXPECT_EQ(subtitles::subtitleToLoadForMerge(converter_, added, QString("a.srt")),
            dir_.path() + "/b_a.merged.srt");
}

}  // namespace
