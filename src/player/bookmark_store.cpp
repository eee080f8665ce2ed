/*
 * Keeps playback positions and a URL history in an XML property-list dictionary held in memory and
 * saved to a file that other running instances share. load reads the file; it sets a bad file
 * aside, or refuses later saves when the file cannot be read or moved. The setters change the
 * dictionary in memory and record each changed key. save takes a lock file, reads the file again,
 * applies only the recorded changes to it, writes the result through a temporary file renamed over
 * the old one, and then adopts the merged dictionary.
 */
#include "player/bookmark_store.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace player {
namespace {

// libplist parses and frees nested containers recursively, so a file nested
// a few hundred thousand levels deep overflows the stack. Our files are two
// levels deep; anything past this is treated as corrupt.
constexpr int kMaxNesting = 256;

QByteArray fileName(const QString& path) { return QFile::encodeName(path); }

std::string errnoText(int error) { return std::strerror(error); }

// The deepest nesting of <array> and <dict> elements in XML text. Self-closing
// elements do not nest. A tag name inside a comment counts too, which can
// only make a hand-edited file look deeper than it is.
int xmlNestingDepth(std::string_view xml) {
  // Scans every '<' and counts only tags whose name begins with array or dict. Example:
  // "<dict><array/><array></array></dict>" gives 2, because the self-closing array adds nothing.
  int depth = 0;
  int deepest = 0;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    const std::string_view tag = xml.substr(at + 1);
    const bool closing = tag.starts_with('/');
    const std::string_view name = closing ? tag.substr(1) : tag;
    if (!name.starts_with("array") && !name.starts_with("dict")) continue;
    const std::size_t end = xml.find('>', at);
    if (end == std::string_view::npos) break;
    if (closing) {
      --depth;
    } else if (xml[end - 1] != '/') {
      deepest = std::max(deepest, ++depth);
    }
  }
  return deepest;
}

enum class ReadResult { kRead, kMissing, kUnreadable };

ReadResult readWholeFile(const QString& path, QByteArray& contents, int& error) {
  // O_NONBLOCK: a named pipe in the file's place must not hang the start.
  const int fd = ::open(fileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    // Only a missing file is kMissing; any other open failure, such as a denied permission, is
    // kUnreadable and carries its errno.
    return error == ENOENT ? ReadResult::kMissing : ReadResult::kUnreadable;
  }
  struct stat st {};
  // Anything but a regular file is unreadable: a directory reports EISDIR, and other kinds, such
  // as a named pipe, report EINVAL.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return ReadResult::kUnreadable;
  }
  contents.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ::close(fd);
      return ReadResult::kUnreadable;
    }
    contents.append(buffer, n);
    // Reading stops just past kMaxFileSize instead of at the end of the file, so a huge file is
    // never read whole; parseBookmarks then rejects it by its size.
    if (contents.size() > BookmarkStore::kMaxFileSize) break;  // judged by the caller
  }
  ::close(fd);
  return ReadResult::kRead;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Renames `from` to `to` unless something is already at `to` (then errno is
// EEXIST). File systems without an exclusive rename get a hard link and an unlink.
bool keepAside(const QByteArray& from, const QByteArray& to) {
  // With RENAME_NOREPLACE the rename fails with EEXIST instead of replacing what is already at
  // `to`.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // Only EINVAL and ENOSYS fall back to link and unlink; link also refuses an existing target with
  // EEXIST, so the no-replace rule holds.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.constData(), to.constData()) != 0) return false;
  ::unlink(from.constData());
  return true;
}

bool isNumber(plist_t node) {
  const plist_type type = plist_get_node_type(node);
  // Positions are written as reals; integers count as numbers too, and this is what clearPositions
  // removes.
  return type == PLIST_REAL || type == PLIST_UINT;
}

}  // namespace

void PlistDeleter::operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }

struct BookmarkStore::Dict {
  PlistPtr root{plist_new_dict()};
};

BookmarkStore::BookmarkStore(QString folder)
    : folder_(std::move(folder)), dict_(std::make_unique<Dict>()) {}

