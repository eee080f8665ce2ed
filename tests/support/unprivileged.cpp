/*
 * Opens a folder to everyone, then drops the process to nobody for good, runs the check and exits
 * with a status the parent death test reads.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
}  // namespace

void runAsNobody(const QString& folder, const std::function<void()>& check) {
  // The folder itself open to all; each folder above it passable.
  ::chmod(QFile::encodeName(folder).constData(), 0777);
  // Adds only the execute bits so the folders above can be passed through without being listed;
  // the root folder is left alone.
  for (QDir up = QFileInfo(folder).absoluteDir(); !up.isRoot(); up.cdUp()) {
    const QByteArray path = QFile::encodeName(up.absolutePath());
    struct stat info {};
    if (::stat(path.constData(), &info) == 0) ::chmod(path.constData(), info.st_mode | 0111);
  }
  // Groups go first: once the uid is nobody, the process can no longer change them; geteuid
  // confirms the drop held.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0 ||
      ::geteuid() != kNobody) {
    std::fprintf(stderr, "could not become nobody\n");
    std::_Exit(2);
  }
  check();
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit skips the stdio flush at exit, hence the explicit fflush calls above.
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace testsupport
