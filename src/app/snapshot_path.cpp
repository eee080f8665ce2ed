/*
 * Builds the file path for a video snapshot from a format index, a folder setting, the media URL
 * or title and a time. imageSavePath expands the folder, makes it when needed and checks that it
 * can be written and entered. It then joins the base name, a locale time stamp and an extension.
 * Any failing step returns at once with only `problem` set. The helpers depend on nothing else
 * here and can be called alone.
 */
#include "app/snapshot_path.h"

#include <unicode/udat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QLocale>
#include <cerrno>

#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/paths.h"

namespace app {
namespace {

// The last path component of `text` without its extension.
QString lastComponentWithoutExtension(const QString& text) {
  // SectionSkipEmpty makes a trailing slash harmless, so "a/b/" gives "b"; a string without a
  // slash comes back whole.
  QString name = text.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // The dot test keeps a leading dot, so ".hidden" stays whole; only the last extension goes, so
  // "clip.tar.gz" becomes "clip.tar".
  if (dot > 0) name.truncate(dot);
  return name;
}

}  // namespace

QString snapshotExtension(qint64 format) {
  switch (format) {
    case 2:
      return QStringLiteral("jpg");
    case 3:
      return QStringLiteral("ppm");
    case 4:
      return QStringLiteral("tga");
    default:
      return QStringLiteral("png");
  }
}

QString snapshotTimeStamp(const QDateTime& now) {
  // Qt has no "medium" style; ICU's is the one desktop locales define.
  UErrorCode status = U_ZERO_ERROR;
  const QByteArray locale = QLocale().name().toUtf8();
  UDateFormat* format =
      udat_open(UDAT_MEDIUM, UDAT_MEDIUM, locale.constData(), nullptr, -1, nullptr, 0, &status);
  QString text;
  if (U_SUCCESS(status)) {
    UChar buffer[256];
    // udat_format writes UTF-16 units and returns the full length; a result longer than the
    // 256-unit buffer sets an error status, which leaves `text` empty.
    const int32_t length = udat_format(format, static_cast<UDate>(now.toMSecsSinceEpoch()), buffer,
                                       static_cast<int32_t>(std::size(buffer)), nullptr, &status);
    if (U_SUCCESS(status))
      text = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
  }
  if (format) udat_close(format);
  // Any ICU failure leaves `text` empty, so Qt's short locale format is used instead.
  if (text.isEmpty()) text = QLocale().toString(now, QLocale::ShortFormat);
  // A slash in a date would split the path; "10:42:07" becomes "10.42.07".
  return text.replace(QLatin1Char(':'), QLatin1Char('.'))
      .replace(QLatin1Char('/'), QLatin1Char('.'));
}

QString snapshotBaseName(const QUrl& media, const QString& title) {
  if (media.isLocalFile()) return lastComponentWithoutExtension(platform::localPathOf(media));
  if (!title.isEmpty()) return lastComponentWithoutExtension(title);
  return lastComponentWithoutExtension(media.toString(QUrl::FullyEncoded));
}

SnapshotPath imageSavePath(qint64 format, const QString& folderSetting, const QUrl& media,
                           const QString& title, const QDateTime& now) {
  SnapshotPath result;
  const QString folder = platform::expandTilde(folderSetting);
  if (folder.isEmpty()) {
    result.problem = QStringLiteral("no snapshot folder is set");
    return result;
  }
  if (!platform::ensureFolder(folder)) {
    result.problem = folder + QStringLiteral(": the folder cannot be made");
    return result;
  }
  // Creating a file needs the folder to be both writable and searchable; errno from the failing
  // access() becomes the reason shown to the user.
  if (::access(platform::encodeFileName(folder).constData(), W_OK | X_OK) != 0) {
    result.problem = folder + QStringLiteral(": ") + platform::reasonForErrno(errno);
    return result;
  }
  // A folder "/data/shots", a local media "/v/clip.mkv" and format 0 give
  // "/data/shots/clip_<stamp>.png".
  result.path = QStringLiteral("%1/%2_%3.%4")
                    .arg(folder, snapshotBaseName(media, title), snapshotTimeStamp(now),
                         snapshotExtension(format));
  return result;
}

}  // namespace app
