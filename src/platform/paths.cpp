/*
 * Works out where the player keeps its settings, logs and data, following the XDG variables with
 * fallbacks under home, and makes sure the data folder really is a folder. It also tells whether a
 * path lies on a network file system. typeOf finds the path's file-system type in the mount table
 * by matching the device number from stat, and falls back to the statfs magic number. localityOf
 * and networkClassOfFileSystem then sort that type into local or a network class.
 */
#include "platform/paths.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/log.h"

namespace platform {
namespace {

// The variable's value is used only when it is absolute. An unset, empty or relative value gives
// the fallback under home; for example, XDG_CONFIG_HOME=config gives "<home>/.config".
QString xdgFolder(const char* variable, const char* fallbackUnderHome) {
  const QString value = qEnvironmentVariable(variable);
  // The XDG rules ignore relative paths.
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return value;
  return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

// One mountinfo line reduced to its device numbers, the unescaped mount point and the file-system
// type.
struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string mountPoint;
  std::string type;
};

// Mount points escape space, tab, newline and backslash as \ooo.
std::string unescapeMountField(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      // The three octal digits after the backslash make one byte; "\040" gives 0*64+4*8+0 = 32, a
      // space, and the loop then skips the three digits.
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// An unreadable file gives an empty list, and the caller then falls back to the statfs magic.
std::vector<MountEntry> readMountInfo(const QString& file) {
  std::vector<MountEntry> entries;
  std::ifstream in(QFile::encodeName(file).constData());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, word;
    // The first five fields are the id, the parent id, major:minor, the root and the mount point;
    // lines with fewer fields are skipped.
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    // Optional fields run up to a lone "-", after which the file-system type follows; a line with
    // nothing after it is dropped.
    while (fields >> word && word != "-") {
    }
    MountEntry e;
    if (!(fields >> e.type)) continue;
    if (std::sscanf(device.c_str(), "%u:%u", &e.major, &e.minor) != 2) continue;
    e.mountPoint = unescapeMountField(mountPoint);
    entries.push_back(std::move(e));
  }
  return entries;
}

// The prefix must end at a whole path component: "/mnt/a" holds "/mnt/a/b" but not "/mnt/ab", and
// "/" holds everything.
bool isUnder(const std::string& path, const std::string& mountPoint) {
  if (mountPoint == "/") return true;
  return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The file-system type of `path`: the mount entry of its device whose mount
// point holds it (the longest such), else the longest mount point holding it.
std::string fileSystemType(const std::string& path, dev_t device,
                           const std::vector<MountEntry>& mounts) {
  const MountEntry* byDevice = nullptr;
  const MountEntry* byPrefix = nullptr;
  for (const auto& m : mounts) {
    if (!isUnder(path, m.mountPoint)) continue;
    if (m.major == ::major(device) && m.minor == ::minor(device) &&
        (!byDevice || m.mountPoint.size() >= byDevice->mountPoint.size())) {
      byDevice = &m;
    }
    if (!byPrefix || m.mountPoint.size() >= byPrefix->mountPoint.size()) byPrefix = &m;
  }
  // A match on the device comes first, so the answer follows the device stat reported even when a
  // longer covering mount point belongs to another device.
  if (byDevice) return byDevice->type;
  return byPrefix ? byPrefix->type : std::string();
}

// Network file systems recognisable by their statfs magic alone, for paths the
// mount table does not describe.
QString typeFromMagic(long magic) {
  // The cast lets the unsigned constants compare with f_type whatever its sign. Unknown magic
  // values give an empty string, which the callers count as local.
  switch (static_cast<unsigned long>(magic)) {
    case 0x6969:
      return QStringLiteral("nfs");
    case 0xFF534D42:
      return QStringLiteral("cifs");
    case 0xFE534D42:
      return QStringLiteral("smb3");
    case 0x517B:
      return QStringLiteral("smbfs");
    default:
      return {};
  }
}

}  // namespace

QString configFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config") + "/Solvimedia"; }

QString logFolder() { return xdgFolder("XDG_STATE_HOME", ".local/state") + "/Solvimedia"; }

std::optional<QString> moveAside(const QString& path) {
  const QByteArray from = encodeFileName(path);
  const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmss'Z'");
  int error = 0;
  // Up to 100 names are tried: "<path>.moved-<stamp>", then the same with "-2" up to "-100". Only
  // EEXIST moves on to the next name; any other error ends the loop.
  for (int attempt = 1; attempt <= 100; ++attempt) {
    QString aside = path + ".moved-" + stamp;
    if (attempt > 1) aside += QString("-%1").arg(attempt);
    const QByteArray to = encodeFileName(aside);
    // Never replace what may already stand under the new name.
    bool moved =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    // When renameat2 with RENAME_NOREPLACE is not supported, link followed by unlink keeps the
    // same no-replace rule, because link fails when the target exists.
    if (!moved && (errno == EINVAL || errno == ENOSYS) &&
        ::link(from.constData(), to.constData()) == 0) {
      ::unlink(from.constData());
      moved = true;
    }
    if (moved) {
      SV_LOG_ERROR("%@ stood where a folder belongs; moved it to %@", path, aside);
      return aside;
    }
    // If the link fallback also failed, errno here is the error from link.
    error = errno;
    if (error != EEXIST) break;
  }
  SV_LOG_ERROR("%@ stands where a folder belongs and can't be moved aside (%@)", path,
               reasonForErrno(error));
  return std::nullopt;
}

bool ensureFolder(const QString& path) {
  struct stat st {};
  // lstat sees a symlink as a link rather than following it; a missing path fails lstat and goes
  // straight to mkpath.
  if (::lstat(encodeFileName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    // A link to a folder is a folder too.
    struct stat target {};
    const bool linkToFolder = S_ISLNK(st.st_mode) &&
                              ::stat(encodeFileName(path).constData(), &target) == 0 &&
                              S_ISDIR(target.st_mode);
    // Anything else in the way, such as a file or a link to a file, is moved aside first; if that
    // fails, no folder is made.
    if (!linkToFolder && !moveAside(path)) return false;
  }
  return QDir().mkpath(path);
}

std::optional<QString> workFolder() {
  const QString folder = xdgFolder("XDG_DATA_HOME", ".local/share") + "/Solvimedia";
  if (!ensureFolder(folder)) return std::nullopt;
  return folder;
}

QString defaultSnapshotFolder() { return QStringLiteral("~/Pictures/Solvimedia"); }

QString temporaryFolder() { return QDir::tempPath(); }

// The comparison ignores case. Known network types map to a class name; everything else, including
// local types and an empty string, gives an empty result.
QString networkClassOfFileSystem(const QString& type) {
  const QString t = type.toLower();
  if (t == "nfs" || t == "nfs4") return "nfs";
  if (t == "cifs" || t == "smb3" || t == "smbfs") return "smb";
  if (t == "davfs" || t == "fuse.davfs2") return "web";
  if (t == "fuse.curlftpfs") return "ftp";
  if (t == "afpfs" || t == "fuse.afpfs") return "afp";
  if (t == "fuse.sshfs") return "ssh";
  return {};
}

namespace {

enum class Locality { Unknown, Local, Network };

std::optional<QString> typeOf(const QString& path, const QString& mountInfoFile) {
  if (path.isEmpty()) return std::nullopt;
  const QByteArray native = encodeFileName(path);
  struct statfs fs {};
  struct stat st {};
  // Both calls must succeed: statfs supplies the magic and stat supplies the device number.
  if (::statfs(native.constData(), &fs) != 0 || ::stat(native.constData(), &st) != 0) {
    return std::nullopt;
  }
  // realpath resolves links so the path can be matched against mount points; if that fails, the
  // path as given is used.
  char* canonical = ::realpath(native.constData(), nullptr);
  const std::string where = canonical ? std::string(canonical) : native.toStdString();
  std::free(canonical);
  QString type =
      QString::fromStdString(fileSystemType(where, st.st_dev, readMountInfo(mountInfoFile)));
  // The magic is consulted only when no mount entry holds the path.
  if (type.isEmpty()) type = typeFromMagic(fs.f_type);
  return type;
}

Locality localityOf(const QString& path, const QString& mountInfoFile, QString* networkType) {
  const std::optional<QString> found = typeOf(path, mountInfoFile);
  // A path that statfs or stat cannot reach is Unknown, so isLocalPath returns false and
  // networkFileSystemOf returns nullopt for it.
  if (!found) return Locality::Unknown;
  const QString& type = *found;
  if (networkClassOfFileSystem(type).isEmpty()) return Locality::Local;
  SV_LOG_INFO("Actually a network path:%s", type);
  *networkType = type;
  return Locality::Network;
}

constexpr const char* kMountInfo = "/proc/self/mountinfo";

}  // namespace

// Uses the process's own mount table; the two-argument form reads any mountinfo-format file
// instead.
bool isLocalPath(const QString& path) { return isLocalPath(path, QLatin1String(kMountInfo)); }

bool isLocalPath(const QString& path, const QString& mountInfoFile) {
  QString type;
  return localityOf(path, mountInfoFile, &type) == Locality::Local;
}

std::optional<QString> fileSystemTypeOf(const QString& path) {
  return typeOf(path, QLatin1String(kMountInfo));
}

std::optional<QString> networkFileSystemOf(const QString& path) {
  QString type;
  if (localityOf(path, QLatin1String(kMountInfo), &type) == Locality::Network) return type;
  return std::nullopt;
}

}  // namespace platform
