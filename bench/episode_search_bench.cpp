// Episode search in a folder of 100 000 files: the whole search, next and
// previous, found and not found, against the bare directory listing it needs.
// Each search must list the folder once ("listings" counter) and take under
// 100 ms; five repetitions each, because the listing alone varies with the
// load of the machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "player/episode_search.h"
#include "player/folder_lister.h"

namespace {

constexpr int kFiles = 100000;

QString episodeName(int season, int episode) {
  return QString::asprintf("Show.2019.S%02dE%06d.1080p.x264.mkv", season, episode);
}

// 100 000 episodes of one season, created once: every name shares a long
// prefix with every candidate, the worst case for the prefix comparisons.
const QTemporaryDir& folder() {
  static QTemporaryDir* dir = [] {
    auto* d = new QTemporaryDir;
    if (!d->isValid()) {
      std::fprintf(stderr, "cannot create the benchmark folder\n");
      std::exit(1);
    }
    for (int i = 1; i <= kFiles; ++i) {
      const QByteArray path = QFile::encodeName(d->filePath(episodeName(1, i)));
      const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) {
        std::perror("open");
        std::exit(1);
      }
      ::close(fd);
    }
    return d;
  }();
  return *dir;
}

void runSearch(benchmark::State& state, const QString& current, bool next, bool expectFound) {
  const QString path = folder().filePath(current);
  int listings = 0;
  const player::EpisodeSearch search([&](const QString& f) {
    ++listings;
    return player::listFolderInDirectoryOrder(f);
  });
  for (auto _ : state) {
    const auto found = next ? search.nextEpisode(path) : search.previousEpisode(path);
    if (found.has_value() != expectFound) state.SkipWithError("unexpected search result");
    benchmark::DoNotOptimize(found);
  }
  state.counters["listings"] = benchmark::Counter(listings, benchmark::Counter::kAvgIterations);
}

void BM_ListFolderOnly(benchmark::State& state) {
  for (auto _ : state) {
    const QStringList names = player::listFolderInDirectoryOrder(folder().path());
    if (names.size() != kFiles) state.SkipWithError("wrong number of entries");
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_ListFolderOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_NextEpisodeFound(benchmark::State& state) {
  runSearch(state, episodeName(1, 50000), true, true);
}
BENCHMARK(BM_NextEpisodeFound)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The last episode: every candidate of every digit run is tried and fails.
void BM_NextEpisodeNotFound(benchmark::State& state) {
  runSearch(state, episodeName(1, kFiles), true, false);
}
BENCHMARK(BM_NextEpisodeNotFound)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_PreviousEpisodeFound(benchmark::State& state) {
  runSearch(state, episodeName(1, 50000), false, true);
}
BENCHMARK(BM_PreviousEpisodeFound)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// Season 2 episode 1: the roll-back scans all 100 000 files for the largest
// episode of season 1.
void BM_PreviousEpisodeSeasonRollBack(benchmark::State& state) {
  runSearch(state, episodeName(2, 1), false, true);
}
BENCHMARK(BM_PreviousEpisodeSeasonRollBack)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  folder();  // made before the clock runs
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
