/*
 * Converts between encoding identifiers, menu rows, IANA names and text, using a fixed catalogue
 * in menu order plus a list of extra encodings. Each row names a converter prefixed "icu:",
 * "iconv:" or "table:". decodeText and encodeText find the identifier's row, then hand the work to
 * ICU, to the iconv helpers of platform/iconv_text.h, or to the built-in Mac high-half tables.
 * Decoding then drops a leading U+FEFF for the Unicode rows and composes the Windows-1258 row to
 * NFC. ICU converters are opened anew for each call with stop callbacks, so an unmappable sequence
 * makes the call return nullopt instead of substituting a character. Name lookup reads a hash of
 * upper-case names and aliases, built once on first use; the file holds no other shared state.
 */
#include "subtitles/charset_catalogue.h"

#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <QHash>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/iconv_text.h"

namespace subtitles {
namespace {

using MacHighHalf = std::array<std::pair<char16_t, char16_t>, 128>;
#include "subtitles/mac_tables.inc"

// The row notes for Celtic (Mac) and Vietnamese (Mac) are named constants; both rows use ICU's
// "macintosh" converter, and the note is carried in the row's last field.
constexpr const char* kCelticNote =
    "no Mac OS Celtic table exists on Debian (neither ICU nor iconv nor Perl has one): Mac OS "
    "Roman, on which it is built, stands in; it lacks the Welsh letters with circumflex";
constexpr const char* kVietnameseNote =
    "no Mac OS Vietnamese table exists on Debian: Mac OS Roman, on which it is built, stands "
    "in; it lacks the Vietnamese letters";

// The order of the encoding menu.
constexpr CharsetEntry kCatalogue[] = {
    {"Unicode (UTF-8)", 134217984, "Unicode", "UTF-8", "icu:UTF-8", nullptr},
    {"Unicode (UTF-16BE)", 268435712, "Unicode", "UTF-16BE", "icu:UTF-16BE", nullptr},
    {"Unicode (UTF-16LE)", 335544576, "Unicode", "UTF-16LE", "icu:UTF-16LE", nullptr},
    {"Unicode (UTF-32BE)", 402653440, "Unicode", "UTF-32BE", "icu:UTF-32BE", nullptr},
    {"Unicode (UTF-32LE)", 469762304, "Unicode", "UTF-32LE", "icu:UTF-32LE", nullptr},

    {"Arabic (ISO 8859-6)", 518, "Arabic", "ISO-8859-6", "icu:ISO-8859-6", nullptr},
    {"Arabic (Windows-1256)", 1286, "Arabic", "windows-1256", "icu:windows-1256", nullptr},
    {"Arabic (Mac)", 4, "Arabic", "x-mac-arabic", "table:x-mac-arabic",
     "built-in table (neither ICU nor iconv has Mac OS Arabic)"},

    {"Baltic (ISO 8859-4)", 516, "Baltic", "ISO-8859-4", "icu:ISO-8859-4", nullptr},
    {"Baltic (ISO 8859-13)", 525, "Baltic", "ISO-8859-13", "icu:ISO-8859-13", nullptr},
    {"Baltic (Windows-1257)", 1287, "Baltic", "windows-1257", "icu:windows-1257", nullptr},

    {"Celtic (ISO 8859-14)", 526, "Celtic", "ISO-8859-14", "icu:ISO-8859-14", nullptr},
    {"Celtic (Mac)", 39, "Celtic", "x-mac-celtic", "icu:macintosh", kCelticNote},

    {"Central Europe (ISO 8859-2)", 514, "Central Europe", "ISO-8859-2", "icu:ISO-8859-2", nullptr},
    {"Central Europe (ISO 8859-16)", 528, "Central Europe", "ISO-8859-16", "iconv:ISO-8859-16",
     "glibc's iconv (ICU has no ISO-8859-16)"},
    {"Central Europe (Windows-1250)", 1281, "Central Europe", "windows-1250", "icu:windows-1250",
     nullptr},
    {"Central Europe (Mac)", 29, "Central Europe", "x-mac-centraleurroman",
     "icu:x-mac-centraleurroman", nullptr},

    {"Chinese Simplified (GB18030)", 1586, "Chinese Simplified", "GB18030", "icu:GB18030", nullptr},
    {"Chinese Simplified (ISO 2022)", 2096, "Chinese Simplified", "ISO-2022-CN", "icu:ISO-2022-CN",
     nullptr},
    {"Chinese Simplified (EUC)", 2352, "Chinese Simplified", "GB2312", "icu:GB2312", nullptr},
    {"Chinese Simplified (Windows-936)", 1057, "Chinese Simplified", "GBK", "icu:windows-936",
     nullptr},
    {"Chinese Simplified (Mac)", 25, "Chinese Simplified", "x-mac-chinesesimp", "icu:GB18030",
     "GB18030 stands in, the superset of the EUC-CN (GB 2312) on which Mac OS Chinese Simplified "
     "is built"},

    {"Chinese Traditional (Big5)", 2563, "Chinese Traditional", "Big5", "iconv:BIG5",
     "glibc's iconv (ICU's Big5 lets some invalid pairs through)"},
    {"Chinese Traditional (Big5 HKSCS)", 2566, "Chinese Traditional", "Big5-HKSCS",
     "iconv:BIG5-HKSCS",
     "glibc's iconv (the 2008 edition; ICU's maps 36 characters into the private-use area and "
     "lacks the later additions)"},
    {"Chinese Traditional (EUC)", 2353, "Chinese Traditional", "EUC-TW", "icu:EUC-TW", nullptr},
    {"Chinese Traditional (Windows-950)", 1059, "Chinese Traditional", "windows-950",
     "icu:windows-950", nullptr},
    {"Chinese Traditional (Mac)", 2, "Chinese Traditional", "x-mac-chinesetrad", "icu:windows-950",
     "code page 950 stands in, the superset of the Big5 on which Mac OS Chinese Traditional is "
     "built"},

    {"Cyrillic (ISO 8859-5)", 517, "Cyrillic", "ISO-8859-5", "icu:ISO-8859-5", nullptr},
    {"Cyrillic (Windows-1251)", 1282, "Cyrillic", "windows-1251", "icu:windows-1251", nullptr},
    {"Cyrillic (Mac)", 7, "Cyrillic", "x-mac-cyrillic", "icu:x-mac-cyrillic", nullptr},
    {"Cyrillic (KOI8-R)", 2562, "Cyrillic", "KOI8-R", "icu:KOI8-R", nullptr},
    {"Cyrillic (KOI8-U)", 2568, "Cyrillic", "KOI8-U", "icu:KOI8-U", nullptr},

    {"Greek (ISO 8859-7)", 519, "Greek", "ISO-8859-7", "icu:ISO-8859-7", nullptr},
    {"Greek (Windows-1253)", 1283, "Greek", "windows-1253", "icu:windows-1253", nullptr},
    {"Greek (Mac)", 6, "Greek", "x-mac-greek", "icu:x-mac-greek", nullptr},

    {"Hebrew (ISO 8859-8)", 520, "Hebrew", "ISO-8859-8", "icu:ISO-8859-8", nullptr},
    {"Hebrew (Windows-1255)", 1285, "Hebrew", "windows-1255", "icu:windows-1255", nullptr},
    {"Hebrew (Mac)", 5, "Hebrew", "x-mac-hebrew", "table:x-mac-hebrew",
     "built-in table (neither ICU nor iconv has Mac OS Hebrew)"},

    {"Japanese (Shift-JIS)", 2561, "Japanese", "Shift_JIS", "icu:Shift_JIS", nullptr},
    {"Japanese (ISO 2022)", 2080, "Japanese", "ISO-2022-JP", "icu:ISO-2022-JP", nullptr},
    {"Japanese (EUC)", 2336, "Japanese", "EUC-JP", "icu:EUC-JP", nullptr},
    {"Japanese (Windows-932)", 1056, "Japanese", "Windows-31J", "icu:windows-31j", nullptr},
    {"Japanese (Mac)", 1, "Japanese", "x-mac-japanese", "icu:windows-31j",
     "code page 932 stands in, the nearest superset of the Shift_JIS on which Mac OS Japanese is "
     "built"},

    {"Korean (ISO 2022)", 2112, "Korean", "ISO-2022-KR", "icu:ISO-2022-KR", nullptr},
    {"Korean (EUC)", 2368, "Korean", "EUC-KR", "icu:EUC-KR", nullptr},
    // ICU's "CP949" is IBM's table; "windows-949" is Microsoft's.
    {"Korean (Windows-949)", 1058, "Korean", "windows-949", "icu:windows-949", nullptr},
    {"Korean (Mac)", 3, "Korean", "x-mac-korean", "icu:windows-949",
     "code page 949 stands in, the superset of the EUC-KR on which Mac OS Korean is built"},

    {"South Europe (ISO 8859-3)", 515, "South Europe", "ISO-8859-3", "icu:ISO-8859-3", nullptr},

    {"Thai (ISO 8859-11)", 523, "Thai", "ISO-8859-11", "icu:ISO-8859-11", nullptr},
    {"Thai (Windows-874/TIS-620)", 1053, "Thai", "windows-874", "icu:windows-874", nullptr},
    {"Thai (Mac)", 21, "Thai", "x-mac-thai", "table:x-mac-thai",
     "built-in table (neither ICU nor iconv has Mac OS Thai)"},

    {"Turkish (ISO 8859-9)", 521, "Turkish", "ISO-8859-9", "icu:ISO-8859-9", nullptr},
    {"Turkish (Windows-1254)", 1284, "Turkish", "windows-1254", "icu:windows-1254", nullptr},
    {"Turkish (Mac)", 35, "Turkish", "x-mac-turkish", "icu:x-mac-turkish", nullptr},

    {"Vietnamese (Windows-1258)", 1288, "Vietnamese", "windows-1258", "iconv:WINDOWS-1258",
     "glibc's iconv, composed to NFC afterwards (ICU would leave the accents apart)"},
    {"Vietnamese (Mac)", 30, "Vietnamese", "x-mac-vietnamese", "icu:macintosh", kVietnameseNote},

    {"Western Europe (ISO 8859-1)", 513, "Western Europe", "ISO-8859-1", "icu:ISO-8859-1", nullptr},
    {"Western Europe (ISO 8859-15)", 527, "Western Europe", "ISO-8859-15", "icu:ISO-8859-15",
     nullptr},
    {"Western Europe (Windows-1252)", 1280, "Western Europe", "windows-1252", "icu:windows-1252",
     nullptr},
    {"Western Europe (Mac)", 0, "Western Europe", "macintosh", "icu:macintosh", nullptr},
};
// isGroupStart derives menu separators from adjacent group names, so the rows of one group must
// stay together. Adding or removing a row means updating this count.
static_assert(std::size(kCatalogue) == 60);

// These encodings are not in the menu, but entryForEncoding, encodingForIanaName, decodeText and
// encodeText still know them. entryForEncoding searches kCatalogue first, so if an identifier were
// in both lists, the catalogue row would win.
constexpr CharsetEntry kExtras[] = {
    {"ASCII", 0x0600, "Western Europe", "US-ASCII", "icu:US-ASCII", nullptr},
    {"Unicode (UTF-16)", 0x0100, "Unicode", "UTF-16", "icu:UTF-16", nullptr},
    {"Unicode (UTF-32)", 0x0c000100, "Unicode", "UTF-32", "icu:UTF-32", nullptr},
    {"Unicode (UTF-7)", 0x04000100, "Unicode", "UTF-7", "icu:UTF-7", nullptr},
    {"Nordic (ISO 8859-10)", 0x020A, "Baltic", "ISO-8859-10", "icu:ISO-8859-10", nullptr},
    {"Cyrillic (DOS 866)", 0x041B, "Cyrillic", "IBM866", "icu:ibm-866", nullptr},
    {"Cyrillic (DOS 855)", 0x0413, "Cyrillic", "IBM855", "icu:ibm-855", nullptr},
    {"Central Europe (DOS 852)", 0x0412, "Central Europe", "IBM852", "icu:ibm-852", nullptr},
    {"Vietnamese (VISCII)", 0x0A07, "Vietnamese", "VISCII", "iconv:VISCII", nullptr},
    {"Chinese Simplified (HZ)", 0x0A05, "Chinese Simplified", "HZ-GB-2312", "icu:HZ", nullptr},
};

// Alias (upper case) → identifier, besides each row's own IANA name.
const QHash<QString, EncodingId>& nameTable() {
  // As a function-local static, the table is initialised exactly once, even with concurrent first
  // calls; every later call only reads it.
  static const QHash<QString, EncodingId> table = [] {
    QHash<QString, EncodingId> t;
    // Keys are stored upper-cased and encodingForIanaName upper-cases its input, which makes
    // lookup case-insensitive.
    for (const CharsetEntry& e : kCatalogue)
      t.insert(QString::fromLatin1(e.ianaName).toUpper(), e.identifier);
    for (const CharsetEntry& e : kExtras)
      t.insert(QString::fromLatin1(e.ianaName).toUpper(), e.identifier);
    // These keys are inserted without toUpper, so each must already be written in upper case.
    // Inserted after the rows, they replace any equal key. Clashes such as "UTF-16BE" or "BIG5"
    // map to the same identifier as their row, so nothing changes.
    const std::pair<const char*, EncodingId> aliases[] = {
        {"UTF8", 134217984},
        {"UTF-16BE", 268435712},
        {"UTF-16LE", 335544576},
        {"UTF-32BE", 402653440},
        {"UTF-32LE", 469762304},
        {"UCS-2BE", 268435712},
        {"UCS-2LE", 335544576},
        {"UCS-4BE", 402653440},
        {"UCS-4LE", 469762304},
        {"ASCII", 0x0600},
        {"ANSI_X3.4-1968", 0x0600},
        {"US", 0x0600},
        {"ISO_8859-6", 518},
        {"ARABIC", 518},
        {"CP1256", 1286},
        {"WINDOWS1256", 1286},
        {"MAC-ARABIC", 4},
        {"MACARABIC", 4},
        {"ISO_8859-4", 516},
        {"LATIN4", 516},
        {"ISO_8859-13", 525},
        {"CP1257", 1287},
        {"ISO_8859-14", 526},
        {"LATIN8", 526},
        {"MAC-CELTIC", 39},
        {"MACCELTIC", 39},
        {"ISO_8859-2", 514},
        {"LATIN2", 514},
        {"ISO_8859-16", 528},
        {"LATIN10", 528},
        {"CP1250", 1281},
        {"MAC-CENTRALEUROPE", 29},
        {"MACCENTRALEUROPE", 29},
        {"X-MAC-CE", 29},
        {"MACCE", 29},
        {"GB-18030", 1586},
        {"EUC-CN", 2352},
        {"EUCCN", 2352},
        {"X-EUC-CN", 2352},
        {"CSGB2312", 2352},
        {"CP936", 1057},
        {"WINDOWS-936", 1057},
        {"MS936", 1057},
        {"X-MAC-SIMP-CHINESE", 25},
        {"MACCHINESESIMP", 25},
        {"BIG-5", 2563},
        {"BIG5", 2563},
        {"CSBIG5", 2563},
        {"BIG5HKSCS", 2566},
        {"BIG5-HKSCS:1999", 2566},
        {"X-EUC-TW", 2353},
        {"CP950", 1059},
        {"MS950", 1059},
        {"X-MAC-TRAD-CHINESE", 2},
        {"MACCHINESETRAD", 2},
        {"ISO_8859-5", 517},
        {"CYRILLIC", 517},
        {"CP1251", 1282},
        {"MAC-CYRILLIC", 7},
        {"MACCYRILLIC", 7},
        {"X-MAC-UKRAINIAN", 7},
        {"KOI8R", 2562},
        {"CSKOI8R", 2562},
        {"KOI8U", 2568},
        {"IBM-866", 0x041B},
        {"CP866", 0x041B},
        {"IBM-855", 0x0413},
        {"CP855", 0x0413},
        {"IBM-852", 0x0412},
        {"CP852", 0x0412},
        {"ISO_8859-7", 519},
        {"GREEK", 519},
        {"CP1253", 1283},
        {"MAC-GREEK", 6},
        {"MACGREEK", 6},
        {"ISO_8859-8", 520},
        {"ISO-8859-8-I", 520},
        {"ISO-8859-8-E", 520},
        {"HEBREW", 520},
        {"CP1255", 1285},
        {"MAC-HEBREW", 5},
        {"MACHEBREW", 5},
        {"SHIFT-JIS", 2561},
        {"SJIS", 2561},
        {"MS_KANJI", 2561},
        {"CSSHIFTJIS", 2561},
        {"ISO2022JP", 2080},
        {"EUCJP", 2336},
        {"CP932", 1056},
        {"WINDOWS-932", 1056},
        {"MS932", 1056},
        {"X-MAC-JAPANESE", 1},
        {"MACJAPANESE", 1},
        {"ISO2022KR", 2112},
        {"EUCKR", 2368},
        {"CP949", 1058},
        {"UHC", 1058},
        {"KS_C_5601-1987", 1058},
        {"MS949", 1058},
        {"X-WINDOWS-949", 1058},
        {"MACKOREAN", 3},
        {"ISO_8859-3", 515},
        {"LATIN3", 515},
        {"ISO_8859-11", 523},
        {"TIS-620", 1053},
        {"TIS620", 1053},
        {"CP874", 1053},
        {"WINDOWS-874", 1053},
        {"MS874", 1053},
        {"MAC-THAI", 21},
        {"MACTHAI", 21},
        {"ISO_8859-9", 521},
        {"LATIN5", 521},
        {"CP1254", 1284},
        {"MAC-TURKISH", 35},
        {"MACTURKISH", 35},
        {"CP1258", 1288},
        {"MAC-VIETNAMESE", 30},
        {"MACVIETNAMESE", 30},
        {"ISO_8859-1", 513},
        {"LATIN1", 513},
        {"ISO8859-1", 513},
        {"L1", 513},
        {"ISO_8859-15", 527},
        {"LATIN-9", 527},
        {"LATIN9", 527},
        {"CP1252", 1280},
        {"MAC", 0},
        {"MACROMAN", 0},
        {"X-MAC-ROMAN", 0},
        {"CSMACINTOSH", 0},
        {"ISO_8859-10", 0x020A},
        {"LATIN6", 0x020A},
        {"HZ", 0x0A05},
        {"HZ-GB2312", 0x0A05},
        {"UTF7", 0x04000100},
        {"UCS-2", 0x0100},
        {"UTF16", 0x0100},
        {"UTF32", 0x0c000100},
    };
    for (const auto& [name, id] : aliases) t.insert(QString::fromLatin1(name), id);
    // "WINDOWS-125x" and "ISO-8859-x" are rows already; "WINDOWS125x" spellings too.
    for (int cp = 1250; cp <= 1258; ++cp) {
      // Adds the spelling without the hyphen for each Windows code page that has a row;
      // "WINDOWS-1256" gives 1286, so "WINDOWS1256" gets 1286 as well. The kNoEncoding check skips
      // any number in the range without a row.
      const EncodingId id = t.value(QStringLiteral("WINDOWS-%1").arg(cp), kNoEncoding);
      if (id != kNoEncoding) t.insert(QStringLiteral("WINDOWS%1").arg(cp), id);
    }
    return t;
  }();
  return table;
}

// Matches the identifiers of the Unicode rows in both lists: the five catalogue rows plus UTF-16,
// UTF-32 and UTF-7 from the extras. decodeText uses it to decide whether a leading U+FEFF is
// dropped.
bool isUnicodeFamily(EncodingId id) {
  switch (id) {
    case 134217984:
    case 268435712:
    case 335544576:
    case 402653440:
    case 469762304:
    case 0x0100:
    case 0x0c000100:
    case 0x04000100:
      return true;
    default:
      return false;
  }
}

// Only the three "table:" converter names have tables from mac_tables.inc. Any other name gives
// nullptr, which decodeText and encodeText treat as failure.
const MacHighHalf* macTable(std::string_view name) {
  if (name == "x-mac-arabic") return &kMacArabic;
  if (name == "x-mac-hebrew") return &kMacHebrew;
  if (name == "x-mac-thai") return &kMacThai;
  return nullptr;
}

// --- ICU ---------------------------------------------------------------------

struct IcuConverter {
  // If opening fails, cnv is left null, and icuDecode and icuEncode return nullopt when they see
  // that.
  explicit IcuConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    cnv = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
      cnv = nullptr;
      return;
    }
    status = U_ZERO_ERROR;
    // With stop callbacks, ICU reports an error at the first invalid or unmappable sequence
    // instead of writing a substitute. So a single bad byte or character fails the whole
    // conversion in either direction.
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  }
  ~IcuConverter() {
    if (cnv) ucnv_close(cnv);
  }
  // Copies are forbidden because the destructor closes cnv, and two copies would close the same
  // converter.
  IcuConverter(const IcuConverter&) = delete;
  IcuConverter& operator=(const IcuConverter&) = delete;
  UConverter* cnv = nullptr;
};

