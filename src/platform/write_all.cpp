/*
 * Loops write() until the whole buffer is written, retrying on EINTR.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

int writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // A write of zero bytes would loop forever, so it is reported as ENOSPC.
    if (written == 0) return ENOSPC;
    data += written;
    left -= written;
  }
  return 0;
}

}  // namespace platform