BookmarkStore::~BookmarkStore() = default;

QString BookmarkStore::filePath() const { return folder_ + "/" + kFileName; }

namespace {

// Parses the file's contents into a dictionary; `problem` says what is wrong
// when none comes out.
PlistPtr parseBookmarks(const QByteArray& contents, const char*& problem) {
  problem = nullptr;
  // The size check comes first, so neither the nesting scan nor the parser sees more than
  // kMaxFileSize bytes.
  if (contents.size() > BookmarkStore::kMaxFileSize) {
    problem = "larger than 64 MiB";
    return {};
  }
  if (xmlNestingDepth(std::string_view(contents.constData(), contents.size())) > kMaxNesting) {
    problem = "nested too deeply";
    return {};
  }
  plist_t parsed = nullptr;
  // XML only: the store never writes binary property lists.
  plist_from_xml(contents.constData(), static_cast<uint32_t>(contents.size()), &parsed);
  PlistPtr root(parsed);
  if (!root) {
    problem = "not a readable XML property list";
  } else if (plist_get_node_type(root.get()) != PLIST_DICT) {
    problem = "not a dictionary";
    // A root that is not a dictionary, such as an array, is freed and reported like a file that
    // cannot be parsed.
    root.reset();
  }
  return root;
}

// Keeps a bad file under a name of its own so a later save cannot replace it.
// False (errno set) when it cannot be moved.
bool keepBadFileAside(const QString& path, const char* problem) {
  // The aside name carries the current UTC time; when that name is taken (EEXIST), the next try
  // appends -2, -3 and so on, up to 100 tries.
  const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd'T'HHmmss'Z'");
  int error = 0;
  for (int attempt = 1; attempt <= 100; ++attempt) {
    QString aside = path + ".corrupt-" + stamp;
    if (attempt > 1) aside += QString("-%1").arg(attempt);
    if (keepAside(fileName(path), fileName(aside))) {
      SV_LOG_ERROR("The bookmark file %@ is %s; kept it as %@ and started without bookmarks", path,
                   problem, aside);
      return true;
    }
    error = errno;
    // Any error other than EEXIST means no name will work, so the loop stops and the file stays
    // where it is.
    if (error != EEXIST) break;
  }
  SV_LOG_ERROR(
      "The bookmark file %@ is %s and can't be kept aside (%s); starting without "
      "bookmarks and leaving it untouched",
      path, problem, errnoText(error));
  return false;
}

}  // namespace

bool BookmarkStore::load() {
  // Every load starts from an empty dictionary with no refusal and no recorded changes, so a
  // failed load leaves no bookmarks from an earlier load.
  dict_ = std::make_unique<Dict>();
  saveRefused_ = false;
  changedKeys_.clear();
  positionsCleared_ = false;
  const QString path = filePath();
  QByteArray contents;
  int error = 0;
  switch (readWholeFile(path, contents, error)) {
    case ReadResult::kMissing:
      // A missing file is a normal first start: true, with an empty dictionary.
      return true;
    case ReadResult::kUnreadable:
      // A file that exists but cannot be read must not be replaced by a save that knows none of
      // its entries, so later saves are refused.
      saveRefused_ = true;
      SV_LOG_ERROR(
          "Can't read the bookmark file %@ (%s); starting without bookmarks and leaving it "
          "untouched",
          path, errnoText(error));
      return false;
    case ReadResult::kRead:
      break;
  }
  const char* problem = nullptr;
  PlistPtr root = parseBookmarks(contents, problem);
  if (root) {
    dict_->root = std::move(root);
    return true;
  }
  // A corrupt file that was moved aside no longer blocks saving; one that could not be moved makes
  // save refuse, so the bad file is never replaced. Either way load returns false.
  if (!keepBadFileAside(path, problem)) saveRefused_ = true;
  return false;
}

