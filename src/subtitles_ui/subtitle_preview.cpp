#include "subtitles_ui/subtitle_preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_names.h"

namespace subtitles_ui {
namespace {

using subtitles::EncodingId;

// The size of one code unit: lines are split only at whole units.
int unitSize(EncodingId encoding) {
  switch (encoding) {
    case 268435712:  // UTF-16BE
    case 335544576:  // UTF-16LE
      return 2;
    case 402653440:  // UTF-32BE
    case 469762304:  // UTF-32LE
      return 4;
    default:
      return 1;
  }
}

QByteArray encodedOr(const QString& text, EncodingId encoding, const char* otherwise) {
  const std::optional<QByteArray> bytes = subtitles::encodeText(text, encoding);
  return bytes && !bytes->isEmpty() ? *bytes : QByteArray(otherwise);
}

// `bytes` decoded; where they do not decode, the longest run of up to four
// units that does is taken from each position, else one unit becomes
// U+FFFD. Stops once `maxChars` characters are out.
QString decodeLossy(const QByteArray& bytes, EncodingId encoding, int unit, int maxChars) {
  if (std::optional<QString> whole = subtitles::decodeText(bytes, encoding)) return *whole;
  QString out;
  qsizetype i = 0;
  while (i < bytes.size() && out.size() < maxChars) {
    bool decoded = false;
    for (qsizetype length = unit; length <= 4 * unit && i + length <= bytes.size();
         length += unit) {
      if (std::optional<QString> part = subtitles::decodeText(bytes.mid(i, length), encoding)) {
        out += *part;
        i += length;
        decoded = true;
        break;
      }
    }
    if (!decoded) {
      out += QChar(QChar::ReplacementCharacter);
      i += unit;
    }
  }
  return out;
}

// The line as shown: tabs as spaces, other control characters gone, trimmed,
// cut at the display length.
QString displayed(const QString& line) {
  QString out;
  out.reserve(std::min<qsizetype>(line.size(), kPreviewMaxLineLength + 1));
  for (QChar c : line) {
    if (c == QLatin1Char('\t')) {
      out += QLatin1Char(' ');
    } else if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
      out += c;
    }
    if (out.size() > kPreviewMaxLineLength) break;
  }
  out = out.trimmed();
  if (out.size() > kPreviewMaxLineLength) {
    out.truncate(kPreviewMaxLineLength);
    out += QChar(0x2026);
  }
  return out;
}

bool isCueNumberOrTiming(const QString& line) {
  if (line.contains(QLatin1String("-->"))) return true;
  for (QChar c : line) {
    if (!c.isDigit()) return false;
  }
  return true;
}

}  // namespace

QByteArray readHead(const QString& path, qsizetype limit) {
  const QByteArray native = platform::encodeFileName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  QByteArray head;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    head.resize(std::min<qsizetype>(limit, std::max<qsizetype>(st.st_size, 0)));
    qsizetype filled = 0;
    while (filled < head.size()) {
      const ssize_t n = ::read(fd, head.data() + filled, size_t(head.size() - filled));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      filled += n;
    }
    head.truncate(filled);
  }
  ::close(fd);
  return head;
}

QStringList previewLines(const QByteArray& head, EncodingId encoding, int maxLines) {
  QStringList lines;
  if (maxLines <= 0 || !subtitles::entryForEncoding(encoding)) return lines;
  const int unit = unitSize(encoding);
  const QByteArray newline = encodedOr(QStringLiteral("\n"), encoding, "\n");
  const QByteArray carriageReturn = encodedOr(QStringLiteral("\r"), encoding, "\r");
  // The decoder reads a few characters per byte at most: enough input for a
  // full display line, plus room for what the display leaves out.
  const int maxChars = kPreviewMaxLineLength * 4;

  qsizetype start = 0;
  while (start < head.size() && lines.size() < maxLines) {
    qsizetype end = start;
    if (unit == 1) {
      end = head.indexOf(newline, start);
      if (end < 0) end = head.size();
    } else {
      while (end + unit <= head.size() &&
             std::memcmp(head.constData() + end, newline.constData(), size_t(unit)) != 0) {
        end += unit;
      }
      if (end + unit > head.size()) end = head.size();
    }
    QByteArray line = head.mid(start, end - start);
    start = end + newline.size();
    if (line.endsWith(carriageReturn)) line.chop(carriageReturn.size());
    const QString text = displayed(decodeLossy(line, encoding, unit, maxChars));
    if (text.isEmpty() || isCueNumberOrTiming(text)) continue;
    lines << text;
  }
  return lines;
}

}  // namespace subtitles_ui
