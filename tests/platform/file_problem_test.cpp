/*
 * Builds one temporary folder holding each kind of path a user might open: a normal file, an empty
 * one, a name that is not UTF-8, a folder, a named pipe and a self-referencing link. It then
 * checks which reason unreadableFileReason gives for each, with no reason for readable files.
 * Paths are built as raw bytes throughout, and a second test maps errno values to short lowercase
 * reasons.
 */
#include "platform/file_problem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// By its bytes: Qt's own file names cannot hold bytes that are not UTF-8.
void writeBytes(const QByteArray& path, const QByteArray& bytes) {
  // Written through the POSIX calls because the name may hold bytes that no QString path could
  // express.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
  ::close(fd);
}

TEST(FileProblem, EachUnreadablePathSaysWhy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray root = QFile::encodeName(dir.path()) + "/";
  writeBytes(root + "clip.mp4", "not empty");
  writeBytes(root + "empty.mp4", "");
  writeBytes(root + "bad\xff\xfe.mp4", "a name that is not UTF-8");
  ASSERT_TRUE(QDir().mkdir(dir.path() + "/folder.mp4"));
  // Opening a FIFO for reading blocks until a writer appears, so it must be classified without
  // being opened.
  ASSERT_EQ(::mkfifo((root + "pipe.mp4").constData(), 0600), 0);
  // The link points at its own name, so resolving it fails with a loop rather than a missing
  // target.
  ASSERT_EQ(::symlink("loop.mp4", (root + "loop.mp4").constData()), 0);

  struct Row {
    const char* name;
    QByteArray file;
    std::optional<QString> reason;
  };
  const Row rows[] = {
      {"readable", "clip.mp4", std::nullopt},
      {"name not UTF-8", "bad\xff\xfe.mp4", std::nullopt},
      {"missing", "gone.mp4", QString("does not exist")},
      {"under a file", "clip.mp4/x.mp4", QString("does not exist")},
      {"empty", "empty.mp4", QString("is empty")},
      {"folder", "folder.mp4", QString("is a folder")},
      {"fifo, never opened", "pipe.mp4", QString("not a media file")},
      {"link loop", "loop.mp4", QString("symbolic link loop")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A path under a regular file, like clip.mp4/x.mp4, is expected to read as missing rather than
    // giving a distinct reason.
    EXPECT_EQ(platform::unreadableFileReason(root + row.file), row.reason);
  }
  // An empty path is expected to read as missing, not as the current folder.
  EXPECT_EQ(platform::unreadableFileReason(QString()), QString("does not exist"));
}

TEST(FileProblem, ErrnoValuesReadAsReasons) {
  EXPECT_EQ(platform::reasonForErrno(ENOSPC), "no space left on device");
  EXPECT_EQ(platform::reasonForErrno(EACCES), "permission denied");
  EXPECT_EQ(platform::reasonForErrno(EISDIR), "is a folder");
}

}  // namespace
