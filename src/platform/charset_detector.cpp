#include "platform/charset_detector.h"

#include <uchardet/uchardet.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>

#include <QFile>
#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/iconv_text.h"

namespace platform {
namespace {

// --- decoding by name --------------------------------------------------------

// Opened ICU converters, one set per thread (opening one costs more than
// decoding a short subtitle file).
class ConverterCache {
 public:
  ~ConverterCache() {
    for (auto& [name, cnv] : converters_) {
      if (cnv) ucnv_close(cnv);
    }
  }
  // None when ICU does not know the name.
  UConverter* get(const char* name) {
    auto [it, inserted] = converters_.try_emplace(name, nullptr);
    if (inserted) {
      UErrorCode status = U_ZERO_ERROR;
      UConverter* cnv = ucnv_open(name, &status);
      if (U_SUCCESS(status)) {
        ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        it->second = cnv;
      } else if (cnv) {
        ucnv_close(cnv);
      }
    }
    if (it->second) ucnv_resetToUnicode(it->second);
    return it->second;
  }

 private:
  std::unordered_map<std::string, UConverter*> converters_;
};

std::optional<QString> icuDecode(const QByteArray& bytes, const char* name, bool* known) {
  thread_local ConverterCache cache;
  UConverter* cnv = cache.get(name);
  *known = cnv != nullptr;
  if (!cnv) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  QString out;
  out.resize(bytes.size() + 16);
  const int32_t n = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                  bytes.constData(), int32_t(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(n);
  return out;
}

// NFC through ICU (QString::normalized is slow on long texts).
QString composed(const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return text;
  QString out;
  out.resize(text.size() + 16);
  const int32_t n =
      unorm2_normalize(nfc, reinterpret_cast<const UChar*>(text.constData()), int32_t(text.size()),
                       reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &status);
  if (U_FAILURE(status)) return text;  // NFC never grows a text by more than that
  out.resize(n);
  return out;
}

// Encodings that glibc's iconv decodes better than ICU: ICU has no
// ISO-8859-16 nor VISCII, lets invalid Big5 pairs through, maps 36 HKSCS
// characters into the private-use area and lacks the later HKSCS additions,
// and leaves the windows-1258 accents apart. The same choice as the subtitle
// catalogue's.
bool decodedByIconv(const QString& iana) {
  return iana == QLatin1String("ISO-8859-16") || iana == QLatin1String("VISCII") ||
         iana == QLatin1String("Big5") || iana == QLatin1String("Big5-HKSCS") ||
         iana == QLatin1String("windows-1258");
}

std::optional<QString> decodeAs(const QByteArray& bytes, const QString& iana) {
  const QByteArray latin = iana.toLatin1();
  std::optional<QString> text;
  if (decodedByIconv(iana)) {
    text = platform::iconvDecode(bytes, latin.constData());
  } else {
    bool known = false;
    text = icuDecode(bytes, latin.constData(), &known);
    if (!known) text = platform::iconvDecode(bytes, latin.constData());
  }
  if (text && iana == QLatin1String("windows-1258")) *text = composed(*text);
  return text;
}

// --- names -------------------------------------------------------------------

// A detector's name (uchardet's upper-case names, ICU's names) → the name this
// detector answers with.
QString canonicalName(const QString& raw) {
  static const QHash<QString, QString> names = {
      {"ASCII", "UTF-8"},
      {"UTF-8", "UTF-8"},
      {"BIG5", "Big5"},
      {"SHIFT_JIS", "Shift_JIS"},
      {"MAC-CENTRALEUROPE", "x-mac-centraleurroman"},
      {"MAC-CYRILLIC", "x-mac-cyrillic"},
      {"X-MAC-CYRILLIC", "x-mac-cyrillic"},
      {"UHC", "windows-949"},
      {"CP949", "windows-949"},
      {"HZ-GB-2312", "HZ-GB-2312"},
      {"GB2312", "GB18030"},
      {"GBK", "GB18030"},
      {"GB18030", "GB18030"},
      {"ISO-8859-8-I", "ISO-8859-8"},
      {"IBM866", "IBM866"},
      {"IBM855", "IBM855"},
      {"IBM852", "IBM852"},
      {"TIS-620", "TIS-620"},
      {"VISCII", "VISCII"},
      {"EUC-TW", "EUC-TW"},
      {"EUC-JP", "EUC-JP"},
      {"EUC-KR", "EUC-KR"},
      {"KOI8-R", "KOI8-R"},
      {"KOI8-U", "KOI8-U"},
  };
  const QString upper = raw.toUpper();
  if (auto it = names.find(upper); it != names.end()) return it.value();
  if (upper.startsWith(QLatin1String("WINDOWS-"))) return upper.toLower();
  return upper;
}

bool hasC1Bytes(const QByteArray& bytes) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b <= 0x9F) return true;
  }
  return false;
}

