/*
 * Tracks the sound server's default sink on libpulse's threaded mainloop and answers, on request,
 * whether it takes AC-3 pass-through. Each question runs as a chain: query asks for server info,
 * serverInfo asks for the default sink, sinkInfo collects its formats, and finish stores the
 * answer under `mutex`, raises `done` and wakes waiters. isDigital asks from the caller's thread
 * with the loop locked, then waits on `answered` until `done` reaches its id. A failed or ended
 * connection clears the state, releases every waiter and schedules a reconnect a second later.
 */
#include "audio/ao_detector.h"

#include <pulse/pulseaudio.h>

#include <QByteArray>
#include <atomic>
#include <deque>

#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/notification_center.h"

namespace audio {

namespace {
// A lost server is looked for again this often.
constexpr pa_usec_t kRetryInterval = 1'000'000;
}  // namespace

// Everything that touches libpulse runs on its mainloop thread or with that
// loop locked; what the answers need is copied under `mutex`.
struct AODetector::Impl {
  // One question to the server: the default sink's name, then that sink's
  // description and formats. A connection answers in the order it was
  // asked, so each step's answers match the oldest question waiting there.
  struct Query {
    // Ids rise with `asked`, so a waiter compares `done` with its id to learn whether its
    // question, or a later one, is settled.
    std::uint64_t id;
    QString sink;
    QString description;
    bool digital = false;
  };

  AODetector* owner = nullptr;
  QByteArray server;
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_time_event* retry = nullptr;
  // Read on the loop thread by announce and set from any thread by the public methods, hence
  // atomic.
  std::atomic<bool> listening{true};

  mutable std::mutex mutex;
  std::condition_variable answered;
  // Shared answer state for the getters; `done` never passes `asked`, since both change only under
  // the mutex and finish only records ids already handed out.
  bool connected = false;
  QString sinkName;
  QString description;
  bool digital = false;
  std::uint64_t asked = 0;
  std::uint64_t done = 0;
  // Loop thread only.
  std::deque<Query> awaitingServer;
  std::deque<Query> awaitingSink;

  void connect();
  void dropContext();
  void scheduleRetry();
  // Loop locked. The id the answer will carry; none without a server.
  std::optional<std::uint64_t> query();
  void finish(Query query, bool answeredFully);
  void announce();

  static void stateChanged(pa_context* context, void* self);
  static void serverInfo(pa_context* context, const pa_server_info* info, void* self);
  static void sinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);
  static void subscribed(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                         void* self);
  static void retryNow(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                       void* self);
};

void AODetector::Impl::connect() {
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
  // A failure to create the context is retried later rather than reported.
  context = pa_context_new(api, "Solvimedia");
  if (!context) {
    scheduleRetry();
    return;
  }
  pa_context_set_state_callback(context, &Impl::stateChanged, this);
  // An empty server string becomes nullptr, letting libpulse pick the session default;
  // PA_CONTEXT_NOAUTOSPAWN keeps it from starting a server.
  if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(),
                         PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    dropContext();
    scheduleRetry();
  }
}

void AODetector::Impl::dropContext() {
  // Answers of the old connection never come.
  awaitingServer.clear();
  awaitingSink.clear();
  if (!context) return;
  // Callbacks are unset before disconnecting, so the state change that causes does not reach
  // stateChanged.
  pa_context_set_state_callback(context, nullptr, nullptr);
  pa_context_set_subscribe_callback(context, nullptr, nullptr);
  pa_context_disconnect(context);
  pa_context_unref(context);
  context = nullptr;
}

void AODetector::Impl::scheduleRetry() {
  // At most one retry timer exists; repeated failures share it.
  if (retry) return;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
  struct timeval when {};
  // kRetryInterval is in microseconds, so `when` lands one second from now.
  pa_timeval_add(pa_gettimeofday(&when), kRetryInterval);
  retry = api->time_new(api, &when, &Impl::retryNow, this);
}

void AODetector::Impl::retryNow(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                                void* self) {
  auto* impl = static_cast<Impl*>(self);
  // The one-shot event is freed and `retry` cleared before reconnecting, so a new failure can
  // schedule a fresh timer.
  api->time_free(event);
  impl->retry = nullptr;
  // A context left failed or terminated is discarded before a new one is made.
  impl->dropContext();
  impl->connect();
}

