// The encoding question's preview on a 200 MB subtitle (sparse, a real
// subtitle at its start): the cost of one redraw after a change of encoding,
// in the dialog itself (the pop-up's change to the preview painted) and for
// the decoding alone. The target is a redraw within 50 ms.
// Run: tools/with-test-services build/release/bench/bench_charset_preview
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "subtitles/charset_catalogue.h"
#include "subtitles_ui/charset_query_controller.h"
#include "subtitles_ui/subtitle_preview.h"

namespace {

constexpr subtitles::EncodingId kWindows1251 = 1282;
constexpr subtitles::EncodingId kKoi8R = 2562;

// A head full of subtitle text: the preview's worst case short of binary.
QString hugeSubtitle() {
  static QTemporaryDir dir;
  static const QString path = [] {
    QString text;
    for (int i = 1; text.size() < 80 * 1024; ++i) {
      text += QStringLiteral(
                  "%1\r\n00:00:01,000 --> 00:00:02,000\r\nСъешь же ещё этих мягких "
                  "французских булок, да выпей чаю.\r\n\r\n")
                  .arg(i);
    }
    const QString p = dir.path() + "/huge.srt";
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(subtitles::encodeText(text, kWindows1251).value_or(QByteArray()));
    f.resize(qint64(200) * 1024 * 1024);
    return p;
  }();
  return path;
}

void BM_ReadHead(benchmark::State& state) {
  const QString path = hugeSubtitle();
  for (auto _ : state) benchmark::DoNotOptimize(subtitles_ui::readHead(path));
}
BENCHMARK(BM_ReadHead)->Unit(benchmark::kMicrosecond);

void BM_PreviewLines(benchmark::State& state) {
  const QByteArray head = subtitles_ui::readHead(hugeSubtitle());
  const subtitles::EncodingId encoding = subtitles::EncodingId(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(subtitles_ui::previewLines(head, encoding));
}
// windows-1251, KOI8-R, Shift_JIS (many invalid pairs: the lossy path), UTF-16LE.
BENCHMARK(BM_PreviewLines)
    ->Arg(1282)
    ->Arg(2562)
    ->Arg(2561)
    ->Arg(335544576)
    ->Unit(benchmark::kMicrosecond);

void BM_PreviewLinesBinary(benchmark::State& state) {
  QByteArray noise(subtitles_ui::kPreviewHeadBytes, Qt::Uninitialized);
  std::uint32_t x = 2463534242u;
  for (char& c : noise) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x);
  }
  const subtitles::EncodingId encoding = subtitles::EncodingId(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(subtitles_ui::previewLines(noise, encoding));
}
BENCHMARK(BM_PreviewLinesBinary)->Arg(1282)->Arg(2561)->Arg(1586)->Unit(benchmark::kMicrosecond);

// The dialog on screen: each change of the pop-up until the preview is
// painted again, alternating windows-1251 and KOI8-R.
void measureDialogRedraw() {
  subtitles_ui::CharsetQueryController question;
  std::vector<double> ms;
  QTimer::singleShot(200, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* popup = dialog->findChild<QComboBox*>("charsetListPopup");
    auto* preview = dialog->findChild<QPlainTextEdit*>("previewText");
    for (int i = 0; popup && preview && i < 40; ++i) {
      QElapsedTimer t;
      t.start();
      popup->setCurrentIndex(popup->findData(QVariant::fromValue(i % 2 ? kWindows1251 : kKoi8R)));
      preview->viewport()->repaint();
      ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  question.askForSubEncoding(hugeSubtitle(), "windows-1251", 0.5f);
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  std::printf(
      "dialog redraw after a change of encoding (200 MB file, %zu changes): median %.2f ms, "
      "max %.2f ms\n",
      ms.size(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  measureDialogRedraw();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