std::optional<QString> icuDecode(const QByteArray& bytes, const char* name) {
  IcuConverter c(name);
  if (!c.cnv) return std::nullopt;
  QString out;
  // The first buffer holds bytes.size()+16 UTF-16 units, which is enough whenever the encoding
  // gives at most one unit per byte; 10 bytes of UTF-8 fit in 26 units. On
  // U_BUFFER_OVERFLOW_ERROR, n holds the length needed. The converter is reset to drop the state
  // left by the failed pass, and the conversion runs again into n+1 units.
  out.resize(bytes.size() + 16);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c.cnv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                            bytes.constData(), int32_t(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(n + 1);
    status = U_ZERO_ERROR;
    ucnv_reset(c.cnv);
    n = ucnv_toUChars(c.cnv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
  }
  // Any other failure, including a sequence stopped by the callback, returns nullopt. On success
  // the string is cut to the n units written.
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(n);
  return out;
}

std::optional<QByteArray> icuEncode(const QString& text, const char* name) {
  IcuConverter c(name);
  if (!c.cnv) return std::nullopt;
  QByteArray out;
  // Four bytes per UTF-16 unit plus 32 is enough for most encodings in one pass; 5 characters get
  // 52 bytes. Overflow is retried the same way as in icuDecode.
  out.resize(text.size() * 4 + 32);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(c.cnv, out.data(), int32_t(out.size()),
                              reinterpret_cast<const UChar*>(text.constData()),
                              int32_t(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(n + 1);
    status = U_ZERO_ERROR;
    ucnv_reset(c.cnv);
    n = ucnv_fromUChars(c.cnv, out.data(), int32_t(out.size()),
                        reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()),
                        &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(n);
  return out;
}

// --- iconv -------------------------------------------------------------------

using platform::iconvConvert;
using platform::iconvDecode;

std::optional<QByteArray> iconvEncode(const QString& text, const char* name) {
  // The QString's UTF-16 units are passed as raw bytes labelled "UTF-16LE", two bytes per unit, so
  // 3 characters give 6 bytes.
  const QByteArray utf16(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
  return iconvConvert(utf16, name, "UTF-16LE");
}

// --- built-in Mac tables -----------------------------------------------------

std::optional<QString> tableDecode(const QByteArray& bytes, const MacHighHalf& table) {
  // Bytes below 0x80 become the same code point. Each higher byte indexes table[b - 0x80], so 0xC1
  // reads entry 0x41.
  QString out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.append(QChar(b));
      continue;
    }
    const auto [first, second] = table[b - 0x80];
    // A first unit of 0xFFFF marks a byte with no mapping and fails the whole decode. A non-zero
    // second unit adds a second character, so one byte can give two.
    if (first == 0xFFFF) return std::nullopt;
    out.append(QChar(first));
    if (second) out.append(QChar(second));
  }
  return out;
}

// This reverses tableDecode with a linear search of the 128 entries for each non-ASCII character.
// The byte written is 0x80 plus the index of the entry found. Any character without an entry fails
// the whole encode.
std::optional<QByteArray> tableEncode(const QString& text, const MacHighHalf& table) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      out.append(char(c));
      continue;
    }
    int found = -1;
    // A two-character entry first, so that the pair is not split.
    for (int k = 0; k < 128 && found < 0; ++k) {
      // A pair entry matches only when the next character equals its second unit. ++i then
      // consumes that character, so the pair becomes one byte.
      if (table[k].second && table[k].first == c && i + 1 < text.size() &&
          table[k].second == text[i + 1].unicode()) {
        found = k;
        ++i;
      }
    }
    for (int k = 0; k < 128 && found < 0; ++k) {
      if (!table[k].second && table[k].first == c) found = k;
    }
    if (found < 0) return std::nullopt;
    out.append(char(0x80 + found));
  }
  return out;
}