void AODetector::Impl::stateChanged(pa_context* context, void* self) {
  auto* impl = static_cast<Impl*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
      {
        std::lock_guard lock(impl->mutex);
        impl->connected = true;
      }
      SV_LOG_INFO("connected to the sound server");
      // Server and sink events each start a new question, so a change of default sink is noticed
      // without polling.
      pa_context_set_subscribe_callback(context, &Impl::subscribed, impl);
      pa_operation* operation =
          pa_context_subscribe(context,
                               static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER |
                                                                   PA_SUBSCRIPTION_MASK_SINK),
                               nullptr, nullptr);
      if (operation) pa_operation_unref(operation);
      // The first question after connecting fills the state; nobody waits on its id.
      impl->query();
      break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
      bool wasConnected = false;
      {
        std::lock_guard lock(impl->mutex);
        wasConnected = impl->connected;
        impl->connected = false;
        impl->sinkName.clear();
        impl->description.clear();
        impl->digital = false;
        // Whoever waits for an answer gets "not digital" now.
        impl->done = impl->asked;
      }
      // The pending queues belong to the loop thread and are cleared outside the lock.
      impl->awaitingServer.clear();
      impl->awaitingSink.clear();
      impl->answered.notify_all();
      // Only the loss of a working connection is announced; a failed first attempt just retries.
      if (wasConnected) {
        SV_LOG_INFO("the sound server went away");
        impl->announce();
      }
      impl->scheduleRetry();
      break;
    }
    default:
      break;
  }
}

std::optional<std::uint64_t> AODetector::Impl::query() {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex);
    // Without a connection no id is used, so isDigital can return at once.
    if (!connected) return std::nullopt;
    id = ++asked;
  }
  pa_operation* operation = pa_context_get_server_info(context, &Impl::serverInfo, this);
  if (!operation) {
    // A request that cannot be sent settles its id at once and leaves the stored answer unchanged.
    finish(Query{id, {}, {}, false}, false);
    return id;
  }
  pa_operation_unref(operation);
  // Answers come in request order, so the question joins the back and serverInfo takes the front.
  awaitingServer.push_back(Query{id, {}, {}, false});
  return id;
}

void AODetector::Impl::serverInfo(pa_context* from, const pa_server_info* info, void* self) {
  auto* impl = static_cast<Impl*>(self);
  // Answers from a dropped context, or with no question queued, are ignored.
  if (from != impl->context || impl->awaitingServer.empty()) return;
  Query question = std::move(impl->awaitingServer.front());
  impl->awaitingServer.pop_front();
  if (!info || !info->default_sink_name || !*info->default_sink_name) {
    // No default sink: no output at all.
    impl->finish(std::move(question), info != nullptr);
    return;
  }
  question.sink = QString::fromUtf8(info->default_sink_name);
  pa_operation* operation =
      pa_context_get_sink_info_by_name(from, info->default_sink_name, &Impl::sinkInfo, impl);
  if (!operation) {
    impl->finish(std::move(question), false);
    return;
  }
  pa_operation_unref(operation);
  impl->awaitingSink.push_back(std::move(question));
}

void AODetector::Impl::sinkInfo(pa_context* from, const pa_sink_info* info, int eol, void* self) {
  auto* impl = static_cast<Impl*>(self);
  if (from != impl->context || impl->awaitingSink.empty()) return;
  Query& question = impl->awaitingSink.front();
  if (eol != 0) {
    // The end of the list, or an error (the sink went between the two calls).
    Query finished = std::move(question);
    impl->awaitingSink.pop_front();
    // A positive eol is a normal end and stores the answer; a negative one only settles the id.
    impl->finish(std::move(finished), eol > 0);
    return;
  }
  if (!info) return;
  // The sink's name stands in when it has no description.
  question.description = QString::fromUtf8(info->description ? info->description : info->name);
  // Any format that is AC-3 in IEC 61937 sets the flag; no other format clears it.
  for (uint8_t i = 0; i < info->n_formats; ++i) {
    if (info->formats[i] && info->formats[i]->encoding == PA_ENCODING_AC3_IEC61937) {
      question.digital = true;
    }
  }
}

