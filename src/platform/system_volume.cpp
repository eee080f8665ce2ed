/*
 * Reads and changes the default PulseAudio sink's volume, with one short blocking session per
 * call. PulseSession owns a private main loop and context and keeps one deadline, set when it is
 * built, for connecting and for every later wait. readDefaultSink first asks the server for the
 * default sink's name, then for that sink's volume, and fills a SinkVolume. The public calls
 * convert between pa_volume_t and percent, and the change also sends a set-volume request before
 * the session disconnects.
 */
#include "platform/system_volume.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/log.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// One blocking conversation with the sound server on a private main loop.
class PulseSession {
 public:
  // The deadline covers the whole session, not each step, so a slow connect leaves less time for
  // the queries that follow.
  PulseSession() : deadline_(Clock::now() + std::chrono::milliseconds(SystemVolume::kTimeoutMs)) {
    loop_ = pa_mainloop_new();
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "Solvimedia");
  }
  ~PulseSession() {
    // The context is disconnected and released before the main loop it was created on is freed.
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_mainloop_free(loop_);
  }
  PulseSession(const PulseSession&) = delete;
  PulseSession& operator=(const PulseSession&) = delete;

  pa_context* context() const { return context_; }

  // Connects without starting a server of our own.
  bool connect() {
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    // Stops once the context is ready, has failed or has ended; only the ready state counts as
    // connected, so a timeout, a loop error or a failed state all give false.
    return runUntil([this] {
             const pa_context_state_t state = pa_context_get_state(context_);
             return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
           }) &&
           pa_context_get_state(context_) == PA_CONTEXT_READY;
  }

  // Runs `operation` (already started, or null) until `done` or the deadline.
  template <class Done>
  bool wait(pa_operation* operation, Done done) {
    if (!operation) return false;
    const bool finished = runUntil(done);
    // On a timeout the pending operation is cancelled, so its callback is not called afterwards.
    if (!finished) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return finished;
  }

  const char* error() const { return pa_strerror(pa_context_errno(context_)); }

 private:
  template <class Done>
  bool runUntil(Done done) {
    while (!done()) {
      // The time left bounds each poll, so one prepare, poll and dispatch round never waits past
      // the deadline; if any of the three fails, the wait ends unfinished.
      const auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) return false;
      if (pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0 ||
          pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0) {
        return false;
      }
    }
    return true;
  }

  Clock::time_point deadline_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

// The default sink as the server reports it.
struct SinkVolume {
  bool done = false;
  bool found = false;
  std::string name;
  pa_cvolume volume{};
};

int percentOf(pa_volume_t volume) {
  // PA_VOLUME_NORM counts as 100 percent: a volume at half of it gives 50, and volumes above it
  // give more than 100.
  return static_cast<int>(std::lround(static_cast<double>(volume) * 100.0 / PA_VOLUME_NORM));
}

// Reads the default sink's name and volume; false (with a log line) on failure.
bool readDefaultSink(PulseSession& session, SinkVolume& sink) {
  if (!session.connect()) {
    SV_LOG_INFO("The system volume is not reachable: %s", session.error());
    return false;
  }
  struct ServerAnswer {
    bool done = false;
    std::string defaultSink;
  } server;
  const bool answered = session.wait(pa_context_get_server_info(
                                         session.context(),
                                         [](pa_context*, const pa_server_info* info, void* self) {
                                           auto* answer = static_cast<ServerAnswer*>(self);
                                           // The callback may get a null info; it still sets done
                                           // so the wait ends, and the empty name then reads as no
                                           // default output.
                                           if (info && info->default_sink_name)
                                             answer->defaultSink = info->default_sink_name;
                                           answer->done = true;
                                         },
                                         &server),
                                     [&] { return server.done; });
  if (!answered || server.defaultSink.empty()) {
    SV_LOG_INFO("The system volume is not reachable: the sound server names no default output");
    return false;
  }
  sink.name = server.defaultSink;
  const bool listed =
      session.wait(pa_context_get_sink_info_by_name(
                       session.context(), sink.name.c_str(),
                       [](pa_context*, const pa_sink_info* info, int eol, void* self) {
                         auto* answer = static_cast<SinkVolume*>(self);
                         // The callback runs once for each matching sink and then once more with
                         // eol set; done waits for that last call, while found records whether a
                         // sink came in between.
                         if (eol != 0) {
                           answer->done = true;
                           return;
                         }
                         if (info) {
                           answer->volume = info->volume;
                           answer->found = true;
                         }
                       },
                       &sink),
                   [&] { return sink.done; });
  if (!listed || !sink.found) {
    SV_LOG_INFO("The system volume is not reachable: the output %s is gone", sink.name);
    return false;
  }
  return true;
}

}  // namespace

std::optional<int> SystemVolume::defaultSinkVolume() {
  PulseSession session;
  SinkVolume sink;
  if (!readDefaultSink(session, sink)) return std::nullopt;
  return percentOf(pa_cvolume_max(&sink.volume));
}

std::optional<int> SystemVolume::changeDefaultSinkVolumeBy(int delta) {
  PulseSession session;
  SinkVolume sink;
  if (!readDefaultSink(session, sink)) return std::nullopt;
  // Example: a sink at 72 percent with delta +5 becomes 77; one at 120 with +5 is clamped to 100,
  // and one at 3 with -5 to 0.
  const int target = std::clamp(percentOf(pa_cvolume_max(&sink.volume)) + delta, 0, 100);
  // Starting from the sink's own volume keeps its channel count, and every channel gets the same
  // target.
  pa_cvolume volume = sink.volume;
  pa_cvolume_set(&volume, volume.channels,
                 static_cast<pa_volume_t>(std::lround(target / 100.0 * PA_VOLUME_NORM)));
  struct SetAnswer {
    bool done = false;
    bool success = false;
  } set;
  const bool answered = session.wait(pa_context_set_sink_volume_by_name(
                                         session.context(), sink.name.c_str(), &volume,
                                         [](pa_context*, int success, void* self) {
                                           auto* answer = static_cast<SetAnswer*>(self);
                                           answer->success = success != 0;
                                           answer->done = true;
                                         },
                                         &set),
                                     [&] { return set.done; });
  if (!answered || !set.success) {
    // A request that timed out and a change the server refused both end here.
    SV_LOG_INFO("The system volume could not be set: %s", session.error());
    return std::nullopt;
  }
  return target;
}

}  // namespace platform