// The reading rules: the name that decodes the file right.
QString readingRule(const QString& name, const QByteArray& bytes, bool c1) {
  if (name == QLatin1String("EUC-KR")) return QStringLiteral("windows-949");
  if (name == QLatin1String("Shift_JIS")) return QStringLiteral("CP932");
  if (name == QLatin1String("Big5")) {
    if (decodeAs(bytes, name)) return name;
    if (decodeAs(bytes, QStringLiteral("Big5-HKSCS"))) return QStringLiteral("Big5-HKSCS");
    return QStringLiteral("windows-950");
  }
  if (name == QLatin1String("KOI8-R")) {
    // Box-drawing bytes of KOI8-R are the Ukrainian and Belarusian letters of KOI8-U.
    for (char ch : bytes) {
      switch (static_cast<unsigned char>(ch)) {
        case 0xA4:
        case 0xA6:
        case 0xA7:
        case 0xAD:
        case 0xB4:
        case 0xB6:
        case 0xB7:
        case 0xBD:
          return QStringLiteral("KOI8-U");
        default:
          break;
      }
    }
  }
  if (c1) {
    static const QHash<QString, QString> windows = {
        {"ISO-8859-1", "windows-1252"},  {"ISO-8859-15", "windows-1252"},
        {"ISO-8859-2", "windows-1250"},  {"ISO-8859-4", "windows-1257"},
        {"ISO-8859-13", "windows-1257"}, {"ISO-8859-5", "windows-1251"},
        {"ISO-8859-6", "windows-1256"},  {"ISO-8859-7", "windows-1253"},
        {"ISO-8859-8", "windows-1255"},  {"ISO-8859-9", "windows-1254"},
        {"TIS-620", "windows-874"},      {"ISO-8859-11", "windows-874"},
    };
    if (auto it = windows.find(name); it != windows.end()) return it.value();
  }
  return name;
}

// --- plausibility ------------------------------------------------------------

bool isLatinLetterScript(UScriptCode script) { return script == USCRIPT_LATIN; }

