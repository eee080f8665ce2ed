/*
 * Records opened documents in the desktop's shared recently-used.xbel list and reads this
 * program's entries back. addRecentDocument reads the list through readListFile and parses it. It
 * then finds or appends the bookmark for the URL, updates its stamps and this program's
 * application entry and count, and writes the whole document back through QSaveFile. A list that
 * exists but cannot be read or parsed is left untouched and is not replaced by a fresh one.
 * recentDocuments parses the file again and returns URLs ordered by this program's last modified
 * stamp.
 */
#include "platform/recent_documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>

#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/log.h"

namespace platform {
namespace {

constexpr const char* kApplication = "Solvimedia";
constexpr const char* kBookmarkNs = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNs = "http://www.freedesktop.org/standards/shared-mime-info";

enum class ListFile { kMissing, kRead, kNotAFile, kUnreadable };

// Reads the list only when it is a regular file, without ever waiting: a pipe
// or device in its place is not opened (opening a pipe waits for a writer),
// and the open itself does not block.
ListFile readListFile(const QByteArray& native, QByteArray& contents) {
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) {
    // Only a missing file counts as an empty list; any other stat failure leaves errno set for the
    // caller to report.
    return errno == ENOENT ? ListFile::kMissing : ListFile::kUnreadable;
  }
  if (!S_ISREG(st.st_mode)) return ListFile::kNotAFile;
  // O_NONBLOCK keeps the open from waiting, and O_NOCTTY stops a terminal from becoming the
  // process's controlling terminal if one was swapped in.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ListFile::kUnreadable;
  // Something else may have taken the name since the stat.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ListFile::kNotAFile;
  }
  QFile file;
  // AutoCloseHandle makes the QFile close fd itself once it is done with the file.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return ListFile::kUnreadable;
  }
  contents = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    // errno is set so that the caller's reasonForErrno reports an I/O error rather than a leftover
    // value.
    errno = EIO;
    return ListFile::kUnreadable;
  }
  return ListFile::kRead;
}

// These UTC stamps with milliseconds all have the same width, so comparing them as strings orders
// them by time, which recentDocuments relies on.
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QDomDocument emptyList() {
  QDomDocument document;
  document.appendChild(
      document.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
  QDomElement root = document.createElement("xbel");
  root.setAttribute("version", "1.0");
  root.setAttribute("xmlns:bookmark", kBookmarkNs);
  root.setAttribute("xmlns:mime", kMimeNs);
  document.appendChild(root);
  return document;
}

// Returns the first child element with that name, appending an empty one when there is none, so a
// nested path can be built in one expression.
QDomElement child(QDomElement parent, const QString& name) {
  QDomElement found = parent.firstChildElement(name);
  if (found.isNull())
    found = parent.appendChild(parent.ownerDocument().createElement(name)).toElement();
  return found;
}

// This program's <bookmark:application> of a bookmark, made when missing.
QDomElement applicationOf(QDomElement bookmark, const QString& mimeType) {
  QDomElement metadata = child(child(bookmark, "info"), "metadata");
  if (!metadata.hasAttribute("owner")) metadata.setAttribute("owner", "http://freedesktop.org");
  // The MIME type is set only when the bookmark has none, so an existing entry keeps the type
  // another program recorded.
  if (metadata.firstChildElement("mime:mime-type").isNull()) {
    child(metadata, "mime:mime-type").setAttribute("type", mimeType);
  }
  QDomElement applications = child(metadata, "bookmark:applications");
  for (QDomElement a = applications.firstChildElement("bookmark:application"); !a.isNull();
       a = a.nextSiblingElement("bookmark:application")) {
    if (a.attribute("name") == kApplication) return a;
  }
  QDomElement application =
      applications.appendChild(bookmark.ownerDocument().createElement("bookmark:application"))
          .toElement();
  application.setAttribute("name", kApplication);
  application.setAttribute("exec", "'solvimedia %u'");
  // A new application entry starts at 0; addRecentDocument raises it to 1 straight away.
  application.setAttribute("count", 0);
  return application;
}

}  // namespace

QString recentDocumentsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         "/recently-used.xbel";
}

