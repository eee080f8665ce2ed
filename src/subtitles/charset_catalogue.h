#pragma once
// The catalogue of sixty text encodings and the text conversion
// behind it.
//
// An encoding is named by the desktop platform's 32-bit text-encoding
// identifier (the number stored in "TextSubCharsetFallback" and carried by the
// menu items); 0xFFFFFFFF means none. Each catalogue row maps that identifier
// to an IANA charset name and to the converter that does the work here: ICU
// for most, glibc's iconv for ISO-8859-16, a built-in table for three Mac code
// pages that neither has, and the nearest superset for the Mac code pages of
// which no table exists on a Debian machine (the `note` says so).
//
// Threads: everything here may be called from any thread.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <span>

namespace subtitles {

using EncodingId = std::uint32_t;
inline constexpr EncodingId kNoEncoding = 0xFFFFFFFFu;

struct CharsetEntry {
  const char* label;      // "Western Europe (Windows-1252)" (localised for display)
  EncodingId identifier;  // 1280
  const char* group;      // "Western Europe"
  const char* ianaName;   // "windows-1252"
  const char* converter;  // "icu:windows-1252", "iconv:ISO-8859-16", "table:x-mac-arabic"
  const char* note;       // nullptr, or how a substitute stands in for the real table
};

// The sixty rows in menu order. `isGroupStart` tells where a separator goes
// before the row (every group but the first).
std::span<const CharsetEntry> charsetCatalogue();
bool isGroupStart(std::size_t index);

// Encodings that detectors name but the catalogue lacks (US-ASCII, UTF-16 and
// UTF-32 with a byte-order mark, ISO-8859-10, the DOS Cyrillic pages, VISCII,
// HZ, UTF-7). They convert like catalogue rows but are not offered to the user.
std::span<const CharsetEntry> extraEncodings();

// The row of `identifier` in the catalogue or among the extras; nullptr when unknown.
const CharsetEntry* entryForEncoding(EncodingId identifier);

// IANA name (any letter case; the usual aliases such as "CP949", "SJIS",
// "x-mac-cyrillic", "GBK", "TIS-620" are understood) → identifier;
// kNoEncoding for an empty or unknown name.
EncodingId encodingForIanaName(QStringView name);

// identifier → its IANA name; empty for kNoEncoding or an unknown identifier.
QString ianaNameForEncoding(EncodingId identifier);

// The whole of `bytes` decoded strictly: none when a byte sequence is invalid
// or unassigned in the encoding, or the encoding is unknown. A leading
// byte-order mark of a Unicode encoding is dropped; windows-1258 text comes
// out composed (NFC).
std::optional<QString> decodeText(const QByteArray& bytes, EncodingId identifier);

// `text` encoded strictly: none when a character has no mapping. For tests and
// the corpus. Unicode encodings get no byte-order mark.
std::optional<QByteArray> encodeText(const QString& text, EncodingId identifier);

}  // namespace subtitles
