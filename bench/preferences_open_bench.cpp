// The preferences window from the request to open it until it is on screen
// with its first pane painted: the window is made (every pane, the font list
// from fontconfig, the encoding catalogue), shown, and the pane's first paint
// seen. Target: a median of 300 ms or less.
// Run: tools/with-test-services build/release/bench/bench_preferences_open
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "parameters/preference_catalogue.h"
#include "platform/preferences.h"
#include "preferences_ui/preferences_window.h"

namespace {

// Notes the first paint of the pane's contents.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

// One opening, in milliseconds; negative when the pane never painted.
double openOnce(platform::Preferences& prefs) {
  QElapsedTimer clock;
  clock.start();
  auto window = std::make_unique<preferences_ui::PreferencesWindow>(prefs);
  auto* pages = window->findChild<QStackedWidget*>("panePages");
  auto* pane = pages ? qobject_cast<QScrollArea*>(pages->currentWidget()) : nullptr;
  if (!pane || !pane->widget()) return -1;
  PaintWatch watch;
  pane->widget()->installEventFilter(&watch);
  window->show();
  QElapsedTimer limit;
  limit.start();
  while (!watch.painted && limit.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  pane->widget()->removeEventFilter(&watch);
  window.reset();
  QApplication::processEvents();
  return watch.painted ? ms : -1;
}

struct Store {
  QTemporaryDir dir;
  std::unique_ptr<platform::Preferences> prefs;
  Store() {
    prefs = std::make_unique<platform::Preferences>(dir.path() + "/prefs.conf");
    parameters::registerAllDefaults(*prefs);
  }
};

void BM_OpenPreferences(benchmark::State& state) {
  Store store;
  for (auto _ : state) {
    const double ms = openOnce(*store.prefs);
    if (ms < 0) {
      state.SkipWithError("the first pane was never painted");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
  }
}
BENCHMARK(BM_OpenPreferences)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The first opening of the process (fontconfig's and Qt's first use) and
// the median of the following ones.
void measureOpenings() {
  Store store;
  std::vector<double> ms;
  for (int i = 0; i < 21; ++i) ms.push_back(openOnce(*store.prefs));
  const double first = ms.front();
  ms.erase(ms.begin());
  std::sort(ms.begin(), ms.end());
  std::printf(
      "preferences window opened and painted: first %.1f ms, then median %.1f ms, "
      "max %.1f ms over %zu openings (target: 300 ms)\n",
      first, ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  measureOpenings();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
