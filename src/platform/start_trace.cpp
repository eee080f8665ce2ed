#include "platform/start_trace.h"

#include <time.h>

#include <QByteArray>
#include <QtGlobal>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace platform {

namespace {

long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

struct Trace {
  std::mutex mutex;
  long long originNs = monotonicNs();
  long long playerNs = originNs;
  bool begun = false;
  std::set<std::string> written;
  std::vector<std::pair<const char*, double>> pending;  // stage, ms
};

Trace& trace() {
  static Trace t;
  return t;
}

}  // namespace

void beginStartTrace() {
  Trace& t = trace();
  bool ok = false;
  const long long launched = qgetenv(kStartTimeVariable).toLongLong(&ok);
  qunsetenv(kStartTimeVariable);
  std::lock_guard lock(t.mutex);
  t.begun = true;
  t.playerNs = monotonicNs();
  // A value from a launcher this process did not come from (a later
  // clock) is not taken.
  if (ok && launched > 0 && launched <= t.playerNs) t.originNs = launched;
}

void markStart(const char* stage) {
  Trace& t = trace();
  const long long now = monotonicNs();
  auto ms = [&](long long at) { return static_cast<double>(at - t.originNs) / 1e6; };
  std::lock_guard lock(t.mutex);
  if (!t.written.insert(stage).second) return;
  // The first two stages come with the first mark: a command that does one
  // job (--version, --probe) leaves no start trace behind.
  if (t.begun && t.written.insert(start_stage::kCommand).second) {
    t.pending.push_back({start_stage::kCommand, 0.0});
    t.written.insert(start_stage::kPlayer);
    t.pending.push_back({start_stage::kPlayer, ms(t.playerNs)});
  }
  t.pending.push_back({stage, ms(now)});
  // Stages before the log file is open wait for it.
  if (Logger::shared().logFiles().isEmpty()) return;
  for (const auto& [name, at] : t.pending) SV_LOG_DEBUG("Start: %s after %.1f ms", name, at);
  t.pending.clear();
}

}  // namespace platform