// The letters beyond a-z (or beyond the basic alphabet) that the languages of
// each script write, in small letters. A reading whose letters fit no
// language's alphabet is a wrong reading: Lithuanian read as ISO-8859-4 gives
// "ā ë á" beside "č š", which no language writes together.
struct Alphabet {
  const char* language;
  UScriptCode script;
  const char16_t* letters;
};
constexpr Alphabet kAlphabets[] = {
    {"de", USCRIPT_LATIN, u"äöüß"},
    {"fr", USCRIPT_LATIN, u"àâæçéèêëîïôœùûüÿ"},
    {"es", USCRIPT_LATIN, u"áéíñóúü"},
    {"pt", USCRIPT_LATIN, u"áâãàçéêíóôõúü"},
    {"it", USCRIPT_LATIN, u"àèéìíîòóùú"},
    {"ca", USCRIPT_LATIN, u"àçèéíïòóúü·"},
    {"gl", USCRIPT_LATIN, u"áéíñóúü"},
    {"eu", USCRIPT_LATIN, u"ñü"},
    {"oc", USCRIPT_LATIN, u"àáçèéíïòóúü"},
    {"nl", USCRIPT_LATIN, u"áéèëíïóöúüĳ"},
    {"af", USCRIPT_LATIN, u"áéèêëíîïóôöúûüŉ"},
    {"sv", USCRIPT_LATIN, u"åäöé"},
    {"da", USCRIPT_LATIN, u"æøåé"},
    {"nb", USCRIPT_LATIN, u"æøåéèêóòô"},
    {"fi", USCRIPT_LATIN, u"äöåšž"},
    {"is", USCRIPT_LATIN, u"áéíóúýþæöð"},
    {"fo", USCRIPT_LATIN, u"áíóúýæøð"},
    {"ga", USCRIPT_LATIN, u"áéíóú"},
    {"gd", USCRIPT_LATIN, u"àèìòùáéó"},
    {"cy", USCRIPT_LATIN, u"âêîôûŵŷáéíóúàèìòùäëïöüẅÿ"},
    {"br", USCRIPT_LATIN, u"âêîôûùüñ"},
    {"cs", USCRIPT_LATIN, u"áčďéěíňóřšťúůýž"},
    {"sk", USCRIPT_LATIN, u"áäčďéíĺľňóôŕšťúýž"},
    {"pl", USCRIPT_LATIN, u"ąćęłńóśźż"},
    {"hu", USCRIPT_LATIN, u"áéíóöőúüű"},
    {"sl", USCRIPT_LATIN, u"čšžćđ"},
    {"hr", USCRIPT_LATIN, u"čćđšž"},
    {"ro", USCRIPT_LATIN, u"ăâîșțşţ"},
    {"sq", USCRIPT_LATIN, u"çë"},
    {"lt", USCRIPT_LATIN, u"ąčęėįšųūž"},
    {"lv", USCRIPT_LATIN, u"āčēģīķļņšūžōŗ"},
    {"et", USCRIPT_LATIN, u"äöõüšž"},
    {"tr", USCRIPT_LATIN, u"çğıöşüâîû"},
    {"az", USCRIPT_LATIN, u"çəğıöşü"},
    {"mt", USCRIPT_LATIN, u"ċġħżàèìòù"},
    {"eo", USCRIPT_LATIN, u"ĉĝĥĵŝŭ"},
    {"vi", USCRIPT_LATIN, u"àáảãạăằắẳẵặâầấẩẫậèéẻẽẹêềếểễệìíỉĩịòóỏõọôồốổỗộơờớởỡợùúủũụưừứửữựỳýỷỹỵđ"},
    {"ru", USCRIPT_CYRILLIC, u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"},
    {"uk", USCRIPT_CYRILLIC, u"абвгґдеєжзиіїйклмнопрстуфхцчшщьюя"},
    {"be", USCRIPT_CYRILLIC, u"абвгдеёжзійклмнопрстуўфхцчшыьэюя"},
    {"bg", USCRIPT_CYRILLIC, u"абвгдежзийклмнопрстуфхцчшщъьюя"},
    {"sr", USCRIPT_CYRILLIC, u"абвгдђежзијклљмнњопрстћуфхцчџш"},
    {"mk", USCRIPT_CYRILLIC, u"абвгдѓежзѕијклљмнњопрстќуфхцчџш"},
};

// Occurrences of letters outside the alphabet of the language that fits best;
// 0 for scripts without a table here.
long lettersOutsideAlphabets(const QHash<char16_t, int>& letters, UScriptCode script) {
  long best = -1;
  for (const Alphabet& a : kAlphabets) {
    if (a.script != script) continue;
    const std::u16string_view set(a.letters);
    long outside = 0;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
      if (set.find(it.key()) == std::u16string_view::npos) outside += it.value();
    }
    if (best < 0 || outside < best) best = outside;
  }
  return best < 0 ? 0 : best;
}

