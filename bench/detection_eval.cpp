// Scores the charset detector on the full-size corpus (tests/subtitles/corpus.h)
// and measures its speed beside the uchardet command-line tool on the same files.
//
//   detection_eval [--files-per-variant N] [--seed S] [--mo-files N] [--list-wrong]
//                  [--no-cli] [--write DIR] [--dump] [--any-fitting-encoding]
//
// --any-fitting-encoding lays each language out in every catalogue encoding
// that holds at least half of its sentences, not only its own group's.
//
// Prints: overall and three-cue accuracy; the share of files whose answer is
// used without asking (confidence above 0.8) and wrong; the share asked about
// a right answer; accuracy per group; the detection speed in MB/s and the
// uchardet tool's on the same files.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/charset_detector.h"
#include "subtitles/corpus.h"
#include "subtitles/sub_converter.h"

namespace {

// Each file counts once; an answer is "sure" when its confidence is above 0.8 and would be used
// without asking, so exactly 0.8 counts as asked, and sureWrong and askedRight split the two
// costly outcomes.
struct Tally {
  int files = 0, correct = 0, sureWrong = 0, askedRight = 0, asked = 0;
  void add(bool ok, float confidence) {
    ++files;
    correct += ok;
    const bool sure = confidence > 0.8f;
    sureWrong += sure && !ok;
    askedRight += !sure && ok;
    asked += !sure;
  }
  QString line() const {
    // Percentages of this tally's files; an empty tally, such as "three cues" when no file has
    // three cues, prints 0 instead of dividing by zero.
    auto pct = [&](int n) { return files ? 100.0 * n / files : 0.0; };
    return QString::asprintf(
        "%6d files  correct %6.2f %%  sure+wrong %5.2f %%  asked+right %5.2f %%  asked %5.2f %%",
        files, pct(correct), pct(sureWrong), pct(askedRight), pct(asked));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  corpus::Options options;
  options.filesPerVariant = 6;
  int moFiles = 3;
  bool listWrong = false, cli = true, dump = false;
  QString writeDir;
  // Options that take a value read the next argument only when there is one; unknown arguments are
  // ignored, and a non-numeric value becomes 0 through toInt or toUInt.
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--files-per-variant" && i + 1 < args.size())
      options.filesPerVariant = args[++i].toInt();
    else if (args[i] == "--seed" && i + 1 < args.size())
      options.seed = args[++i].toUInt();
    else if (args[i] == "--mo-files" && i + 1 < args.size())
      moFiles = args[++i].toInt();
    else if (args[i] == "--list-wrong")
      listWrong = true;
    else if (args[i] == "--no-cli")
      cli = false;
    else if (args[i] == "--dump")
      dump = true;
    else if (args[i] == "--any-fitting-encoding")
      options.anyFittingEncoding = true;
    else if (args[i] == "--write" && i + 1 < args.size())
      writeDir = args[++i];
  }

  QStringList missing;
  // Languages whose sources could not be loaded are named in `missing` and left out of the corpus.
  const auto languages = corpus::loadLanguages(moFiles, &missing);
  std::printf("languages: %zu", languages.size());
  if (!missing.isEmpty()) std::printf(" (missing: %s)", qPrintable(missing.join(' ')));
  std::printf("\n");
  const auto files = corpus::generate(languages, options);
  qint64 totalBytes = 0;
  for (const auto& f : files) totalBytes += f.bytes.size();
  std::printf("corpus: %zu files, %.1f MB, seed %u\n", files.size(), totalBytes / 1e6,
              options.seed);