void AODetector::Impl::finish(Query question, bool answeredFully) {
  bool changed = false;
  {
    std::lock_guard lock(mutex);
    if (answeredFully) {
      // Only a change of name, description or flag is announced; a repeated answer stays silent.
      changed = question.sink != sinkName || question.digital != digital ||
                question.description != description;
      sinkName = question.sink;
      description = question.description;
      digital = question.digital;
    }
    // max keeps `done` from moving back: id 3 may fail at once while id 2 still waits for its
    // sink, and finishing 2 then leaves `done` at 3.
    done = std::max(done, question.id);
  }
  answered.notify_all();
  // Logging and announcing happen after the mutex is released, and announce only queues work for
  // the main thread.
  if (changed) {
    SV_LOG_INFO("Device Changed: %s (%s), %s", qUtf8Printable(question.description),
                qUtf8Printable(question.sink), question.digital ? "digital" : "not digital");
  }
  if (changed) announce();
}

void AODetector::Impl::subscribed(pa_context*, pa_subscription_event_type_t type, uint32_t,
                                  void* self) {
  // Only the facility bits are tested, so new, change and remove events all ask again.
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  if (facility == PA_SUBSCRIPTION_EVENT_SERVER || facility == PA_SUBSCRIPTION_EVENT_SINK) {
    static_cast<Impl*>(self)->query();
  }
}

void AODetector::Impl::announce() {
  if (!listening) return;
  AODetector* sender = owner;
  // Observers are the window's: they run on the main thread.
  platform::runOnMain([sender] {
    platform::NotificationCenter::defaultCenter().post(kDefaultAudioDeviceChangedNotification,
                                                       sender);
  });
}

// --- the detector ---------------------------------------------------------------

AODetector& AODetector::defaultDetector() {
  // Function-local static: built on the first call and destroyed at program exit.
  static AODetector detector;
  return detector;
}

AODetector::AODetector(const QString& server) : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  impl_->server = server.toUtf8();
  impl_->loop = pa_threaded_mainloop_new();
  pa_threaded_mainloop_set_name(impl_->loop, "pulse");
  pa_threaded_mainloop_lock(impl_->loop);
  // The first connect runs with the loop locked before the loop thread starts, so no callback runs
  // ahead of this setup.
  impl_->connect();
  pa_threaded_mainloop_unlock(impl_->loop);
  pa_threaded_mainloop_start(impl_->loop);
}

AODetector::~AODetector() {
  // Turned off first so that nothing is posted during teardown.
  impl_->listening = false;
  pa_threaded_mainloop_lock(impl_->loop);
  if (impl_->retry) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(impl_->loop);
    // The pending retry is freed under the lock so retryNow cannot reconnect during teardown.
    api->time_free(impl_->retry);
    impl_->retry = nullptr;
  }
  impl_->dropContext();
  pa_threaded_mainloop_unlock(impl_->loop);
  // The lock is released before stopping, because stopping waits for the loop thread.
  pa_threaded_mainloop_stop(impl_->loop);
  pa_threaded_mainloop_free(impl_->loop);
}

bool AODetector::isDigital(std::chrono::milliseconds limit) {
  // Question ids start at 1: 0 is "not asked" (no server).
  std::uint64_t id = 0;
  pa_threaded_mainloop_lock(impl_->loop);
  // Asks only when a context exists; query itself gives none while the context is not yet ready.
  if (impl_->context) id = impl_->query().value_or(0);
  pa_threaded_mainloop_unlock(impl_->loop);
  std::unique_lock lock(impl_->mutex);
  // With id 0 nothing was asked, so the answer is false without waiting.
  if (id == 0) return false;
  // Wakes once this or a later question is settled, including when a lost connection sets `done`
  // to `asked`.
  if (!impl_->answered.wait_for(lock, limit, [&] { return impl_->done >= id; })) {
    SV_LOG_INFO("the sound server did not answer within %lld ms: not digital",
                static_cast<long long>(limit.count()));
    return false;
  }
  // A settled id alone is not enough: a lost connection settles it with `connected` false.
  return impl_->connected && impl_->digital;
}

QString AODetector::deviceName() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->description;
}

QString AODetector::sinkName() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->sinkName;
}

bool AODetector::isConnected() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connected;
}

void AODetector::startListening() { impl_->listening = true; }

void AODetector::stopListening() { impl_->listening = false; }

bool AODetector::isListening() const { return impl_->listening; }

}  // namespace audio
