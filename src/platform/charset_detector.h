#pragma once
// The charset detector (a universal detector):
// reads a file whole and names its text encoding with an IANA charset name and
// a confidence from 0 to 1 that means something: the player uses an answer
// without asking only above 0.8.
//
// How it decides:
// - a byte-order mark, or strict UTF-8 with non-ASCII bytes, is certain (1.0);
//   plain ASCII is UTF-8, certain as well; UTF-16 and UTF-32 without a mark
//   are found by their zero bytes and line ends (0.99);
// - content that is mostly binary (more than one control byte that no text
//   has per twenty bytes) is not text: no name, confidence 0; a few such
//   stray bytes (a NUL at the end, one 0x01 in a line) are left out of the
//   analysis, and the explanation says how many;
// - otherwise uchardet names the encoding and ICU's detector gives a second,
//   independent opinion. Both answers are read by the rules that make them
//   decode right (EUC-KR as CP949, Shift_JIS as CP932, an ISO-8859 or TIS-620
//   answer on a file with bytes 0x80 to 0x9F as the Windows code page, Big5
//   that does not decode as Big5-HKSCS). When both decode the file to the same
//   text the answer is sure; when they differ, or ICU cannot name the
//   encoding family, the decoded text's plausibility decides how sure.
//
// Threads: one object is not safe for concurrent use; SubConverter guards its
// one detector with a lock. Different objects may be used on different threads.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class CharsetDetector {
 public:
  CharsetDetector();
  ~CharsetDetector();
  CharsetDetector(const CharsetDetector&) = delete;
  CharsetDetector& operator=(const CharsetDetector&) = delete;

  // Forgets the last analysis: no name, confidence 0.
  void reset();

  // Reads the whole file and analyses it. False (and no name) when the file
  // cannot be read.
  bool analyzeContentsOfFile(const QString& path);

  // The same for bytes already in memory.
  void analyzeBytes(const QByteArray& bytes);

  // The IANA name of the last analysis ("UTF-8", "windows-1251", "CP949", ...),
  // empty when there is none.
  QString MIMECharset() const;  // NOLINT(readability-identifier-naming): the interface's name

  // 0 to 1; 1 for certain answers, above 0.8 only when the answer can be used
  // without asking.
  float confidence() const;

  // Strict decoding of bytes in an IANA-named encoding; none when invalid.
  using Decoder = std::function<std::optional<QString>(const QByteArray&, const QString&)>;

  // More encodings to weigh beside the built-in ones (ICU's and iconv's),
  // decoded by `decoder`: the subtitle catalogue hands in its Mac OS Thai
  // table this way.
  void setExtraEncodings(const QStringList& names, Decoder decoder);

  // What each detector said, for the "--find-subtitles" command and the
  // evaluation: "uchardet says X; ICU says Y (c %); reading as Z agrees with
  // both; implausibility ..., next other reading ...". With the environment
  // variable SOLVIMEDIA_DETECTOR_DEBUG set, every reading weighed follows on
  // lines of its own. Empty before an analysis.
  QString explanation() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