// Composes to NFC with ICU. If ICU fails, the input comes back unchanged, so decodeText never
// fails because of this step. The buffer starts at size+16 units and is regrown to n on overflow.
QString composed(const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return text;
  QString out;
  out.resize(text.size() + 16);
  int32_t n =
      unorm2_normalize(nfc, reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()),
                       reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.resize(n);
    n = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(text.constData()),
                         int32_t(text.size()), reinterpret_cast<UChar*>(out.data()),
                         int32_t(out.size()), &status);
  }
  if (U_FAILURE(status)) return text;
  out.resize(n);
  return out;
}

}  // namespace

// The span views a static array, so it stays valid for the life of the program.
std::span<const CharsetEntry> charsetCatalogue() { return kCatalogue; }

// Tells whether the row at index starts a new group, meaning its group name differs from the
// previous row's. Index 5, "Arabic (ISO 8859-6)", follows a Unicode row, so it gives true; index 6
// gives false. Index 0 and indices past the end give false.
bool isGroupStart(std::size_t index) {
  return index > 0 && index < std::size(kCatalogue) &&
         std::strcmp(kCatalogue[index].group, kCatalogue[index - 1].group) != 0;
}

std::span<const CharsetEntry> extraEncodings() { return kExtras; }

// Searches linearly, first the catalogue and then the extras. The result points into a static
// array, or is nullptr for an unknown identifier.
const CharsetEntry* entryForEncoding(EncodingId identifier) {
  for (const CharsetEntry& e : kCatalogue) {
    if (e.identifier == identifier) return &e;
  }
  for (const CharsetEntry& e : kExtras) {
    if (e.identifier == identifier) return &e;
  }
  return nullptr;
}

