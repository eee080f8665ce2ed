/*
 * Checks that file names held as raw bytes survive every conversion the platform layer offers. The
 * path goes decodeFileName to a QString, encodeFileName back to the same bytes, fileUrl to a
 * local-file URL, and localPathOf back, including through the fully encoded URL string. Bytes that
 * are not UTF-8, such as 0xFF 0xFE, appear percent-encoded in the URL. Argument decoding drops
 * argv[0] and keeps bytes, and absolutePath joins the current folder and folds . and .. away.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

TEST(FileNames, EveryNameRoundTripsAsItsBytes) {
  struct Row {
    const char* name;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"ASCII", "/films/clip.mp4"},
      {"UTF-8", "/films/Amélie 日本.mkv"},
      {"bytes that are not UTF-8", "/films/bad\xff\xfe.mp4"},
      {"Latin-1 accent", "/films/caf\xe9.avi"},
      {"truncated sequence at the end", "/films/cut\xe6\x97"},
      {"overlong slash", "/films/\xc0\xaf.mp4"},
      {"encoded surrogate", "/films/\xed\xb3\xbf.mp4"},
      {"percent and hash", "/films/100% #1 ?.mkv"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString decoded = platform::decodeFileName(row.bytes);
    EXPECT_EQ(platform::encodeFileName(decoded), row.bytes);
    const QUrl url = platform::fileUrl(decoded);
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(platform::localPathOf(url), decoded);
    // Written out and read back, as a bookmark key or a recent-list entry is.
    EXPECT_EQ(platform::localPathOf(QUrl(url.toString(QUrl::FullyEncoded))), decoded);
    // Qt's own UTF-8 decoding changes invalid bytes, so only rows whose bytes survive that round
    // trip are compared with what Qt itself produces.
    if (QString::fromUtf8(row.bytes).toUtf8() == row.bytes) {
      // Valid UTF-8: the same text and URL Qt itself makes.
      EXPECT_EQ(decoded, QString::fromUtf8(row.bytes));
      EXPECT_EQ(url, QUrl::fromLocalFile(decoded));
    }
  }
  EXPECT_EQ(platform::fileUrl(platform::decodeFileName("/a/bad\xff\xfe.mp4"))
                .toString(QUrl::FullyEncoded),
            "file:///a/bad%FF%FE.mp4");
}

TEST(FileNames, ArgumentsAndRelativePaths) {
  char program[] = "solvimedia";
  char bad[] = "bad\xff.mp4";
  char* argv[] = {program, bad, nullptr};
  const QStringList args = platform::decodeArguments(2, argv);
  ASSERT_EQ(args.size(), 1);
  EXPECT_EQ(platform::encodeFileName(args[0]), QByteArray("bad\xff.mp4"));
  const QString absolute = platform::absolutePath(args[0]);
  EXPECT_EQ(platform::encodeFileName(absolute),
            QFile::encodeName(QDir::currentPath()) + "/bad\xff.mp4");
  // /a/./b/../c.mp4 drops the . and then b with its .., leaving /a/c.mp4.
  EXPECT_EQ(platform::absolutePath("/a/./b/../c.mp4"), "/a/c.mp4");
}

}  // namespace
