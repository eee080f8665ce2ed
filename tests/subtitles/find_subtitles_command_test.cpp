// "solvimedia --find-subtitles MOVIE" as a user runs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>

#include "subtitles/charset_catalogue.h"

namespace {

// ASSERT_TRUE in a void helper returns only from put, so a failed open does not stop the calling
// test by itself.
void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Show.* files belong to Show.mkv and Other.srt does not; the command runs twice, first listing
// charsets while writing nothing, then with --convert writing copies into the named folder and
// otherwise leaving the source folder unchanged.
TEST(FindSubtitlesCommand, ListsCharsetsConfidencesAndTheConvertedCopies) {
  QTemporaryDir dir;
  put(dir.path() + "/Show.mkv", "movie");
  const QString chinese = QStringLiteral(
      "1\r\n00:00:01,000 --> "
      "00:00:02,000\r\n这是一个中文字幕文件，用来测试编码的检测和转换。\r\n\r\n"
      "2\r\n00:00:03,000 --> 00:00:04,000\r\n我们今天晚上去看电影吧，好不好？\r\n\r\n");
  // The dereference relies on encodeText succeeding for this text; the report below is expected to
  // name GB18030 for the result.
  put(dir.path() + "/Show.srt", *subtitles::encodeText(chinese, 1057));
  put(dir.path() + "/Show.idx", "# VobSub index file, v7\n");
  // Show.idx next to Show.sub makes a VobSub pair, listed by its index; Show.garbage.srt of
  // control bytes must be reported as not text and left out.
  put(dir.path() + "/Show.sub", QByteArray(16, '\0'));
  put(dir.path() + "/Show.garbage.srt", QByteArray(1000, '\x02'));
  put(dir.path() + "/Other.srt", "not this movie");

  // Without --convert nothing is written, in the temporary folder or anywhere.
  QTemporaryDir tmp;
  // TMPDIR points at an empty folder so that the test can check no temporary file is left behind
  // by either run.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", tmp.path());
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(dir.path());
  p.start(SOLVIMEDIA_BINARY, {"--find-subtitles", "Show.mkv"});
  ASSERT_TRUE(p.waitForFinished(30000));
  QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();

  // The movie was given relative to the working folder, but the header must name it by absolute
  // path.
  EXPECT_TRUE(out.startsWith("Subtitles of " + dir.path() + "/Show.mkv (name rule 1, fuzzy):\n"))
      << out.toStdString();
  EXPECT_TRUE(out.contains(dir.path() + "/Show.srt\n    charset GB18030, confidence 0."))
      << out.toStdString();
  EXPECT_TRUE(out.contains("    why: uchardet says GB18030")) << out.toStdString();
  EXPECT_TRUE(out.contains(
      dir.path() + "/Show.garbage.srt\n    charset none, confidence 0.00: not text: left out"))
      << out.toStdString();
  EXPECT_FALSE(out.contains("Other.srt"));
  EXPECT_TRUE(out.contains("  VobSub index " + dir.path() + "/Show.idx with its .sub\n"));
  EXPECT_TRUE(out.endsWith("Not converted (--convert DIR writes the UTF-8 copies into DIR)\n"))
      << out.toStdString();
  EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  // Folder listing before conversion; after the second run it must match once copies is removed.
  const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  // With --convert DIR the copies go into DIR and are listed.
  p.start(SOLVIMEDIA_BINARY, {"--find-subtitles", "Show.mkv", "--convert", "copies"});
  ASSERT_TRUE(p.waitForFinished(30000));
  out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
  // From the Converted heading on, the output must be the heading plus two entries: the UTF-8 copy
  // of Show.srt inside copies and the VobSub index at its original path.
  const qsizetype converted = out.indexOf("Converted (" + dir.path() + "/copies):\n");
  ASSERT_GE(converted, 0) << out.toStdString();
  const QStringList tail = out.mid(converted).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(tail.size(), 3) << out.toStdString();
  EXPECT_EQ(tail[1], "  " + dir.path() + "/copies/Show.srt");
  EXPECT_EQ(tail[2], "  " + dir.path() + "/Show.idx");
  QFile copy(tail[1].trimmed());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // The copy read as UTF-8 must equal the original text exactly, CRLF endings included.
  EXPECT_EQ(QString::fromUtf8(copy.readAll()), chinese);
  EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  after.removeOne("copies");
  EXPECT_EQ(after, before);
}

// One table of hostile inputs: each failure says why.
TEST(FindSubtitlesCommand, FailuresSayWhy) {
  QTemporaryDir dir;
  put(dir.path() + "/Show.mkv", "movie");
  put(dir.path() + "/Show.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n");
  put(dir.path() + "/plain", "a file");
  QDir().mkpath(dir.path() + "/folder.mkv");
  // A link pointing to itself, so resolving it loops, which must be reported as a link loop.
  QFile::link(dir.path() + "/loop.mkv", dir.path() + "/loop.mkv");
  put(dir.path() + "/empty.mkv", "");
  // Each row gives the arguments after --find-subtitles, the expected exit status (1 for an
  // unreadable movie or unusable output folder, 2 for bad usage) and text that stderr must
  // contain.
  const struct {
    const char* name;
    QStringList args;
    int status;
    QString message;
  } rows[] = {
      {"missing movie",
       {"/nonexistent/movie.mkv"},
       1,
       "cannot read /nonexistent/movie.mkv: does not exist"},
      {"a folder", {"folder.mkv"}, 1, "cannot read folder.mkv: is a folder"},
      {"a link loop", {"loop.mkv"}, 1, "cannot read loop.mkv: symbolic link loop"},
      {"an empty movie", {"empty.mkv"}, 1, "cannot read empty.mkv: is empty"},
      {"convert into a file",
       {"Show.mkv", "--convert", "plain"},
       1,
       "cannot write the copies to plain: not a folder"},
      {"convert below a file",
       {"Show.mkv", "--convert", "plain/inside"},
       1,
       "cannot write the copies to plain/inside: does not exist"},
      {"convert without a folder", {"Show.mkv", "--convert"}, 2, "Usage: "},
  };
  for (const auto& row : rows) {
    // Names the row in any failure reported during this iteration.
    SCOPED_TRACE(row.name);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(SOLVIMEDIA_BINARY, QStringList{"--find-subtitles"} + row.args);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), row.status);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(row.message)) << err.toStdString();
  }
}