// How unlike real text a decoding looks, per character that came from a
// non-ASCII byte: control, unassigned and private characters; a change of
// script inside a word; a capital after a small letter; a symbol stuck to a
// letter; words of accented Latin letters only (Hebrew, Greek or Thai read as
// a Latin code page).
double badness(const QString& text) {
  double bad = 0;
  long high = 0;
  const qsizetype n = text.size();
  UScriptCode prevScript = USCRIPT_INVALID_CODE;
  bool prevLetter = false, prevLower = false, prevSymbol = false;
  int wordLen = 0, wordAscii = 0, wordHighLatin = 0;
  QHash<char16_t, int> latinLetters, cyrillicLetters;
  bool wordUpperHigh = false;
  bool prevFinalForm = false;  // Greek final sigma or a Hebrew final letter
  int wordTonos = 0;
  auto endWord = [&] {
    if (wordLen >= 3 && wordAscii == 0 && wordHighLatin == wordLen) bad += 0.5 * wordLen;
    // A word of one accented capital ("Ć" for the Italian "è").
    if (wordLen == 1 && wordAscii == 0 && wordUpperHigh) bad += 1;
    if (wordTonos > 1) bad += wordTonos - 1;  // a Greek word has one stress mark
    wordLen = wordAscii = wordHighLatin = wordTonos = 0;
    wordUpperHigh = false;
  };
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < n) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    if (c >= 0x80) ++high;
    if (c < 0x80 && c != 0x7F) {
      const bool asciiLetter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
      if (asciiLetter) {
        if (prevLetter && prevScript != USCRIPT_LATIN && prevScript != USCRIPT_INVALID_CODE)
          bad += 2;
        const bool upper = c <= 'Z';
        if (prevLetter && prevLower && upper) bad += 0.5;
        if (prevSymbol) bad += 1;
        prevScript = USCRIPT_LATIN;
        prevLower = !upper;
        prevLetter = true;
        prevSymbol = false;
        ++wordLen;
        ++wordAscii;
      } else {
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') bad += 5;
        prevLetter = false;
        prevSymbol = false;
        endWord();
      }
      continue;
    }
    const int8_t type = u_charType(c);
    if ((c >= 0x7F && c <= 0x9F) || type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
        c == 0xFFFD) {
      bad += 5;
      prevLetter = false;
      endWord();
      continue;
    }
    const bool mark = type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
    if ((u_isalpha(c) && (type != U_MODIFIER_LETTER || c >= 0x3000)) || mark) {
      UErrorCode status = U_ZERO_ERROR;
      UScriptCode script = uscript_getScript(c, &status);
      if (script == USCRIPT_INHERITED || script == USCRIPT_COMMON) script = prevScript;
      // Han, kana and Hangul mix inside Japanese and Korean words.
      if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || script == USCRIPT_HANGUL ||
          script == USCRIPT_KATAKANA_OR_HIRAGANA)
        script = USCRIPT_HAN;
      if (prevLetter && script != prevScript && prevScript != USCRIPT_INVALID_CODE) bad += 2;
      const bool upper = u_isupper(c);
      if (prevLetter && prevLower && upper) bad += 1;
      if (prevSymbol) bad += 1;
      if (!prevLetter && mark) bad += 1;
      // Final forms end words: "ς" or "ם" inside a word is a wrong reading.
      if (prevLetter && prevFinalForm) bad += 2;
      prevFinalForm =
          c == 0x03C2 || c == 0x05DA || c == 0x05DD || c == 0x05DF || c == 0x05E3 || c == 0x05E5;
      if ((c >= 0x03AC && c <= 0x03AF) || c == 0x03CC || c == 0x03CD || c == 0x03CE ||
          c == 0x0386 || (c >= 0x0388 && c <= 0x038F) || c == 0x0390 || c == 0x03B0)
        ++wordTonos;
      if (wordLen == 0 && upper && isLatinLetterScript(script)) wordUpperHigh = true;
      if (c <= 0xFFFF && !mark) {
        if (script == USCRIPT_LATIN)
          ++latinLetters[char16_t(u_tolower(c))];
        else if (script == USCRIPT_CYRILLIC)
          ++cyrillicLetters[char16_t(u_tolower(c))];
      }
      prevScript = script;
      prevLower = u_islower(c);
      prevLetter = true;
      prevSymbol = false;
      ++wordLen;
      if (isLatinLetterScript(script)) ++wordHighLatin;
      continue;
    }
    const bool symbol = type == U_OTHER_SYMBOL || type == U_MATH_SYMBOL ||
                        type == U_CURRENCY_SYMBOL || type == U_MODIFIER_SYMBOL ||
                        type == U_OTHER_NUMBER || type == U_OTHER_PUNCTUATION ||
                        type == U_CONNECTOR_PUNCTUATION;
    // CJK punctuation belongs right after a character; other symbols do not.
    const bool cjkPunctuation = (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF65) ||
                                c == 0x30FB || c == 0x2026 || c == 0x2025;
    if (symbol && prevLetter && !cjkPunctuation) bad += 1;
    if (type == U_OTHER_SYMBOL || type == U_MATH_SYMBOL) bad += 0.3;
    // Spacing accents and the currency sign: hardly ever in text, often in
    // a wrong reading (ISO-8859-1 for ISO-8859-15, a Windows page for a Mac one).
    if (type == U_MODIFIER_SYMBOL || c == 0xA4) bad += 1;
    prevSymbol = symbol;
    prevLetter = false;
    endWord();
  }
  endWord();
  bad += 2.0 * double(lettersOutsideAlphabets(latinLetters, USCRIPT_LATIN) +
                      lettersOutsideAlphabets(cyrillicLetters, USCRIPT_CYRILLIC));
  return high ? bad / double(high) : bad;
}

