/*
 * Mounts a size-limited tmpfs over a temporary folder and unmounts it on destruction; fill() then
 * uses up its free space.
 */
#include "support/tiny_file_system.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <string>

namespace testsupport {

TinyFileSystem::TinyFileSystem(int kilobytes) {
  // If the folder could not be made, mounted_ stays false and available() reports it.
  if (!dir_.isValid()) return;
  const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
  mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                     options.c_str()) == 0;
}

TinyFileSystem::~TinyFileSystem() {
  // MNT_DETACH unmounts even while files there are still open.
  if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void TinyFileSystem::fill() const {
  const QByteArray filler = QFile::encodeName(dir_.path() + "/filler");
  const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string block(4096, 'x');
  // Loops until write returns 0 or -1, which is what a full disk gives.
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // Smaller pieces take the last bytes of the last page.
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

}  // namespace testsupport
