/*
 * Maps file-name bytes to QString and back. decodeFileName copies runs of valid UTF-8 and turns
 * each byte outside them into U+DC00 plus that byte; encodeFileName turns those characters back
 * into bytes. fileUrl and localPathOf carry the same escapes through percent-encoding. The escape
 * test in encodeFileName and fileUrl must match what decodeFileName produces.
 */
#include "platform/file_names.h"

#include <QDir>
#include <QMimeData>

namespace platform {
namespace {

// Only bytes 0x80..0xFF are ever escaped, because ASCII is always valid UTF-8, so escapes lie in
// U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at `at`, or 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are invalid).
int utf8SequenceAt(const QByteArray& bytes, qsizetype at) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  int length = 0;
  char32_t value = 0;
  // 0xC0 and 0xC1 can only start overlong two-byte forms, and leads above 0xF4 exceed U+10FFFF, so
  // they fall to the else branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the bytes is invalid; its lead and each continuation byte are
  // then escaped one by one.
  if (at + length > bytes.size()) return 0;
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // Example: E0 80 80 builds the value 0, below 0x800, so it is rejected as overlong.
  if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

QString decodeFileName(const QByteArray& bytes) {
  QString name;
  name.reserve(bytes.size());
  qsizetype at = 0;
  while (at < bytes.size()) {
    // Copy the longest valid run in one go.
    qsizetype end = at;
    while (end < bytes.size()) {
      const int length = utf8SequenceAt(bytes, end);
      if (length == 0) break;
      end += length;
    }
    if (end > at) name += QString::fromUtf8(bytes.constData() + at, end - at);
    // The run stopped at an invalid byte: only that byte is escaped and the scan resumes after it,
    // so "a\xffb" becomes "a", U+DCFF, "b".
    if (end < bytes.size()) {
      name += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[end])));
      ++end;
    }
    at = end;
  }
  return name;
}

QByteArray encodeFileName(const QString& name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    if (c < kEscapeBase + 0x80 || c > kEscapeBase + 0xFF) continue;
    // A lone low surrogate made by decodeFileName (a high one would precede it).
    if (i > 0 && name[i - 1].isHighSurrogate()) continue;
    // Flushes the text since the last escape as UTF-8 before appending the raw byte.
    bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
    bytes += static_cast<char>(c - kEscapeBase);
    runStart = i + 1;
  }
  bytes += QStringView(name).mid(runStart).toUtf8();
  return bytes;
}

QStringList decodeArguments(int argc, char** argv) {
  QStringList args;
  // Starts at 1 to skip the program name.
  for (int i = 1; i < argc; ++i) args << decodeFileName(QByteArray(argv[i]));
  return args;
}

QUrl fileUrl(const QString& absolutePath) {
  // QUrl takes "%XX" as it is in tolerant mode: escape the name's own "%"
  // and give the raw bytes as percent-escapes.
  QString path;
  path.reserve(absolutePath.size());
  for (qsizetype i = 0; i < absolutePath.size(); ++i) {
    const QChar c = absolutePath[i];
    const char16_t u = c.unicode();
    // The same test as in encodeFileName, so a surrogate pair's low half is never turned into
    // "%XX".
    const bool escaped = u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF &&
                         !(i > 0 && absolutePath[i - 1].isHighSurrogate());
    if (c == u'%') {
      path += QLatin1String("%25");
    } else if (escaped) {
      path += QLatin1Char('%') +
              QString::number(u - kEscapeBase, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    } else {
      path += c;
    }
  }
  QUrl url;
  url.setScheme(QStringLiteral("file"));
  url.setPath(path, QUrl::TolerantMode);
  return url;
}

QString localPathOf(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // FullyEncoded keeps the raw-byte escapes as "%XX" and is ASCII, so undoing the percent-encoding
  // yields the original bytes for decodeFileName.
  const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  return decodeFileName(QByteArray::fromPercentEncoding(encoded));
}

QStringList localPathsOf(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) paths << localPathOf(url);
  }
  return paths;
}

QString absolutePath(const QString& path) {
  // An empty path stays empty instead of becoming the current folder.
  if (path.isEmpty()) return path;
  const QString joined =
      QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
  return QDir::cleanPath(joined);
}

QString expandTilde(const QString& path) {
  if (path == QLatin1String("~")) return QDir::homePath();
  // Only the user's own home is expanded; "~name" is returned unchanged.
  if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
  return path;
}

}  // namespace platform
