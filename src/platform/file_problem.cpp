/*
 * Turns an errno value, or a path's state, into the short reason a user reads.
 * unreadableFileReason checks a path in a fixed order: empty, stat failure, folder, not a regular
 * file, open failure, then zero size, so the first problem found is the one reported; the QString
 * form encodes the path and passes it to the byte form.
 */
#include "platform/file_problem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_names.h"

namespace platform {

QString reasonForErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("does not exist");
    case EACCES:
    case EPERM:
      return QStringLiteral("permission denied");
    case EISDIR:
      return QStringLiteral("is a folder");
    case ELOOP:
      return QStringLiteral("symbolic link loop");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("no space left on device");
    case EROFS:
      return QStringLiteral("read-only file system");
    case ENAMETOOLONG:
      return QStringLiteral("name too long");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

std::optional<QString> unreadableFileReason(const QByteArray& nativePath) {
  if (nativePath.isEmpty()) return reasonForErrno(ENOENT);
  struct stat info {};
  if (::stat(nativePath.constData(), &info) != 0) return reasonForErrno(errno);
  if (S_ISDIR(info.st_mode)) return reasonForErrno(EISDIR);
  // Opening a FIFO or a device could block or have effects: never open one.
  if (!S_ISREG(info.st_mode)) return QStringLiteral("not a media file");
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return reasonForErrno(errno);
  ::close(fd);
  // Checked only after the open succeeds, so an empty file the user cannot read is reported as
  // "permission denied", not "is empty".
  if (info.st_size == 0) return QStringLiteral("is empty");
  return std::nullopt;
}

std::optional<QString> unreadableFileReason(const QString& path) {
  return unreadableFileReason(encodeFileName(path));
}

}  // namespace platform