// Whitespace is trimmed and the name upper-cased, so " utf-8 " finds the "UTF-8" key. An empty
// name after trimming, or an unknown name, gives kNoEncoding.
EncodingId encodingForIanaName(QStringView name) {
  const QString key = name.trimmed().toString().toUpper();
  if (key.isEmpty()) return kNoEncoding;
  return nameTable().value(key, kNoEncoding);
}

// Returns the row's own name, never an alias: an identifier found through "CP1252" comes back as
// "windows-1252". An unknown identifier gives an empty QString.
QString ianaNameForEncoding(EncodingId identifier) {
  const CharsetEntry* e = entryForEncoding(identifier);
  return e ? QString::fromLatin1(e->ianaName) : QString();
}

// The prefix decides the converter. "icu:" is four characters and "iconv:" and "table:" are six,
// so e->converter + 4 or + 6 is the bare name, and substr(6) gives, for example, "x-mac-thai". A
// prefix with no handler leaves text empty, and the call returns nullopt.
std::optional<QString> decodeText(const QByteArray& bytes, EncodingId identifier) {
  const CharsetEntry* e = entryForEncoding(identifier);
  if (!e) return std::nullopt;
  const std::string_view conv(e->converter);
  std::optional<QString> text;
  if (conv.starts_with("icu:")) {
    text = icuDecode(bytes, e->converter + 4);
  } else if (conv.starts_with("iconv:")) {
    text = iconvDecode(bytes, e->converter + 6);
  } else if (const MacHighHalf* table = macTable(conv.substr(6))) {
    text = tableDecode(bytes, *table);
  }
  if (!text) return std::nullopt;
  // Only one leading U+FEFF is removed, and only for the Unicode rows. A decoded U+FEFF in any
  // other encoding is kept as text.
  if (isUnicodeFamily(identifier) && text->startsWith(QChar(0xFEFF))) text->remove(0, 1);
  // 1288 is the Windows-1258 row. Its iconv output is composed to NFC so that separate accents
  // join their base letters, as the row's note says.
  if (identifier == 1288) *text = composed(*text);
  return text;
}

// Uses the same prefix dispatch as decodeText but has no matching extra steps: no U+FEFF is added
// and Vietnamese text is not decomposed. Unknown identifiers and unknown prefixes give nullopt.
std::optional<QByteArray> encodeText(const QString& text, EncodingId identifier) {
  const CharsetEntry* e = entryForEncoding(identifier);
  if (!e) return std::nullopt;
  const std::string_view conv(e->converter);
  if (conv.starts_with("icu:")) return icuEncode(text, e->converter + 4);
  if (conv.starts_with("iconv:")) return iconvEncode(text, e->converter + 6);
  if (const MacHighHalf* table = macTable(conv.substr(6))) return tableEncode(text, *table);
  return std::nullopt;
}

}  // namespace subtitles
