// "solvimedia --find-subtitles MOVIE" as a user runs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "subtitles/charset_catalogue.h"

namespace {

void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(FindSubtitlesCommand, ListsCharsetsConfidencesAndTheConvertedCopies) {
  QTemporaryDir dir;
  put(dir.path() + "/Show.mkv", "movie");
  const QString chinese = QStringLiteral(
      "1\r\n00:00:01,000 --> 00:00:02,000\r\n这是一个中文字幕文件，用来测试编码的检测和转换。\r\n\r\n"
      "2\r\n00:00:03,000 --> 00:00:04,000\r\n我们今天晚上去看电影吧，好不好？\r\n\r\n");
  put(dir.path() + "/Show.srt", *subtitles::encodeText(chinese, 1057));
  put(dir.path() + "/Show.idx", "# VobSub index file, v7\n");
  put(dir.path() + "/Show.sub", QByteArray(16, '\0'));
  put(dir.path() + "/Show.garbage.srt", QByteArray(1000, '\x02'));
  put(dir.path() + "/Other.srt", "not this movie");

  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.start(SOLVIMEDIA_BINARY, {"--find-subtitles", "Show.mkv"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();

  EXPECT_TRUE(out.startsWith("Subtitles of " + dir.path() + "/Show.mkv (name rule 1, fuzzy):\n"))
      << out.toStdString();
  EXPECT_TRUE(out.contains(dir.path() + "/Show.srt\n    charset GB18030, confidence 0."))
      << out.toStdString();
  EXPECT_TRUE(out.contains("    why: uchardet says GB18030")) << out.toStdString();
  EXPECT_TRUE(out.contains(dir.path() + "/Show.garbage.srt\n    charset none, confidence 0.00: not text: left out"))
      << out.toStdString();
  EXPECT_FALSE(out.contains("Other.srt"));
  EXPECT_TRUE(out.contains("  VobSub index " + dir.path() + "/Show.idx with its .sub\n"));
  const qsizetype converted = out.indexOf("Converted (");
  ASSERT_GE(converted, 0);
  const QStringList tail = out.mid(converted).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(tail.size(), 3) << out.toStdString();
  EXPECT_TRUE(tail[1].endsWith("/Subs/Show.srt"));
  EXPECT_EQ(tail[2], "  " + dir.path() + "/Show.idx");
  QFile copy(tail[1].trimmed());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(copy.readAll()), chinese);
  QDir(QFileInfo(tail[1].trimmed()).path() + "/..").removeRecursively();
}

TEST(FindSubtitlesCommand, NeedsOneExistingMovie) {
  QProcess p;
  p.start(SOLVIMEDIA_BINARY, {"--find-subtitles"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 2);
  p.start(SOLVIMEDIA_BINARY, {"--find-subtitles", "/nonexistent/movie.mkv"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(p.readAllStandardError().contains("no such file: /nonexistent/movie.mkv"));
}

}  // namespace
