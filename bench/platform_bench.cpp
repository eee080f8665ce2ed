// Costs of the calls that sit on hot paths: formatting, an asynchronous log
// line (the time poll logs), and a notification post with a few observers.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/notification_center.h"

namespace {

void BM_FormatString(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        platform::format("Track event: %@ at %.1f s, %d of %ld", "play_media", 12.5, 3, 10L));
  }
}
BENCHMARK(BM_FormatString);

void BM_AsyncInfoLine(benchmark::State& state) {
  QTemporaryDir dir;
  platform::Logger::shared().setConsoleEnabled(false);
  platform::Logger::shared().startFileLogger(dir.path());
  for (auto _ : state) SV_LOG_INFO("time pos %.2f", 1.25);
  platform::Logger::shared().flush();
  platform::Logger::shared().stopFileLogger();
}
BENCHMARK(BM_AsyncInfoLine);

void BM_PostToFiveObservers(benchmark::State& state) {
  platform::NotificationCenter center;
  int calls = 0;
  for (int i = 0; i < 5; ++i)
    center.addObserver("kZIDPlayInfoUpdatedNotification", nullptr, [&](auto&) { ++calls; });
  for (auto _ : state) center.post("kZIDPlayInfoUpdatedNotification");
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_PostToFiveObservers);

}  // namespace

BENCHMARK_MAIN();
