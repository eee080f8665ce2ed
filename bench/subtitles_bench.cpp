// Subtitle discovery in a folder of 100 000 entries (one listing, no look-up
// per entry that is not kept; the target is well under a second), and the
// detector's cost on typical subtitle files. The detection accuracy and the
// comparison with the uchardet command-line tool are in detection_eval.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/charset_detector.h"
#include "subtitles/charset_catalogue.h"
#include "subtitles/sub_converter.h"

namespace {

// 100 000 entries: 99 990 unrelated files ("clip-00042.jpg", ...), a few
// folders, and the movie with a handful of subtitles.
QString bigFolder() {
  // The static directory and the static lambda result build the 100 000 entries once per process,
  // on the first call; every later benchmark argument and iteration reuses them, and the directory
  // is removed at process exit.
  static QTemporaryDir dir;
  static const bool made = [] {
    const QByteArray base = QFile::encodeName(dir.path());
    for (int i = 0; i < 99990; ++i) {
      // Indices are zero-padded to five digits, so i = 42 gives "clip-00042"; every index with i %
      // 3 == 0 (0, 3, 6, ...) gets ".srt", the others ".jpg".
      const QByteArray name = base + "/clip-" + QByteArray::number(i).rightJustified(5, '0') +
                              (i % 3 ? ".jpg" : ".srt");
      // A raw open and close creates each empty file without a QFile per entry; a failed create is
      // skipped silently.
      const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
      if (fd >= 0) ::close(fd);
    }
    for (int i = 0; i < 4; ++i) QDir().mkpath(dir.path() + QStringLiteral("/folder%1").arg(i));
    for (const char* name : {"Movie.mkv", "Movie.idx", "Movie.sub"}) {
      QFile f(dir.path() + "/" + name);
      f.open(QIODevice::WriteOnly);
    }
    // The three subtitles hold one cue with non-ASCII single bytes, and one name differs from the
    // movie only in letter case.
    for (const char* name : {"Movie.srt", "Movie.en.srt", "movie.chs.ass"}) {
      QFile f(dir.path() + "/" + name);
      f.open(QIODevice::WriteOnly);
      f.write(
          "1\r\n00:00:01,000 --> 00:00:02,000\r\nGr\xfc\xdf"
          "e aus K\xf6ln\r\n\r\n");
    }
    return true;
  }();
  (void)made;
  return dir.path();
}

void BM_DiscoveryIn100000EntryFolder(benchmark::State& state) {
  const QString movie = bigFolder() + "/Movie.mkv";
  subtitles::SubConverter converter;
  for (auto _ : state) {
    std::optional<QString> index;
    const auto map = converter.getCPFromMoviePath(movie, int(state.range(0)), &index);
    // Argument 0 must give exactly 1 map entry and argument 1 exactly 3, and the index must be
    // set; anything else marks the run as failed instead of reporting its time.
    if (map.size() != (state.range(0) == 0 ? 1 : 3) || !index) state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(map);
  }
  // Counting the folder's 100 000 entries per iteration makes the reported rate entries per
  // second.
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DiscoveryIn100000EntryFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

QByteArray subtitleIn(const char* charset, const QString& line, int cues) {
  QString text;
  // Start and end both use i % 60 seconds, so the timing wraps: cue 61 starts again at 00:00:00.
  for (int i = 0; i < cues; ++i) {
    text += QStringLiteral("%1\r\n00:00:%2,000 --> 00:00:%3,000\r\n%4\r\n\r\n")
                .arg(i + 1)
                .arg(i % 60)
                .arg(i % 60)
                .arg(line);
  }
  // If encoding fails, value_or gives an empty array, and the detector is then timed on empty
  // input.
  return subtitles::encodeText(text, subtitles::encodingForIanaName(QString::fromLatin1(charset)))
      .value_or(QByteArray());
}

void detectLoop(benchmark::State& state, const QByteArray& bytes) {
  // The detector is built once outside the timed loop, so each iteration reuses the same object.
  platform::CharsetDetector detector;
  for (auto _ : state) {
    detector.analyzeBytes(bytes);
    // Handing the result to DoNotOptimize keeps the analysis from being optimized away.
    benchmark::DoNotOptimize(detector.MIMECharset());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_DetectUtf8(benchmark::State& state) {
  detectLoop(state, subtitleIn("UTF-8",
                               QStringLiteral("Съешь же ещё этих мягких французских булок"), 800));
}
BENCHMARK(BM_DetectUtf8);

void BM_DetectWindows1251(benchmark::State& state) {
  detectLoop(state, subtitleIn("windows-1251",
                               QStringLiteral("Съешь же ещё этих мягких французских булок"), 800));
}
BENCHMARK(BM_DetectWindows1251);

void BM_DetectGbk(benchmark::State& state) {
  detectLoop(
      state,
      subtitleIn("GBK", QStringLiteral("这是一个中文字幕文件，用来测试编码的检测和转换。"), 800));
}
BENCHMARK(BM_DetectGbk);

// Three cues give a short input, unlike the 800-cue cases.
void BM_DetectWindows1252ThreeCues(benchmark::State& state) {
  detectLoop(state, subtitleIn("windows-1252",
                               QStringLiteral("Größere Änderungen wurden übernommen."), 3));
}
BENCHMARK(BM_DetectWindows1252ThreeCues);

}  // namespace

BENCHMARK_MAIN();