// Names that are not UTF-8 are found and read by their bytes.
TEST(FindSubtitlesCommand, ListsFilesWhoseNamesAreNotUtf8) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  // Bytes 0xFF 0xFE are invalid UTF-8, so these names are created through fopen with the raw bytes
  // rather than through QString.
  for (const char* name : {"/bad\xff\xfe.mp4", "/bad\xff\xfe.srt"}) {
    FILE* f = std::fopen((folder + name).constData(), "wb");
    ASSERT_TRUE(f);
    std::fputs(
        "1\n00:00:01,000 --> 00:00:02,000\nGr\xc3\xbc\xc3\x9f"
        "e\n",
        f);
    std::fclose(f);
  }
  QProcess p;
  p.setWorkingDirectory(dir.path());
  // QProcess would re-encode the argument: the shell passes the bytes.
  p.start("/bin/sh", {"-c",
                      "exec \"$0\" --find-subtitles \"$(printf 'bad\\377\\376.mp4')\" "
                      "--convert copies",
                      SOLVIMEDIA_BINARY});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
  // The contents are valid UTF-8, so the report must give full confidence and the copy must keep
  // the bytes.
  EXPECT_TRUE(out.contains("    charset UTF-8, confidence 1.00: used as detected"))
      << out.toStdString();
  const QStringList copies = QDir(dir.path() + "/copies").entryList(QDir::Files);
  ASSERT_EQ(copies.size(), 1) << out.toStdString();
  QFile copy(dir.path() + "/copies/" + copies.first());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_TRUE(
      copy.readAll().endsWith("Gr\xc3\xbc\xc3\x9f"
                              "e\n"));
}

// No movie argument is a usage error (status 2); a movie that does not exist is a read error
// (status 1).
TEST(FindSubtitlesCommand, NeedsOneExistingMovie) {
  QProcess p;
  p.start(SOLVIMEDIA_BINARY, {"--find-subtitles"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 2);
  p.start(SOLVIMEDIA_BINARY, {"--find-subtitles", "/nonexistent/movie.mkv"});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(
      p.readAllStandardError().contains("cannot read /nonexistent/movie.mkv: does not exist"));
}

}  // namespace
