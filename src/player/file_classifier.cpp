/*
 * Decides from a file's name alone whether it is playable media or a subtitle. The MIME database
 * is asked first, and an audiovisual match is preferred when several types fit; the lower-cased
 * extension is then looked up in lists. standard() builds one shared instance from a compiled-in
 * JSON resource through parseExtensionLists, which fills both sets with readList. On any error
 * both sets end up empty and one line is logged. The constructor lower-cases its sets so that they
 * compare directly with lowerCaseExtension.
 */
#include "player/file_classifier.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QMimeType>

#include "platform/log.h"

namespace player {
namespace {

constexpr const char* kExtensionsResource = ":/solvimedia/supported_extensions.json";

// Trailing slashes are dropped first, so "a/b/" gives "b". A path without a slash is returned
// whole, and "/" gives "".
QString fileNameOf(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

bool isAudiovisual(const QString& typeName) {
  return typeName.startsWith(QLatin1String("video/")) ||
         typeName.startsWith(QLatin1String("audio/"));
}

bool conformsToAudiovisual(const QMimeType& type) {
  if (isAudiovisual(type.name())) return true;
  for (const QString& ancestor : type.allAncestors()) {
    if (isAudiovisual(ancestor)) return true;
  }
  return false;
}

// The type of a file by its name; among several equally good matches an
// audiovisual one wins, so a name that may be a video is never taken for text.
QMimeType typeOfFileName(const QString& fileName) {
  const QMimeDatabase db;
  const QList<QMimeType> matches = db.mimeTypesForFileName(fileName);
  for (const QMimeType& type : matches) {
    if (conformsToAudiovisual(type)) return type;
  }
  // With no match this is an invalid QMimeType; its empty name fails both the audiovisual and
  // text/plain tests.
  return matches.isEmpty() ? QMimeType() : matches.first();
}

QSet<QString> lowerCased(const QSet<QString>& exts) {
  QSet<QString> result;
  for (const QString& ext : exts) result.insert(ext.toLower());
  return result;
}

// The entries are lower-cased on insert. A bad entry returns false after earlier entries were
// already added; standard() clears those.
bool readList(const QJsonObject& root, const char* key, QSet<QString>* out, QString* error) {
  const QJsonValue value = root.value(QLatin1String(key));
  if (!value.isArray()) {
    *error = QStringLiteral("\"%1\" is missing or not an array").arg(QLatin1String(key));
    return false;
  }
  out->clear();
  for (const QJsonValue& item : value.toArray()) {
    if (!item.isString() || item.toString().isEmpty()) {
      *error = QStringLiteral("\"%1\" holds an entry that is not a non-empty text")
                   .arg(QLatin1String(key));
      return false;
    }
    out->insert(item.toString().toLower());
  }
  return true;
}

}  // namespace

QString lowerCaseExtension(const QString& path) {
  const QString name = fileNameOf(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  // Requiring dot > 0 rejects both "no dot" (-1) and ".hidden" (0). "Show.MKV" gives "mkv";
  // "file." gives "".
  return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

const FileClassifier& FileClassifier::standard() {
  // The function-local static is built once, on the first call, and C++ makes that initialisation
  // thread-safe.
  static const FileClassifier classifier = [] {
    QSet<QString> playable;
    QSet<QString> subtitles;
    QString error;
    QFile file(QString::fromLatin1(kExtensionsResource));
    if (!file.open(QIODevice::ReadOnly)) {
      error = file.errorString();
    } else if (!parseExtensionLists(file.readAll(), &playable, &subtitles, &error)) {
      // A partial parse may have filled one list, so both are cleared to keep the "both empty"
      // rule.
      playable.clear();
      subtitles.clear();
    }
    if (!error.isEmpty()) {
      SV_LOG_ERROR("Cannot read the extension lists %@: %@", kExtensionsResource, error);
    }
    return FileClassifier(playable, subtitles);
  }();
  return classifier;
}

FileClassifier::FileClassifier(const QSet<QString>& playableExts, const QSet<QString>& subExts)
    : playableExts_(lowerCased(playableExts)), subExts_(lowerCased(subExts)) {}

bool FileClassifier::parseExtensionLists(const QByteArray& json, QSet<QString>* playableExts,
                                         QSet<QString>* subExts, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    *error = parseError.errorString();
    return false;
  }
  if (!doc.isObject()) {
    *error = QStringLiteral("the document is not an object");
    return false;
  }
  const QJsonObject root = doc.object();
  // The && skips the subtitle list when the playable list is malformed; the error then names only
  // the first key.
  return readList(root, "SupportedAVExtensions", playableExts, error) &&
         readList(root, "SupportedSubtitleExtensions", subExts, error);
}

bool FileClassifier::isFilePlayable(const QString& path) const {
  if (path.isEmpty()) return false;
  const QString name = fileNameOf(path);
  return conformsToAudiovisual(typeOfFileName(name)) ||
         playableExts_.contains(lowerCaseExtension(name));
}

bool FileClassifier::isFileSubtitle(const QString& path) const {
  if (path.isEmpty()) return false;
  const QString name = fileNameOf(path);
  return typeOfFileName(name).inherits(QStringLiteral("text/plain")) ||
         subExts_.contains(lowerCaseExtension(name));
}

}  // namespace player