// The lines of `bytes` that hold non-ASCII bytes, up to about `limit` bytes:
// where encodings differ.
QByteArray interestingLines(const QByteArray& bytes, qsizetype limit) {
  QByteArray out;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  while (start < n && out.size() < limit) {
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) end = n;
    bool high = false;
    for (qsizetype i = start; i < end && !high; ++i)
      high = static_cast<unsigned char>(bytes[i]) >= 0x80;
    if (high) out.append(bytes.constData() + start, end - start + (end < n ? 1 : 0));
    start = end + 1;
  }
  return out;
}

// Encodings that are tried beside what the detectors name.
constexpr const char* kSingleByte[] = {
    "windows-1252",   "ISO-8859-15",
    "windows-1250",   "ISO-8859-2",
    "ISO-8859-16",    "windows-1257",
    "ISO-8859-13",    "ISO-8859-4",
    "windows-1254",   "ISO-8859-9",
    "ISO-8859-3",     "ISO-8859-14",
    "macintosh",      "x-mac-centraleurroman",
    "x-mac-turkish",  "windows-1258",
    "windows-1251",   "KOI8-R",
    "KOI8-U",         "ISO-8859-5",
    "x-mac-cyrillic", "IBM866",
    "ISO-8859-7",     "windows-1253",
    "x-mac-greek",    "ISO-8859-8",
    "windows-1255",   "ISO-8859-6",
    "windows-1256",   "windows-874",
    "ISO-8859-11",
};
constexpr const char* kMultiByte[] = {
    "GB18030", "Big5", "EUC-JP", "CP932", "windows-949", "EUC-TW",
};

// Bytes below 0x20 that no text holds (line ends, tab, form feed, the
// ISO-2022 shifts and escape, and the old end-of-file mark are text).
bool isStrayControl(unsigned char b) {
  return b < 0x20 && b != '\n' && b != '\r' && b != '\t' && b != '\f' && b != 0x1B && b != 0x0B &&
         b != 0x1A && b != 0x0E && b != 0x0F;
}

qsizetype strayControlCount(const QByteArray& bytes) {
  return std::count_if(bytes.cbegin(), bytes.cend(),
                       [](char c) { return isStrayControl(static_cast<unsigned char>(c)); });
}

// No byte of a multi-byte character of an ASCII-based encoding is below
// 0x20, so taking these bytes out splits no character.
QByteArray withoutStrayControls(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    if (!isStrayControl(static_cast<unsigned char>(c))) out.append(c);
  }
  return out;
}

struct Candidate {
  QString name;
  QString sample;  // the interesting lines decoded
  double badness = 0;
  double bonus = 0;  // trust in the detectors that named it
};

}  // namespace