  // One detector is reused for every file; its answer and confidence are read right after each
  // analysis, before the next file replaces them.
  auto detectorOwner = subtitles::makeSubtitleCharsetDetector();
  platform::CharsetDetector& detector = *detectorOwner;
  Tally all, three, legacy;
  QMap<QString, Tally> byGroup;
  QMap<QString, int> confusions;
  QElapsedTimer timer;
  qint64 detectNs = 0;
  // The timed span holds the analysis and the reading of answer and confidence, but not the
  // scoring or the printing.
  for (const auto& f : files) {
    timer.start();
    detector.analyzeBytes(f.bytes);
    const QString answer = detector.MIMECharset();
    const float confidence = detector.confidence();
    detectNs += timer.nsecsElapsed();
    const bool ok = corpus::isCorrect(f, answer);
    if (dump) {
      std::printf("DUMP\t%d\t%.2f\t%s\t%s\t%s\n", ok, confidence, qPrintable(f.label()),
                  qPrintable(answer), qPrintable(detector.explanation().section('\n', 0, 0)));
    }
    all.add(ok, confidence);
    if (f.cues == 3) three.add(ok, confidence);
    // Files in a Unicode encoding are pooled under "Unicode" whatever their language's group, and
    // they are left out of the legacy tally.
    const bool isUnicode =
        QString::fromLatin1(subtitles::entryForEncoding(f.encoding)->group) == "Unicode";
    if (!isUnicode) legacy.add(ok, confidence);
    byGroup[isUnicode ? QStringLiteral("Unicode") : f.group].add(ok, confidence);
    // Only misses and questions are kept; the key joins outcome, true encoding, answer and
    // confidence side, so equal confusions add up, as in "SURE-WRONG windows-1251 -> KOI8-R >0.8".
    if (!ok || (confidence <= 0.8f)) {
      const QString key =
          QStringLiteral("%1 %2 -> %3 %4")
              .arg(ok ? "asked-right" : (confidence > 0.8f ? "SURE-WRONG" : "wrong"),
                   subtitles::ianaNameForEncoding(f.encoding), answer)
              .arg(confidence > 0.8f ? ">0.8" : "<=0.8");
      ++confusions[key];
      if (listWrong && !ok) {
        std::printf("  %s: %s %.2f [%s]\n", qPrintable(f.label()), qPrintable(answer), confidence,
                    qPrintable(detector.explanation()));
      }
    }
  }

  std::printf("\nall          %s\n", qPrintable(all.line()));
  std::printf("three cues   %s\n", qPrintable(three.line()));
  std::printf("legacy only  %s\n", qPrintable(legacy.line()));
  std::printf("\nby group:\n");
  for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it) {
    std::printf("  %-20s %s\n", qPrintable(it.key()), qPrintable(it.value().line()));
  }
  std::printf("\nmisses and questions (count, true -> answer):\n");
  QList<QPair<int, QString>> sorted;
  for (auto it = confusions.cbegin(); it != confusions.cend(); ++it)
    sorted << qMakePair(it.value(), it.key());
  // Most frequent first; only the top 40 are printed below.
  std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (int i = 0; i < sorted.size() && i < 40; ++i) {
    std::printf("  %5d  %s\n", sorted[i].first, qPrintable(sorted[i].second));
  }

  // Megabytes here are 1e6 bytes, matching the corpus size printed above.
  const double mb = totalBytes / 1e6;
  std::printf("\nspeed: CharsetDetector %.1f MB/s (%.2f s for %.1f MB, in memory)\n",
              mb / (detectNs / 1e9), detectNs / 1e9, mb);

  // The files are written when the command-line tool is timed or --write is given; without --write
  // they go to a temporary folder removed when `temp` goes out of scope.
  if (cli || !writeDir.isEmpty()) {
    QTemporaryDir temp;
    const QString dir = writeDir.isEmpty() ? temp.path() : writeDir;
    QDir().mkpath(dir);
    QStringList paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
      // The index is zero-padded to six digits, so file 42 of format srt becomes 000042.srt, and
      // the names sort in corpus order.
      const QString path =
          QStringLiteral("%1/%2.%3").arg(dir).arg(i, 6, 10, QLatin1Char('0')).arg(files[i].format);
      QFile out(path);
      if (out.open(QIODevice::WriteOnly)) out.write(files[i].bytes);
      paths << path;
    }
    // From files, as SubConverter reads them.
    timer.start();
    // This timing includes reading each file from disk; the answers are not scored again.
    for (const QString& p : paths) detector.analyzeContentsOfFile(p);
    const double ownFromFiles = timer.nsecsElapsed() / 1e9;
    std::printf("speed: CharsetDetector from files %.1f MB/s (%.2f s)\n", mb / ownFromFiles,
                ownFromFiles);
    if (cli) {
      // The uchardet tool, many files per run so that process start-up does not dominate.
      timer.start();
      const int chunk = 500;
      // With 1 200 files, runs take paths 0 to 499, 500 to 999 and a final run of 200.
      for (int i = 0; i < paths.size(); i += chunk) {
        QProcess p;
        p.start(QStringLiteral("uchardet"), paths.mid(i, chunk));
        // Each run is waited for without a time limit and its output is not read, so only the
        // elapsed time counts.
        p.waitForFinished(-1);
      }
      const double cliSeconds = timer.nsecsElapsed() / 1e9;
      std::printf("speed: uchardet command-line tool %.1f MB/s (%.2f s, %d files per run)\n",
                  mb / cliSeconds, cliSeconds, chunk);
    }
  }
  return 0;
}