bool addRecentDocument(const QUrl& url, const QString& mimeType) {
  const QString path = recentDocumentsPath();
  const QByteArray native = encodeFileName(path);
  QDomDocument document = emptyList();
  QByteArray contents;
  switch (readListFile(native, contents)) {
    case ListFile::kMissing:
      break;
    case ListFile::kRead:
      // A file that is not XML, or whose root is not xbel, is not overwritten, because replacing
      // it would drop other programs' entries.
      if (!document.setContent(contents) || document.documentElement().tagName() != "xbel") {
        SV_LOG_ERROR("The recent documents list %@ cannot be read; it is left as it is", path);
        return false;
      }
      break;
    case ListFile::kNotAFile:
      SV_LOG_ERROR("The recent documents list %@ is not a regular file; it is left as it is", path);
      return false;
    case ListFile::kUnreadable:
      SV_LOG_ERROR("Can't read the recent documents list %@: %@", path, reasonForErrno(errno));
      return false;
  }

  // The fully encoded form is the key, so a URL matches an existing bookmark only when its
  // encoding is exactly the same.
  const QString href = url.toString(QUrl::FullyEncoded);
  const QString stamp = now();
  QDomElement root = document.documentElement();
  QDomElement bookmark;
  for (QDomElement b = root.firstChildElement("bookmark"); !b.isNull();
       b = b.nextSiblingElement("bookmark")) {
    // The loop keeps going after a match, so when several bookmarks share an href, the last one is
    // updated.
    if (b.attribute("href") == href) bookmark = b;
  }
  if (bookmark.isNull()) {
    bookmark = root.appendChild(document.createElement("bookmark")).toElement();
    bookmark.setAttribute("href", href);
    bookmark.setAttribute("added", stamp);
  }
  bookmark.setAttribute("modified", stamp);
  bookmark.setAttribute("visited", stamp);
  QDomElement application = applicationOf(bookmark, mimeType);
  application.setAttribute("modified", stamp);
  // A missing or non-numeric count reads as 0 and so becomes 1.
  application.setAttribute("count", application.attribute("count").toInt() + 1);

  // Creates the data folder if needed; a failure here shows up as the open failure below.
  QDir().mkpath(QFileInfo(path).path());
  // The new list goes to a temporary file first; only a file that was written,
  // flushed and synced whole replaces the old one.
  const QByteArray bytes = document.toByteArray(2);
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush() ||
      !out.commit()) {
    SV_LOG_ERROR("Can't write the recent documents list %@: %@; the previous list is kept", path,
                 out.errorString());
    out.cancelWriting();
    return false;
  }
  return true;
}

QList<QUrl> recentDocuments(int limit) {
  QByteArray contents;
  if (readListFile(encodeFileName(recentDocumentsPath()), contents) != ListFile::kRead) return {};
  QDomDocument document;
  if (!document.setContent(contents)) return {};
  // This program's entries, the one it opened last first.
  QList<QPair<QString, QUrl>> entries;
  for (QDomElement b = document.documentElement().firstChildElement("bookmark"); !b.isNull();
       b = b.nextSiblingElement("bookmark")) {
    const QDomElement applications = b.firstChildElement("info")
                                         .firstChildElement("metadata")
                                         .firstChildElement("bookmark:applications");
    for (QDomElement a = applications.firstChildElement("bookmark:application"); !a.isNull();
         a = a.nextSiblingElement("bookmark:application")) {
      if (a.attribute("name") != QLatin1String(kApplication)) continue;
      // Only the first application entry named for this program is taken from each bookmark, and
      // its modified stamp is the sort key.
      entries.append({a.attribute("modified"), QUrl(b.attribute("href"), QUrl::StrictMode)});
      break;
    }
  }
  // Sorted newest first; stable_sort keeps file order among equal stamps, and a missing stamp (an
  // empty string) sorts last.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<QUrl> urls;
  for (const auto& entry : entries) {
    // limit counts the URLs returned; invalid hrefs are skipped without using up the limit, and a
    // limit of 0 or less returns nothing.
    if (urls.size() >= limit) break;
    if (entry.second.isValid()) urls << entry.second;
  }
  return urls;
}

}  // namespace platform
