#pragma once
// The resume bookmarks: absolute URL string of a local file ("file:///...") ->
// the position in seconds where it was last stopped, plus the URL panel's
// history list under "Bookmark:URL". Kept as the XML property list
// "bookmarks.plist" in the work folder.
//
// Threads: main thread only (no locking inside).
// Blocking: load() and save() do file I/O (save() fsyncs); everything else
// works on memory only.
// Failures are logged and returned; nothing throws. What the file holds is
// never lost by this class: a bad file is kept aside before the store starts
// empty, a file that cannot be read is never overwritten, and entries of
// types the store does not use are written back unchanged.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace player {

struct PlistDeleter {
  void operator()(void* node) const;
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

class BookmarkStore {
 public:
  static constexpr const char* kFileName = "bookmarks.plist";
  static constexpr const char* kUrlHistoryKey = "Bookmark:URL";
  // Files larger than this are not read (treated like a corrupt file).
  static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

  // `folder` is the work folder that holds (or will hold) "bookmarks.plist".
  // Nothing is read until load().
  explicit BookmarkStore(QString folder);
  ~BookmarkStore();
  BookmarkStore(const BookmarkStore&) = delete;
  BookmarkStore& operator=(const BookmarkStore&) = delete;

  // Replaces the dictionary with the file's. A missing file gives an empty
  // dictionary. A file that is corrupt, truncated, too large or whose root
  // is not a dictionary is renamed to "bookmarks.plist.corrupt-<UTC time>"
  // and the dictionary starts empty. A file that exists but cannot be read
  // gives an empty dictionary and makes every later save() refuse, so it
  // is not overwritten. Each of these cases logs one line. Returns true
  // when the file was read or did not exist.
  bool load();

  // The position stored for `url` (an integer or real value), or none when
  // there is no entry, it is not a number or not finite.
  std::optional<double> position(const QString& url) const;

  // Stores `seconds` (as a real) for `url`, replacing any earlier value.
  // Empty URLs, the history key and non-finite values are refused (logged).
  void setPosition(const QString& url, double seconds);

  // Removes the position of `url`; the history key is never removed here.
  void remove(const QString& url);

  // The strings of the "Bookmark:URL" array, in order; empty when it is
  // missing or not an array (other items in it are skipped).
  QStringList urlHistory() const;
  void setUrlHistory(const QStringList& urls);

  // Removes every position (number entry); keeps "Bookmark:URL" and entries
  // of other types ("DisableLastStopBookmark").
  void clearPositions();

  // Saves this store's changes since the last load or save: under the lock
  // file "bookmarks.plist.lock", reads the file as it is now (other running
  // instances save it too), applies only the entries set or removed here (and
  // a clearPositions), writes the result as XML to a temporary file in the
  // folder (created if needed), fsyncs it and renames it over
  // "bookmarks.plist". The store then holds the merged dictionary. On failure
  // logs one error line, removes the temporary file, leaves the previous file
  // as it was, keeps the dictionary and its changes in memory for the next
  // save and returns false.
  bool save();

  // How long save() waits for another instance's lock.
  static constexpr int kLockWaitMs = 5000;

  QString filePath() const;

 private:
  struct Dict;
  // The file's dictionary with this store's changes applied; null with
  // `refused` set when the file must not be written.
  PlistPtr mergedWithFile(bool& refused);

  QString folder_;
  std::unique_ptr<Dict> dict_;
  bool saveRefused_ = false;           // the file exists but could not be read
  std::set<std::string> changedKeys_;  // set or removed since the last load or save
  bool positionsCleared_ = false;      // clearPositions since the last load or save
};

}  // namespace player
