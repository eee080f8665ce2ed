/*
 * Pure functions that read the wrapper's printed bytes: the two parsers take the first lines of
 * standard output, while meaningfulErrorLine and looksOutdated read the error output. They share
 * the line splitting and clean-up helpers above them.
 */
#include "network/ytdl_output.h"

#include <QList>
#include <QRegularExpression>
#include <QUrl>

namespace network {
namespace {

constexpr qsizetype kMaxErrorLineLength = 300;

QList<QByteArray> lines(const QByteArray& bytes) {
  QList<QByteArray> result;
  for (QByteArray line : bytes.split('\n')) {
    // Drops the carriage return of Windows-style line ends, so "a\r\nb" gives "a" and "b".
    if (line.endsWith('\r')) line.chop(1);
    result << line;
  }
  return result;
}

bool isNetworkAddress(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  // A relative path or an address without a host, such as plain text or a "file:" address, is
  // rejected before the scheme is checked.
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
  static const QStringList kSchemes = {"http", "https", "ftp", "rtsp", "rtmp", "rtmps", "mms"};
  return kSchemes.contains(url.scheme().toLower());
}

QString withoutColourCodes(QString text) {
  static const QRegularExpression kEscape(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]"));
  return text.remove(kEscape);
}

// yt-dlp's error line without what only its developers need: the extractor
// and page id in front, the Python exception and the plea to file a report.
QString withoutInternals(QString line) {
  static const QRegularExpression kExtractor(QStringLiteral("^\\[[\\w:-]+\\] (\\S+: )?"));
  static const QRegularExpression kCause(QStringLiteral(" \\(caused by .*$"));
  static const QRegularExpression kPlea(QStringLiteral(";? *please report this issue.*$"));
  // "[youtube] abc: Video unavailable" loses its bracketed extractor and page id and becomes
  // "Video unavailable".
  line.remove(kExtractor);
  line.remove(kPlea);
  line.remove(kCause);
  return line.trimmed();
}

}  // namespace

std::optional<MediaAddresses> parseMediaAddresses(const QByteArray& output) {
  const QList<QByteArray> all = lines(output.trimmed());
  if (all.isEmpty()) return std::nullopt;
  MediaAddresses found;
  found.media = QString::fromUtf8(all[0].trimmed());
  if (!isNetworkAddress(found.media)) return std::nullopt;
  // Lines beyond the second are ignored, and a second line that is no address leaves audio empty
  // rather than failing the lookup.
  if (all.size() > 1) {
    const QString second = QString::fromUtf8(all[1].trimmed());
    if (isNetworkAddress(second)) found.audio = second;
  }
  return found;
}

QString parseTitle(const QByteArray& output) {
  const QList<QByteArray> all = lines(output.trimmed());
  if (all.isEmpty()) return {};
  return processHtmlEntities(QString::fromUtf8(all[0]).trimmed());
}

QString meaningfulErrorLine(const QByteArray& errorOutput) {
  const QList<QByteArray> all = lines(errorOutput);
  QString fallback;
  // Walks from the last line back: the first ERROR line met, which is the latest one, replaces any
  // fallback and ends the search; otherwise the fallback is the latest plain line.
  for (auto it = all.crbegin(); it != all.crend(); ++it) {
    const QString line = withoutColourCodes(QString::fromUtf8(*it)).trimmed();
    if (line.startsWith(QLatin1String("ERROR:"))) {
      fallback = withoutInternals(line.mid(6).trimmed());
      break;
    }
    if (fallback.isEmpty() && !line.isEmpty() && !line.startsWith(QLatin1String("WARNING:")) &&
        !line.startsWith(QLatin1String("[debug]"))) {
      // The wrapper's own "ytdl: " prefix is removed, so "ytdl: cannot read x" gives "cannot read
      // x".
      fallback = line.startsWith(QLatin1String("ytdl: ")) ? line.mid(6) : line;
    }
  }
  if (fallback.size() > kMaxErrorLineLength) {
    // A longer line keeps 299 characters plus an ellipsis, so the result is still at most 300
    // characters.
    fallback = fallback.left(kMaxErrorLineLength - 1) + QChar(0x2026);
  }
  return fallback;
}

bool looksOutdated(const QByteArray& errorOutput) {
  static const char* const kSigns[] = {"Unable to extract", "nsig extraction failed",
                                       "HTTP Error 403", "Sign in to confirm",
                                       "Unable to download API page"};
  for (const char* sign : kSigns) {
    if (errorOutput.contains(sign)) return true;
  }
  return false;
}

QString processHtmlEntities(const QString& text) {
  const QStringList pieces = text.split(QStringLiteral("&#"));
  if (pieces.size() == 1) return text;
  QString result = pieces.first();
  for (qsizetype i = 1; i < pieces.size(); ++i) {
    const QString& piece = pieces[i];
    const qsizetype semicolon = piece.indexOf(QLatin1Char(';'));
    bool isNumber = false;
    // semicolon > 0 needs at least one character before ";", so "&#;" is kept as it stands.
    const uint code = semicolon > 0 ? piece.left(semicolon).toUInt(&isNumber, 10) : 0;
    // Digits only: toUInt would also take a sign or spaces.
    const bool digitsOnly =
        isNumber && std::all_of(piece.cbegin(), piece.cbegin() + semicolon, [](QChar c) {
          return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    if (digitsOnly && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
      const char32_t character = code;
      // "Tom &#38; Jerry" splits into "Tom " and "38; Jerry"; 38 becomes "&", giving "Tom &
      // Jerry". A hex form such as "&#x26;" fails the number test and is kept.
      result += QString::fromUcs4(&character, 1) + piece.mid(semicolon + 1);
    } else {
      result += QStringLiteral("&#") + piece;
    }
  }
  return result;
}

}  // namespace network