struct CharsetDetector::Impl {
  Impl() {
    uchardet = uchardet_new();
    UErrorCode status = U_ZERO_ERROR;
    icu = ucsdet_open(&status);
    if (U_FAILURE(status)) icu = nullptr;
  }
  ~Impl() {
    uchardet_delete(uchardet);
    if (icu) ucsdet_close(icu);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  uchardet_t uchardet;
  UCharsetDetector* icu;
  QStringList extraNames;
  CharsetDetector::Decoder extraDecoder;

  std::optional<QString> decode(const QByteArray& bytes, const QString& name) const {
    if (extraDecoder && extraNames.contains(name)) return extraDecoder(bytes, name);
    return decodeAs(bytes, name);
  }
  QString name;
  float confidence = 0;
  QString note;  // what was left out before the analysis
  QString explanation;

  void decide(const QByteArray& raw);
  bool decideUnicode(const QByteArray& bytes);
  bool decideAscii(const QByteArray& bytes);
};

CharsetDetector::CharsetDetector() : impl_(std::make_unique<Impl>()) {}
CharsetDetector::~CharsetDetector() = default;

void CharsetDetector::reset() {
  impl_->name.clear();
  impl_->confidence = 0;
  impl_->explanation.clear();
  impl_->note.clear();
}

bool CharsetDetector::analyzeContentsOfFile(const QString& path) {
  reset();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  analyzeBytes(bytes);
  return true;
}

void CharsetDetector::analyzeBytes(const QByteArray& bytes) {
  reset();
  impl_->decide(bytes);
}

void CharsetDetector::setExtraEncodings(const QStringList& names, Decoder decoder) {
  impl_->extraNames = names;
  impl_->extraDecoder = std::move(decoder);
}

QString CharsetDetector::MIMECharset() const { return impl_->name; }
float CharsetDetector::confidence() const { return impl_->confidence; }
QString CharsetDetector::explanation() const { return impl_->note + impl_->explanation; }

bool CharsetDetector::Impl::decideUnicode(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  auto certain = [&](const char* n, const char* why) {
    name = QString::fromLatin1(n);
    confidence = 1.0f;
    explanation = QString::fromLatin1(why);
    return true;
  };
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    return certain("UTF-8", "byte-order mark");
  }
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0 &&
      decodeAs(bytes, QStringLiteral("UTF-32LE"))) {
    return certain("UTF-32LE", "byte-order mark");
  }
  if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
    return certain("UTF-32BE", "byte-order mark");
  }
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return certain("UTF-16LE", "byte-order mark");
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return certain("UTF-16BE", "byte-order mark");
  if (std::memchr(b, 0, size_t(n))) {
    // UTF-32 or UTF-16 without a mark: the reading that gives line ends and
    // no NUL characters. Otherwise the NUL bytes are weighed below as stray
    // bytes of an 8-bit text.
    // An 8-bit text with a stray NUL also decodes, its bytes paired: but
    // then few of its line-feed bytes become line feeds.
    const qsizetype lineFeedBytes = bytes.count('\n');
    int bestScore = -1;
    const char* best = nullptr;
    for (const char* candidate : {"UTF-32LE", "UTF-32BE", "UTF-16LE", "UTF-16BE"}) {
      const auto text = decodeAs(bytes, QString::fromLatin1(candidate));
      if (!text || text->contains(QChar(0))) continue;
      const int score = int(text->count(QChar('\n')));
      if (score > bestScore) {
        bestScore = score;
        best = candidate;
      }
    }
    if (best && bestScore > 0 && bestScore * 2 >= lineFeedBytes) {
      name = QString::fromLatin1(best);
      confidence = 0.99f;
      explanation = QStringLiteral("zero bytes and line ends, no byte-order mark");
      return true;
    }
  }
  return false;
}

bool CharsetDetector::Impl::decideAscii(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  bool high = false;
  for (qsizetype i = 0; i < n && !high; ++i) high = b[i] >= 0x80;
  const bool esc = std::memchr(b, 0x1B, size_t(n)) != nullptr;
  const char* why = nullptr;
  if (!high && !esc)
    why = "ASCII only";
  else if (high && decodeAs(bytes, QStringLiteral("UTF-8")))
    why = "strict UTF-8";
  if (!why) return false;
  name = QStringLiteral("UTF-8");
  confidence = 1.0f;
  explanation = QString::fromLatin1(why);
  return true;
}

