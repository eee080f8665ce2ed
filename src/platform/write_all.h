#pragma once
// Writing a whole buffer to a file descriptor, with the reason when it fails.

#include <QByteArray>

namespace platform {

// Writes all of `bytes` to `fd`, going on after interruptions and short
// writes. 0 on success, else the errno of the failure (ENOSPC when the
// system writes nothing without saying why). Blocks; any thread.
int writeAll(int fd, const QByteArray& bytes);

}  // namespace platform
