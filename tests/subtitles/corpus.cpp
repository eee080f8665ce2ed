/*
 * Builds a subtitle-detection corpus from the system's translation catalogues and scores detector
 * answers against it. loadLanguages runs msgunfmt on each language's .mo files, keeps the
 * translated strings that pass sentencesOfPo's filters, and drops languages that end up with too
 * few. generate draws those sentences into SRT or ASS text through makeSubtitle, encodes each file
 * in every fitting encoding plus the Unicode variants, and stores the bytes with the text they
 * decode back to. isCorrect decodes the bytes with the detector's answer and compares against that
 * stored text. All randomness comes from one mt19937 seeded from Options, so a seed reproduces a
 * run over the same catalogues.
 */
#include "corpus.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace corpus {
namespace {

// Pairs a locale folder name under /usr/share/locale with the group name that encodingsForGroup
// compares against each charset catalogue entry.
struct LanguageSpec {
  const char* code;
  const char* group;
};

// Language → the catalogue group of its legacy encodings. Chinese and the
// Western, Central European, Cyrillic groups have several languages.
constexpr LanguageSpec kLanguages[] = {
    {"ar", "Arabic"},
    {"lt", "Baltic"},
    {"lv", "Baltic"},
    {"et", "Baltic"},
    {"ga", "Celtic"},
    {"cy", "Celtic"},
    {"gd", "Celtic"},
    {"br", "Celtic"},
    {"cs", "Central Europe"},
    {"pl", "Central Europe"},
    {"hu", "Central Europe"},
    {"sk", "Central Europe"},
    {"sl", "Central Europe"},
    {"hr", "Central Europe"},
    {"ro", "Central Europe"},
    {"zh_CN", "Chinese Simplified"},
    {"zh_TW", "Chinese Traditional"},
    {"ru", "Cyrillic"},
    {"uk", "Cyrillic"},
    {"bg", "Cyrillic"},
    {"be", "Cyrillic"},
    {"sr", "Cyrillic"},
    {"mk", "Cyrillic"},
    {"el", "Greek"},
    {"he", "Hebrew"},
    {"ja", "Japanese"},
    {"ko", "Korean"},
    {"eo", "South Europe"},
    {"mt", "South Europe"},
    {"th", "Thai"},
    {"tr", "Turkish"},
    {"vi", "Vietnamese"},
    {"de", "Western Europe"},
    {"fr", "Western Europe"},
    {"es", "Western Europe"},
    {"it", "Western Europe"},
    {"pt", "Western Europe"},
    {"nl", "Western Europe"},
    {"sv", "Western Europe"},
    {"da", "Western Europe"},
    {"fi", "Western Europe"},
    {"ca", "Western Europe"},
};

// Catalogues of names rather than sentences: used only when nothing else is there.
bool isNameCatalogue(const QString& file) {
  return file.startsWith(QLatin1String("iso_")) || file.startsWith(QLatin1String("xkeyboard"));
}

// Undoes PO string escapes: a backslash and the next character become a newline for n, a space for
// t, and that character itself otherwise, so an escaped quote gives a quote. A lone backslash at
// the very end is kept as is. Example: a\tb gives "a b".
QString unescape(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
      const QChar n = s[++i];
      if (n == QLatin1Char('n'))
        out += QLatin1Char('\n');
      else if (n == QLatin1Char('t'))
        out += QLatin1Char(' ');
      else
        out += n;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The translations (msgstr) of a PO text, cut into clean lines.
QStringList sentencesOfPo(const QString& po) {
  QStringList result;
  QString current;
  bool inMsgstr = false;
  // Turns the gathered msgstr text into lines and resets state; it runs before each new msgstr, on
  // any line that is neither msgstr nor a string continuation, and once at the end, so msgid text
  // never reaches current.
  auto flush = [&] {
    if (inMsgstr) {
      for (QString line : unescape(current).split(QLatin1Char('\n'))) {
        line = line.simplified();
        // Length is measured after whitespace is collapsed; only lines of 8 to 120 characters are
        // kept.
        if (line.size() < 8 || line.size() > 120) continue;
        // Any markup, format or placeholder character (%, braces, angle brackets, backslash,
        // underscore, & and the rest of the set) drops the whole line; static so the pattern is
        // compiled once.
        static const QRegularExpression unwanted(QStringLiteral("[%{}<>\\\\_&@$|=\\[\\]~^*#]"));
        if (line.contains(unwanted)) continue;
        int letters = 0;
        for (QChar c : line) letters += c.isLetter();
        // At least half the characters must be letters: a 20-character line with 9 letters is
        // dropped (18 < 20), one with 10 is kept.
        if (letters * 2 < line.size()) continue;
        result << line;
      }
    }
    current.clear();
    inMsgstr = false;
  };
  for (const QString& raw : po.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    // Text after the first quote, minus the last character (the closing quote), starts the string;
    // plural forms such as msgstr[0] and msgstr[1] each start a new string through the same
    // prefix.
    if (line.startsWith(QLatin1String("msgstr"))) {
      flush();
      inMsgstr = true;
      const qsizetype q = line.indexOf(QLatin1Char('"'));
      if (q >= 0) current += line.mid(q + 1).chopped(1);
    } else if (line.startsWith(QLatin1Char('"'))) {
      // Continuation lines count only after a msgstr; those following msgid or msgctxt are
      // ignored.
      if (inMsgstr) current += line.mid(1).chopped(1);
    } else {
      flush();
    }
  }
  // Flushes the last msgstr when the text ends without a following non-string line.
  flush();
  return result;
}

// Converts a binary .mo catalogue to PO text with the external msgunfmt; a failure to start, a run
// longer than 60 seconds or a nonzero exit gives an empty string, which sentencesOfPo turns into
// no sentences.
QString runMsgunfmt(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("msgunfmt"), {path});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// The second arg fills %5 after the first four are filled: language de, windows-1252, no BOM, srt,
// 3 cues gives "de windows-1252 srt 3 cues"; with a BOM, "+BOM" is appended directly to the
// encoding name.
QString File::label() const {
  return QStringLiteral("%1 %2%3 %4 %5 cues")
      .arg(language, subtitles::ianaNameForEncoding(encoding),
           byteOrderMark ? QStringLiteral("+BOM") : QString(), format)
      .arg(cues);
}

std::vector<Language> loadLanguages(int filesPerLanguage, QStringList* missing) {
  std::vector<Language> result;
  for (const LanguageSpec& entry : kLanguages) {
    Language lang{QString::fromLatin1(entry.code), QString::fromLatin1(entry.group), {}, {}};
    // QDir::Size sorts largest first, so the loop below takes the largest sentence catalogues, up
    // to filesPerLanguage of them.
    QDir dir(QStringLiteral("/usr/share/locale/%1/LC_MESSAGES").arg(lang.code));
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.mo")}, QDir::Files, QDir::Size);
    QFileInfoList chosen;
    for (const QFileInfo& f : files) {
      if (!isNameCatalogue(f.fileName()) && chosen.size() < filesPerLanguage) chosen << f;
    }
    // A single name catalogue, the largest, is taken only when no sentence catalogue was chosen.
    for (const QFileInfo& f : files) {
      if (isNameCatalogue(f.fileName()) && chosen.isEmpty()) chosen << f;
    }
    // Sentences repeated across the chosen files are kept once, in first-seen order; a file that
    // yields no sentence is not listed in sources.
    std::set<QString> seen;
    for (const QFileInfo& f : chosen) {
      const QStringList sentences = sentencesOfPo(runMsgunfmt(f.filePath()));
      if (sentences.isEmpty()) continue;
      lang.sources << f.filePath();
      for (const QString& s : sentences) {
        if (seen.insert(s).second) lang.sentences << s;
      }
    }
    // Fewer than 20 distinct sentences, as when the locale folder is absent, leaves the language
    // out and reports its code through missing when given.
    if (lang.sentences.size() < 20) {
      if (missing) *missing << lang.code;
      continue;
    }
    result.push_back(std::move(lang));
  }
  return result;
}

// The group string must match the catalogue's exactly; a group with no match yields no encodings,
// and generate then gives that language only the Unicode variants.
std::vector<subtitles::EncodingId> encodingsForGroup(const QString& group) {
  std::vector<subtitles::EncodingId> ids;
  for (const auto& e : subtitles::charsetCatalogue()) {
    if (QString::fromLatin1(e.group) == group) ids.push_back(e.identifier);
  }
  return ids;
}

namespace {

// Splits milliseconds into fields: 3723456 ms gives h 1, m 2, s 3, f 456, written "01:02:03,456"
// for SRT and "1:02:03.45" for ASS, whose centiseconds truncate.
QString timeText(int ms, bool ass) {
  const int h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
  if (ass) return QString::asprintf("%d:%02d:%02d.%02d", h, m, s, f / 10);
  return QString::asprintf("%02d:%02d:%02d,%03d", h, m, s, f);
}

// Lays out one cue per entry of lines, starting at 1 s; each cue lasts 1000 to 4999 ms and the
// next starts 200 to 3199 ms after its end, all drawn from rng. Example: first cue 1000 to 2500
// with len 1500; a gap draw of 300 puts the next start at 1000+1500+200+300 = 3000.
QString makeSubtitle(const QStringList& lines, bool ass, bool crlf, std::mt19937& rng) {
  const QString nl = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
  QString out;
  int t = 1000;
  if (ass) {
    out += QStringLiteral("[Script Info]") + nl + QStringLiteral("ScriptType: v4.00+") + nl +
           QStringLiteral("PlayResX: 384") + nl + QStringLiteral("PlayResY: 288") + nl + nl +
           QStringLiteral("[V4+ Styles]") + nl +
           QStringLiteral(
               "Format: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic, "
               "Alignment, MarginL, MarginR, MarginV") +
           nl + QStringLiteral("Style: Default,Arial,20,&H00FFFFFF,0,0,2,10,10,10") + nl + nl +
           QStringLiteral("[Events]") + nl +
           QStringLiteral(
               "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
               "Effect, Text") +
           nl;
  }
  for (int i = 0; i < lines.size(); ++i) {
    const int len = 1000 + int(rng() % 4000);
    if (ass) {
      QString text = lines[i];
      // ASS marks a break inside Dialogue text with \N, since a real newline would end the event
      // line.
      text.replace(QLatin1Char('\n'), QStringLiteral("\\N"));
      out += QStringLiteral("Dialogue: 0,%1,%2,Default,,0,0,0,,%3")
                 .arg(timeText(t, true), timeText(t + len, true), text) +
             nl;
    } else {
      QString text = lines[i];
      // SRT keeps the break as a real line in the chosen newline style; the empty line after each
      // cue separates cues.
      text.replace(QLatin1Char('\n'), nl);
      out += QString::number(i + 1) + nl + timeText(t, false) + QStringLiteral(" --> ") +
             timeText(t + len, false) + nl + text + nl + nl;
    }
    t += len + 200 + int(rng() % 3000);
  }
  return out;
}

}  // namespace

std::vector<File> generate(const std::vector<Language>& languages, const Options& options) {
  std::mt19937 rng(options.seed);
  std::vector<File> files;
  struct Variant {
    subtitles::EncodingId encoding;
    bool bom;
  };
  // The ten Unicode variants, each encoding once without and once with a byte-order mark; appended
  // after every language's own variants.
  const std::vector<Variant> unicode = {{134217984, false}, {134217984, true},  {335544576, false},
                                        {335544576, true},  {268435712, false}, {268435712, true},
                                        {469762304, false}, {469762304, true},  {402653440, false},
                                        {402653440, true}};
  // Counts every file attempt across all languages and variants, dropped ones included, so the
  // exactly-3-cue files are spaced by threeCueEvery over the whole run.
  int counter = 0;
  for (const Language& lang : languages) {
    std::vector<Variant> variants;
    // anyFittingEncoding tries every non-Unicode catalogue encoding; otherwise only the language's
    // own group is used, and the Unicode list is added after either.
    if (options.anyFittingEncoding) {
      for (const auto& e : subtitles::charsetCatalogue()) {
        if (QString::fromLatin1(e.group) != QLatin1String("Unicode"))
          variants.push_back({e.identifier, false});
      }
    } else {
      for (subtitles::EncodingId id : encodingsForGroup(lang.group))
        variants.push_back({id, false});
    }
    variants.insert(variants.end(), unicode.begin(), unicode.end());
    for (const Variant& v : variants) {
      // The sentences this encoding holds.
      QStringList pool;
      // A sentence enters the pool only if this encoding can represent it, so the cue text is
      // drawn from encodable sentences.
      for (const QString& s : lang.sentences) {
        if (subtitles::encodeText(s, v.encoding)) pool << s;
      }
      if (pool.size() < 10) continue;  // the encoding does not fit the language
      // An encoding must also hold half of the sentences here: 100 sentences need a pool of at
      // least 50.
      if (options.anyFittingEncoding && pool.size() * 2 < lang.sentences.size()) continue;
      for (int k = 0; k < options.filesPerVariant; ++k, ++counter) {
        int cues = 3;
        // Attempts 0, threeCueEvery, 2·threeCueEvery and so on get exactly 3 cues; others draw
        // log-uniformly between ln 3 and ln maxCues and round the exponential, so roughly as many
        // files fall in 3 to 30 cues as in 30 to 300.
        if (counter % options.threeCueEvery != 0) {
          std::uniform_real_distribution<double> logCues(std::log(3.0),
                                                         std::log(double(options.maxCues)));
          cues = int(std::lround(std::exp(logCues(rng))));
        }
        const bool ass = rng() % 2;
        QStringList lines;
        for (int c = 0; c < cues; ++c) {
          QString line = pool[int(rng() % pool.size())];
          // About one cue in four joins a second sentence on a new line.
          if (rng() % 4 == 0) line += QLatin1Char('\n') + pool[int(rng() % pool.size())];
          lines << line;
        }
        File f;
        f.language = lang.code;
        f.group = lang.group;
        f.encoding = v.encoding;
        f.byteOrderMark = v.bom;
        f.format = ass ? QStringLiteral("ass") : QStringLiteral("srt");
        f.cues = cues;
        f.text = makeSubtitle(lines, ass, rng() % 2, rng);
        // Encodes the whole text, headers and timings included; a failure drops this file but
        // still advances counter.
        auto bytes = subtitles::encodeText(f.text, v.encoding);
        if (!bytes) continue;
        if (v.bom) {
          // The mark is U+FEFF encoded in the variant itself, so its bytes follow that encoding
          // (EF BB BF in UTF-8); an encoding that cannot encode it drops the file.
          const auto mark = subtitles::encodeText(QString(QChar(0xFEFF)), v.encoding);
          if (!mark) continue;
          *bytes = *mark + *bytes;
        }
        f.bytes = *bytes;
        // What the true encoding gives back (windows-1258 composes, for one).
        const auto truth = subtitles::decodeText(f.bytes, v.encoding);
        // f.text is replaced by the decoded bytes so that isCorrect compares against what the true
        // encoding yields, not against the generated text.
        if (!truth) continue;
        f.text = *truth;
        files.push_back(std::move(f));
      }
    }
  }
  return files;
}

// An unknown IANA name or bytes that fail to decode score wrong; any other encoding that decodes
// these bytes to the identical text scores right.
bool isCorrect(const File& file, const QString& answer) {
  const subtitles::EncodingId id = subtitles::encodingForIanaName(answer);
  if (id == subtitles::kNoEncoding) return false;
  const auto text = subtitles::decodeText(file.bytes, id);
  return text && *text == file.text;
}

}  // namespace corpus