void CharsetDetector::Impl::decide(const QByteArray& raw) {
  if (decideUnicode(raw)) return;
  // Control bytes that no text holds: a few are stray bytes of a text (a NUL
  // at the end, one 0x01 in a line) and are left out of the analysis; only
  // content that is mostly binary is not text.
  const qsizetype stray = strayControlCount(raw);
  if (stray > 1 + raw.size() / 20) {
    explanation = QStringLiteral("control bytes: not text");
    return;
  }
  const QByteArray bytes = stray ? withoutStrayControls(raw) : raw;
  if (stray) note = QStringLiteral("%1 stray control byte(s) left out; ").arg(stray);
  if (decideAscii(bytes)) return;
  const bool c1 = hasC1Bytes(bytes);

  // Seven-bit ISO-2022 texts name themselves by their escape sequences.
  if (!bytes.isEmpty()) {
    bool high = false;
    for (char ch : bytes) high = high || static_cast<unsigned char>(ch) >= 0x80;
    if (!high) {
      const char* name = nullptr;
      if (bytes.contains("\x1B$)C"))
        name = "ISO-2022-KR";
      else if (bytes.contains("\x1B$)A") || bytes.contains("\x1B$)G") || bytes.contains("\x1B$*H"))
        name = "ISO-2022-CN";
      else if (bytes.contains("\x1B$B") || bytes.contains("\x1B$@") || bytes.contains("\x1B(J"))
        name = "ISO-2022-JP";
      if (name && decodeAs(bytes, QString::fromLatin1(name))) {
        this->name = QString::fromLatin1(name);
        confidence = 0.99f;
        explanation = QStringLiteral("ISO-2022 escape sequences");
        return;
      }
    }
  }

  // Both detectors read the lines that hold non-ASCII bytes (up to 64 KiB):
  // time codes and numbers tell nothing about an encoding.
  const QByteArray telling = interestingLines(bytes, 65536);

  // uchardet's answer.
  QString uch;
  {
    uchardet_reset(uchardet);
    uchardet_handle_data(uchardet, telling.constData(), size_t(telling.size()));
    uchardet_data_end(uchardet);
    uch = QString::fromLatin1(uchardet_get_charset(uchardet));
  }
  // ICU's answers.
  std::vector<std::pair<QString, int>> icu;
  {
    UErrorCode status = U_ZERO_ERROR;
    int32_t found = 0;
    if (this->icu) {
      ucsdet_setText(this->icu, telling.constData(), int32_t(telling.size()), &status);
      const UCharsetMatch** matches = ucsdet_detectAll(this->icu, &found, &status);
      for (int32_t i = 0; U_SUCCESS(status) && i < found; ++i) {
        icu.emplace_back(QString::fromLatin1(ucsdet_getName(matches[i], &status)),
                         ucsdet_getConfidence(matches[i], &status));
      }
    }
  }

  // The readings are weighed on the first 8 KiB of those lines, cut at a line end.
  const qsizetype cut = telling.lastIndexOf('\n', 8192);
  const QByteArray sample = cut > 0 ? telling.left(cut + 1) : telling.left(8192);
  std::vector<Candidate> candidates;
  auto add = [&](const QString& n, double bonus) -> Candidate* {
    for (Candidate& c : candidates) {
      if (c.name == n) {
        c.bonus = std::max(c.bonus, bonus);
        return &c;
      }
    }
    auto text = decode(sample, n);
    if (!text) return nullptr;
    candidates.push_back({n, *text, badness(*text), bonus});
    return &candidates.back();
  };
  const QString uName = uch.isEmpty() ? QString() : readingRule(canonicalName(uch), bytes, c1);
  QString iName;
  int icuScore = 0;
  if (!uName.isEmpty()) add(uName, 0.05);
  for (const auto& [n, conf] : icu) {
    const QString name = readingRule(canonicalName(n), bytes, c1);
    if (add(name, iName.isEmpty() ? 0.03 : 0.01) && iName.isEmpty()) {
      iName = name;
      icuScore = conf;
    }
  }
  for (const char* n : kMultiByte) add(readingRule(QString::fromLatin1(n), bytes, c1), 0);
  for (const char* n : kSingleByte) add(QString::fromLatin1(n), 0);
  for (const QString& n : extraNames) add(n, 0);

  // The most plausible reading, the detectors' answers winning close calls.
  const Candidate* best = nullptr;
  for (const Candidate& c : candidates) {
    if (!best || c.badness - c.bonus < best->badness - best->bonus) best = &c;
  }
  explanation =
      QStringLiteral("uchardet says %1; ICU says %2")
          .arg(uch.isEmpty() ? QStringLiteral("-") : uch,
               icu.empty() ? QStringLiteral("-")
                           : QStringLiteral("%1 (%2 %)").arg(icu[0].first).arg(icu[0].second));
  if (!best) return;
  // The whole file must decode, not only the sample.
  if (!decode(bytes, best->name)) {
    explanation += QStringLiteral("; %1 fails on the whole file").arg(best->name);
    return;
  }
  // The closest other reading that gives a different text.
  double runnerUp = 1e9;
  for (const Candidate& c : candidates) {
    if (&c != best && c.sample != best->sample) runnerUp = std::min(runnerUp, c.badness);
  }
  const Candidate* u = nullptr;
  const Candidate* i = nullptr;
  for (const Candidate& c : candidates) {
    if (c.name == uName) u = &c;
    if (c.name == iName) i = &c;
  }
  const bool uAgrees = u && u->sample == best->sample;
  const bool iAgrees = i && i->sample == best->sample;
  const double margin = runnerUp - best->badness;
  name = best->name;
  // Measured on the corpus (bench/detection_eval --dump, 1148 legacy files):
  // a reading that both detectors give is right 99.9 % of the time unless a
  // detector's word overruled a more plausible reading (then 77 %); one that
  // ICU alone gives, 96 %; one that uchardet alone gives, every time when no
  // other reading comes within 0.1 of it, 93 % within 0.02 to 0.1, 74 % when
  // one comes closer; one that neither names, every time when it stands out
  // by 0.2. The rest is asked about.
  // ICU's score means something for the multi-byte encodings (it checks the
  // byte sequences and counts common characters).
  static const QStringList kMultiByteNames = {"GB18030", "Big5",  "Big5-HKSCS",  "windows-950",
                                              "EUC-JP",  "CP932", "windows-949", "EUC-TW"};
  const bool icuSureOfMultiByte = iAgrees && kMultiByteNames.contains(best->name) && icuScore >= 50;
  if (best->badness < 0.3 && uAgrees && iAgrees && (margin >= 0 || icuSureOfMultiByte))
    confidence = 0.95f;
  else if (best->badness < 0.15 && iAgrees && margin >= 0)
    confidence = 0.9f;
  else if (best->badness < 0.05 && uAgrees && margin >= 0.02)
    confidence = 0.88f;
  else if (best->badness < 0.05 && margin >= 0.2)
    confidence = 0.85f;
  else
    confidence = float(std::clamp(0.4 + margin * 0.3, 0.1, 0.8));
  explanation +=
      QStringLiteral("; reading as %1 agrees with %2; implausibility %3, next other reading %4")
          .arg(best->name, uAgrees && iAgrees ? QStringLiteral("both")
                           : uAgrees          ? QStringLiteral("uchardet")
                           : iAgrees          ? QStringLiteral("ICU")
                                              : QStringLiteral("neither"))
          .arg(best->badness, 0, 'f', 2)
          .arg(runnerUp > 1e8 ? QStringLiteral("none") : QString::number(runnerUp, 'f', 2));
  // Every reading, for tuning (one line each after the first).
  if (qEnvironmentVariableIsSet("SOLVIMEDIA_DETECTOR_DEBUG")) {
    for (const Candidate& c : candidates) {
      explanation += QStringLiteral("\n    %1 %2 %3 | %4")
                         .arg(c.name, QString::number(c.badness, 'f', 2), QString::number(c.bonus),
                              c.sample.left(160).simplified());
    }
  }
}

}  // namespace platform
