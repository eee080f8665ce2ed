#pragma once
// A real, very small file system (tmpfs) mounted for one test, to see what
// code does when the disk is full. Mounting needs root (or a user namespace
// with mount rights); available() says whether it worked.

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TinyFileSystem {
 public:
  // Mounts a tmpfs of `kilobytes` over a new temporary folder.
  explicit TinyFileSystem(int kilobytes);
  ~TinyFileSystem();
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;

  bool available() const { return mounted_; }
  QString path() const { return dir_.path(); }
  // Writes a filler file until nothing more fits.
  void fill() const;

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
};

// Skips the test (fails it under CI=true) when no tiny file system can be had.
#define REQUIRE_TINY_FILE_SYSTEM(fs)                                              \
  do {                                                                            \
    if (!(fs).available()) {                                                      \
      if (qEnvironmentVariable("CI") == "true") FAIL() << "cannot mount a tmpfs"; \
      GTEST_SKIP() << "cannot mount a tmpfs here";                                \
    }                                                                             \
  } while (0)

}  // namespace testsupport
