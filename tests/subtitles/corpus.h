#pragma once
// The detection corpus: real sentences from the translation catalogues that
// Debian packages ship (.mo files under /usr/share/locale, made readable with
// msgunfmt), laid out as SRT and ASS subtitle files of 3 to 400 cues, in every
// catalogue encoding that holds each language, plus UTF-8, UTF-16 and UTF-32
// with and without a byte-order mark.
//
// Used by the detector tests (a small sample) and by bench/detection_eval (the
// full-size scoring run).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "subtitles/charset_catalogue.h"

namespace corpus {

struct Language {
  QString code;      // "de", "zh_TW"
  QString group;     // the catalogue group whose encodings fit it: "Western Europe"
  QStringList sentences;
  QStringList sources;  // the .mo files read
};

// The languages of the fifteen groups of the issue (Arabic, Baltic, Celtic,
// Central European, Chinese, Cyrillic, Greek, Hebrew, Japanese, Korean, South
// European, Thai, Turkish, Vietnamese, Western European): each with sentences
// from up to `filesPerLanguage` of its largest .mo files. A language with no
// .mo file on the machine is left out (`missing` names it).
std::vector<Language> loadLanguages(int filesPerLanguage, QStringList* missing = nullptr);

struct File {
  QString language;
  QString group;
  subtitles::EncodingId encoding;  // the true encoding
  bool byteOrderMark = false;
  QString format;                  // "srt" or "ass"
  int cues = 0;
  QString text;                    // what decoding with the true encoding gives
  QByteArray bytes;
  QString label() const;           // "de windows-1252 srt 3 cues"
};

struct Options {
  std::uint32_t seed = 1;
  // Files for each language and encoding variant; cue counts are drawn from
  // 3..400 (log-uniform), with every `threeCueEvery`-th file at exactly 3.
  int filesPerVariant = 2;
  int threeCueEvery = 3;
  int maxCues = 400;
  // false: the encodings of the language's own catalogue group; true: every
  // catalogue encoding that holds at least half of the language's sentences
  // (German in ISO-8859-2, Turkish in ISO-8859-3, ...).
  bool anyFittingEncoding = false;
};

// Every fitting (language, encoding) pair, and every language in the ten
// Unicode variants (UTF-8, UTF-16LE/BE, UTF-32LE/BE, each with and without a
// byte-order mark).
std::vector<File> generate(const std::vector<Language>& languages, const Options& options);

// The catalogue encodings that hold a language of `group`.
std::vector<subtitles::EncodingId> encodingsForGroup(const QString& group);

// Scoring: an answer is correct when decoding with it gives exactly the text
// that the true encoding gives.
bool isCorrect(const File& file, const QString& answer);

}  // namespace corpus
