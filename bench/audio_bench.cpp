// What the audio output detector's answer before a playback costs, with the
// sound server up (the session's own: run under tools/with-test-services or
// a desktop session) and with no server at all.
//   build/release/bench/bench_audio

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>

#include "audio/ao_detector.h"

namespace {

void waitUntilConnected(audio::AODetector& detector) {
  for (int i = 0; i < 200 && !detector.isConnected(); ++i) QThread::msleep(10);
}

void BM_AnswerWithTheServerUp(benchmark::State& state) {
  audio::AODetector detector;
  waitUntilConnected(detector);
  if (!detector.isConnected()) {
    state.SkipWithError("no sound server: run under tools/with-test-services");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(detector.isDigital());
}
BENCHMARK(BM_AnswerWithTheServerUp)->Unit(benchmark::kMicrosecond);

void BM_AnswerWithNoServer(benchmark::State& state) {
  audio::AODetector detector(QStringLiteral("unix:/nonexistent/pulse.sock"));
  for (auto _ : state) benchmark::DoNotOptimize(detector.isDigital());
}
BENCHMARK(BM_AnswerWithNoServer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