std::optional<double> BookmarkStore::position(const QString& url) const {
  // The history key shares the dictionary with the URLs, so it is never read, set or removed as a
  // position.
  if (url.isEmpty() || url == kUrlHistoryKey) return std::nullopt;
  plist_t node = plist_dict_get_item(dict_->root.get(), url.toUtf8().constData());
  if (!node) return std::nullopt;
  double seconds = 0;
  switch (plist_get_node_type(node)) {
    case PLIST_REAL:
      plist_get_real_val(node, &seconds);
      break;
    case PLIST_UINT: {
      // libplist keeps negative integers in two's complement.
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // Example: -5 is stored as the unsigned value 2^64-5 and casts back to -5.0 seconds.
      seconds = static_cast<double>(static_cast<int64_t>(value));
      break;
    }
    default:
      return std::nullopt;
  }
  if (!std::isfinite(seconds)) return std::nullopt;
  return seconds;
}

void BookmarkStore::setPosition(const QString& url, double seconds) {
  if (url.isEmpty() || url == kUrlHistoryKey || !std::isfinite(seconds)) {
    SV_LOG_INFO("Bookmark refused for \"%@\" at %f", url, seconds);
    return;
  }
  const QByteArray key = url.toUtf8();
  plist_dict_set_item(dict_->root.get(), key.constData(), plist_new_real(seconds));
  // Recording the key makes save copy this value over whatever another instance wrote for the same
  // URL.
  changedKeys_.insert(key.toStdString());
}

void BookmarkStore::remove(const QString& url) {
  if (url.isEmpty() || url == kUrlHistoryKey) return;
  const QByteArray key = url.toUtf8();
  if (plist_dict_get_item(dict_->root.get(), key.constData())) {
    plist_dict_remove_item(dict_->root.get(), key.constData());
  }
  // The key is recorded even when it is absent here, so save also removes it from the file when
  // another instance added it.
  changedKeys_.insert(key.toStdString());
}

QStringList BookmarkStore::urlHistory() const {
  QStringList urls;
  plist_t array = plist_dict_get_item(dict_->root.get(), kUrlHistoryKey);
  if (!array || plist_get_node_type(array) != PLIST_ARRAY) return urls;
  const uint32_t count = plist_array_get_size(array);
  for (uint32_t i = 0; i < count; ++i) {
    plist_t item = plist_array_get_item(array, i);
    if (plist_get_node_type(item) != PLIST_STRING) continue;
    char* text = nullptr;
    plist_get_string_val(item, &text);
    urls << QString::fromUtf8(text);
    std::free(text);
  }
  return urls;
}

void BookmarkStore::setUrlHistory(const QStringList& urls) {
  plist_t array = plist_new_array();
  for (const QString& url : urls) {
    plist_array_append_item(array, plist_new_string(url.toUtf8().constData()));
  }
  plist_dict_set_item(dict_->root.get(), kUrlHistoryKey, array);
  changedKeys_.insert(kUrlHistoryKey);
}

namespace {

void removeNumbers(plist_t dict) {
  std::vector<std::string> keys;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(dict, &iter);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(dict, iter, &key, &value);
    if (!value) break;
    // Keys are collected first and removed after the iteration, so the dictionary does not change
    // while it is iterated.
    if (isNumber(value)) keys.emplace_back(key);
    std::free(key);
  }
  std::free(iter);
  for (const std::string& key : keys) plist_dict_remove_item(dict, key.c_str());
}

}  // namespace

void BookmarkStore::clearPositions() {
  removeNumbers(dict_->root.get());
  positionsCleared_ = true;
  // Positions set earlier in this run are gone with the rest.
  for (auto it = changedKeys_.begin(); it != changedKeys_.end();) {
    // Position keys recorded before the clear are dropped, because positionsCleared_ already makes
    // save remove every number from the file; keys set after the clear are recorded again.
    it = *it == kUrlHistoryKey ? std::next(it) : changedKeys_.erase(it);
  }
}

