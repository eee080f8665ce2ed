#include "platform/recent_documents.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/log.h"

namespace platform {
namespace {

constexpr const char* kApplication = "Solvimedia";
constexpr const char* kBookmarkNs = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNs = "http://www.freedesktop.org/standards/shared-mime-info";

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
  QDomDocument document = emptyList();
  QFile file(path);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) {
      SV_LOG_ERROR("Can't read the recent documents list %@: %@", path, file.errorString());
      return false;
    }
    if (!document.setContent(&file) || document.documentElement().tagName() != "xbel") {
      SV_LOG_ERROR("The recent documents list %@ cannot be read; it is left as it is", path);
      return false;
    }
    file.close();
  }

  const QString href = url.toString(QUrl::FullyEncoded);
  const QString stamp = now();
  QDomElement root = document.documentElement();
  QDomElement bookmark;
  for (QDomElement b = root.firstChildElement("bookmark"); !b.isNull();
       b = b.nextSiblingElement("bookmark")) {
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
  application.setAttribute("count", application.attribute("count").toInt() + 1);

  QDir().mkpath(QFileInfo(path).path());
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(document.toByteArray(2)) < 0 || !out.commit()) {
    SV_LOG_ERROR("Can't write the recent documents list %@: %@", path, out.errorString());
    return false;
  }
  return true;
}

}  // namespace platform
