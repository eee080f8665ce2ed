/*
 * Runs the path helpers against a throwaway home whose XDG variables point inside it. workFolder
 * must create the data folder with its parents and follow a link to a folder. It must move aside,
 * never delete, any file, pipe or dangling link standing in its place, log that move, and give
 * nothing when creation is impossible. Further tests cover tilde expansion and the XDG config and
 * state folders. They also cover isLocalPath, which finds the path's device in a mount table file
 * and calls it local unless the mount type is a network file system.
 */
#include "platform/file_names.h"
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "platform/log.h"
#include "support/temp_home.h"

namespace {

// Gives an empty string when the file cannot be opened, so a missing log just fails the contains
// check.
QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The QFile closes when the helper returns, so the bytes are on disk before any caller reads the
// file.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(Paths, WorkFolderIsCreatedWithItsParents) {
  testsupport::TempHome home;
  const auto folder = platform::workFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, home.dataHome() + "/Solvimedia");
  EXPECT_TRUE(QFileInfo(*folder).isDir());
}

TEST(Paths, WhatStandsInTheWorkFoldersPlaceIsMovedAsideNotDeleted) {
  struct Row {
    const char* name;
    std::function<void(const QString&)> make;
  };
  const Row rows[] = {
      {"a plain file", [](const QString& at) { writeFile(at, "someone's notes"); }},
      {"a named pipe",
       [](const QString& at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); }},
      {"a dangling link",
       [](const QString& at) {
         ASSERT_EQ(::symlink("nowhere", QFile::encodeName(at).constData()), 0);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testsupport::TempHome home;
    // Each row starts its own log because the move is checked through the line workFolder writes
    // there.
    platform::Logger::shared().setConsoleEnabled(false);
    const auto log = platform::Logger::shared().startFileLogger(home.stateHome());
    ASSERT_TRUE(log);
    ASSERT_TRUE(QDir().mkpath(home.dataHome()));
    const QString at = home.dataHome() + "/Solvimedia";
    row.make(at);
    // lstat, not stat, so a link is examined itself rather than its missing target; its inode
    // identifies the entry after renaming.
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(at).constData(), &before), 0);

    const auto folder = platform::workFolder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(QFileInfo(*folder).isDir());
    const QStringList aside =
        QDir(home.dataHome()).entryList({"Solvimedia.moved-*"}, QDir::AllEntries | QDir::System);
    ASSERT_EQ(aside.size(), 1);
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(home.dataHome() + "/" + aside[0]).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the very same thing, only renamed
    platform::Logger::shared().flush();
    EXPECT_TRUE(readAll(*log).contains(at + " stood where a folder belongs; moved it to " +
                                       home.dataHome() + "/" + aside[0]));
    // Stopping the logger before the next row's TempHome keeps each row's log in its own home.
    platform::Logger::shared().stopFileLogger();
  }
}

TEST(Paths, ALinkToAFolderIsAFolder) {
  testsupport::TempHome home;
  ASSERT_TRUE(QDir().mkpath(home.path() + "/elsewhere"));
  ASSERT_TRUE(QDir().mkpath(home.dataHome()));
  // workFolder must accept a link to a real folder, and the check below shows the link was neither
  // moved aside nor replaced.
  ASSERT_TRUE(QFile::link(home.path() + "/elsewhere", home.dataHome() + "/Solvimedia"));
  ASSERT_TRUE(platform::workFolder());
  EXPECT_TRUE(QFileInfo(home.dataHome() + "/Solvimedia").isSymLink());
}

TEST(Paths, NoWorkFolderWhenItCannotBeCreated) {
  testsupport::TempHome home;
  writeFile(home.path() + "/blocker", "a file where a folder must go");
  // A data home below a plain file makes every folder creation fail, so workFolder gives nothing.
  qputenv("XDG_DATA_HOME", (home.path() + "/blocker/data").toUtf8());
  EXPECT_FALSE(platform::workFolder());
}

TEST(Paths, TildeExpandsToHome) {
  testsupport::TempHome home;
  // The default snapshot folder starts with a tilde and expands to Pictures/Solvimedia under the
  // home.
  EXPECT_EQ(platform::expandTilde(platform::defaultSnapshotFolder()),
            home.path() + "/Pictures/Solvimedia");
  EXPECT_EQ(platform::expandTilde("~"), home.path());
  // Only a leading ~, alone or followed by /, expands; a ~ later in the path or a ~user form stays
  // as written.
  EXPECT_EQ(platform::expandTilde("/abs/~x"), "/abs/~x");
  EXPECT_EQ(platform::expandTilde("~other/x"), "~other/x");
}

TEST(Paths, XdgFoldersFollowTheEnvironment) {
  testsupport::TempHome home;
  EXPECT_EQ(platform::configFolder(), home.configHome() + "/Solvimedia");
  EXPECT_EQ(platform::logFolder(), home.stateHome() + "/Solvimedia");
  // With XDG_STATE_HOME unset, the log folder falls back to .local/state under home.
  qunsetenv("XDG_STATE_HOME");
  EXPECT_EQ(platform::logFolder(), home.path() + "/.local/state/Solvimedia");
}