PlistPtr BookmarkStore::mergedWithFile(bool& refused) {
  refused = false;
  const QString path = filePath();
  QByteArray contents;
  int error = 0;
  PlistPtr base;
  switch (readWholeFile(path, contents, error)) {
    case ReadResult::kMissing:
      break;
    case ReadResult::kUnreadable:
      refused = true;
      SV_LOG_ERROR("Bookmarks not saved: %@ can't be read now (%s) and is left untouched", path,
                   errnoText(error));
      return {};
    case ReadResult::kRead: {
      const char* problem = nullptr;
      base = parseBookmarks(contents, problem);
      // A corrupt file that was moved aside also leaves base null, so this store's dictionary
      // becomes the whole new file; only a bad file that cannot be moved makes the save refuse.
      if (!base && !keepBadFileAside(path, problem)) {
        refused = true;
        return {};
      }
      break;
    }
  }
  // No file to merge with: what this store holds is all there is.
  if (!base) return PlistPtr(plist_copy(dict_->root.get()));
  // The clear is repeated on the file's contents first, so positions saved by other instances go
  // as well, and this run's later changes are applied on top.
  if (positionsCleared_) removeNumbers(base.get());
  for (const std::string& key : changedKeys_) {
    // Each changed key takes this store's value, or is removed from the file when this store no
    // longer has it; keys not changed here keep the file's value.
    if (plist_t mine = plist_dict_get_item(dict_->root.get(), key.c_str())) {
      plist_dict_set_item(base.get(), key.c_str(), plist_copy(mine));
    } else if (plist_dict_get_item(base.get(), key.c_str())) {
      plist_dict_remove_item(base.get(), key.c_str());
    }
  }
  return base;
}

bool BookmarkStore::save() {
  const QString path = filePath();
  if (saveRefused_) {
    SV_LOG_ERROR("Bookmarks not saved: %@ could not be read at start and is left untouched", path);
    return false;
  }
  if (!QDir().mkpath(folder_)) {
    SV_LOG_ERROR("Can't save bookmarks: can't create the folder %@", folder_);
    return false;
  }
  // Other running instances save the same file: read, merge and write while
  // holding the lock, so each one's positions survive the others' saves.
  QLockFile lock(path + ".lock");
  // tryLock waits at most kLockWaitMs; the log names the kind of lock failure.
  if (!lock.tryLock(kLockWaitMs)) {
    const char* why = lock.error() == QLockFile::LockFailedError ? "another instance holds its lock"
                      : lock.error() == QLockFile::PermissionError
                          ? "permission denied for its lock file"
                          : "its lock file can't be written";
    SV_LOG_ERROR("Can't save bookmarks to %@: %s; the previous file is kept", path, why);
    return false;
  }
  bool refused = false;
  PlistPtr merged = mergedWithFile(refused);
  if (refused) return false;

  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(merged.get(), &xml, &length);
  // libplist's own free function releases the XML buffer on every return path below.
  const std::unique_ptr<char, void (*)(char*)> xmlOwner(xml, plist_to_xml_free);
  if (!xml) {
    SV_LOG_ERROR("Can't save bookmarks to %@: the dictionary can't be written as XML", path);
    return false;
  }

  // The temporary file sits in the same folder as the bookmark file, so the rename below stays on
  // one file system and replaces the old file in a single step.
  QByteArray temporary = fileName(path + ".XXXXXX");
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    SV_LOG_ERROR("Can't save bookmarks to %@: %s", path, errnoText(errno));
    return false;
  }
  const bool written = writeAll(fd, xml, length) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  // On any failure the temporary file is removed and the previous bookmark file stays as it was.
  if (!written || !closed || ::rename(temporary.constData(), fileName(path).constData()) != 0) {
    const int error = !written ? writeError : !closed ? closeError : errno;
    ::unlink(temporary.constData());
    SV_LOG_ERROR("Can't save bookmarks to %@: %s; the previous file is kept", path,
                 errnoText(error));
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(fileName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  // From now on this store sees the other instances' positions too.
  dict_->root = std::move(merged);
  // The merged dictionary is now this store's view; with the change record cleared, the next save
  // applies only changes made after this one.
  changedKeys_.clear();
  positionsCleared_ = false;
  return true;
}

}  // namespace player