// A real folder described by a made-up mount table: its device gets the type
// of each row in turn.
TEST(IsLocalPath, ClassifiesByTheMountTableTypeOfThePathsDevice) {
  testsupport::TempHome home;
  QTemporaryDir media;
  struct stat st {};
  // stat follows links, giving the device the folder really lives on; the table below must name
  // the same major:minor pair.
  ASSERT_EQ(::stat(QFile::encodeName(media.path()).constData(), &st), 0);
  // The mount point is written as the canonical path, so it matches even when the temporary
  // folder's path runs through links.
  const QString canonical = QFileInfo(media.path()).canonicalFilePath();
  const QString device = QString("%1:%2").arg(::major(st.st_dev)).arg(::minor(st.st_dev));

  struct Row {
    const char* type;
    bool local;
  } rows[] = {
      {"ext4", true},   {"btrfs", true},       {"tmpfs", true},        {"overlay", true},
      {"nfs", false},   {"nfs4", false},       {"cifs", false},        {"smb3", false},
      {"smbfs", false}, {"davfs", false},      {"fuse.davfs2", false}, {"fuse.curlftpfs", false},
      {"afpfs", false}, {"fuse.sshfs", false}, {"fuse.ntfs-3g", true}, {"NFS4", false},
  };
  // In each line the third field is major:minor, the fifth is the mount point, and the type
  // follows the lone dash. Only the type changes between rows, so the result depends on it alone:
  // fuse.ntfs-3g counts as local, and uppercase NFS4 still counts as network.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    const QString table = home.path() + "/mountinfo";
    // The root of another device first, then the path's own mount point.
    writeFile(table, QString("21 1 0:999 / / rw - ext4 /dev/other rw\n"
                             "77 21 %1 / %2 rw,relatime shared:1 - %3 server:/x rw\n")
                         .arg(device, canonical, row.type)
                         .toUtf8());
    EXPECT_EQ(platform::isLocalPath(media.path(), table), row.local);
  }
}

TEST(IsLocalPath, UsesTheDeepestMountOfTheDeviceAndDecodesEscapes) {
  testsupport::TempHome home;
  QTemporaryDir media;
  const QString inner = media.path() + "/My Videos";
  ASSERT_TRUE(QDir().mkpath(inner));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(inner).constData(), &st), 0);
  const QString device = QString("%1:%2").arg(::major(st.st_dev)).arg(::minor(st.st_dev));
  QString escaped = QFileInfo(inner).canonicalFilePath();
  // Mount tables write a space in a mount point as the octal escape \040, so isLocalPath must
  // decode it to match "My Videos".
  escaped.replace(" ", "\\040");
  const QString table = home.path() + "/mountinfo";
  writeFile(table, QString("1 0 %1 / / rw - ext4 /dev/sda1 rw\n"
                           "2 1 %1 / %2 rw - nfs4 srv:/v rw\n")
                       .arg(device, escaped)
                       .toUtf8());
  // Both rows share one device, and the inner folder lies under the deeper nfs4 mount, so it is
  // not local. The media folder lies only under the ext4 root, so it is.
  EXPECT_FALSE(platform::isLocalPath(inner, table));
  EXPECT_TRUE(platform::isLocalPath(media.path(), table));
}

TEST(IsLocalPath, NetworkPathsAreLogged) {
  testsupport::TempHome home;
  QTemporaryDir media;
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(media.path()).constData(), &st), 0);
  const QString table = home.path() + "/mountinfo";
  writeFile(table, QString("1 0 %1:%2 / / rw - nfs4 srv:/ rw\n")
                       .arg(::major(st.st_dev))
                       .arg(::minor(st.st_dev))
                       .toUtf8());
  const auto log = platform::Logger::shared().startFileLogger(home.stateHome());
  ASSERT_TRUE(log);
  EXPECT_FALSE(platform::isLocalPath(media.path(), table));
  platform::Logger::shared().flush();
  // The log names the network file-system type right after the colon, with no space.
  EXPECT_TRUE(readAll(*log).contains("Actually a network path:nfs4"));
  platform::Logger::shared().stopFileLogger();
}

TEST(IsLocalPath, RealPathsMissingPathsAndUrls) {
  QTemporaryDir media;
  // Without a table argument, the system's own mount table is read.
  EXPECT_TRUE(platform::isLocalPath(media.path()));  // the build machine's own disk
  // A path that does not exist has no device to look up, so it is not local; URLs and the empty
  // string are not local either.
  EXPECT_FALSE(platform::isLocalPath(media.path() + "/missing.mkv"));
  EXPECT_FALSE(platform::isLocalPath("http://example.invalid/video.mp4"));
  EXPECT_FALSE(platform::isLocalPath(""));
}

TEST(NetworkClassOfFileSystem, MapsLinuxTypes) {
  // Linux type names fold into broader classes, so nfs4 gives nfs and cifs gives smb; a local type
  // such as ext4 gives an empty string.
  EXPECT_EQ(platform::networkClassOfFileSystem("nfs4"), "nfs");
  EXPECT_EQ(platform::networkClassOfFileSystem("cifs"), "smb");
  EXPECT_EQ(platform::networkClassOfFileSystem("fuse.davfs2"), "web");
  EXPECT_EQ(platform::networkClassOfFileSystem("fuse.curlftpfs"), "ftp");
  EXPECT_EQ(platform::networkClassOfFileSystem("afpfs"), "afp");
  EXPECT_EQ(platform::networkClassOfFileSystem("fuse.sshfs"), "ssh");
  EXPECT_EQ(platform::networkClassOfFileSystem("ext4"), "");
}

}  // namespace
