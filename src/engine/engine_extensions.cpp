#include "engine/engine_extensions.h"

#include <signal.h>

#include <atomic>
#include <mutex>

namespace engine {
namespace {

std::atomic<EnginePlayer*> player{nullptr};
std::atomic<bool> compatible{false};
std::atomic<int> uninitMode{0};
std::mutex videoMutex;

constexpr int kTrappedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kTrappedCount = sizeof kTrappedSignals / sizeof kTrappedSignals[0];

// The handlers are the process's, the trap each thread's own: the first
// thread to arm installs the handlers, the last to disarm puts the previous
// ones back. Teardowns run on the main thread and on the renderer's queue,
// sometimes at the same moment.
std::mutex handlersMutex;
int armedThreads = 0;                      // guarded by handlersMutex
struct sigaction previous[kTrappedCount];  // written under handlersMutex

// Plain thread-local flags: read from the signal handler.
thread_local bool trapArmed = false;
thread_local bool trapFired = false;

void trapHandler(int signal) {
  if (trapArmed && !trapFired) {
    trapFired = true;  // a second crash before the trap is disarmed is no teardown's
    siglongjmp(catch_env, signal);
  }
  // Not a trapped teardown's crash: behave as if the trap were not there.
  for (size_t i = 0; i < kTrappedCount; ++i) {
    if (kTrappedSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
  }
  raise(signal);
}

}  // namespace

thread_local sigjmp_buf catch_env;

void SetPlayerProto(EnginePlayer* p) { player = p; }
EnginePlayer* registeredPlayer() { return player; }

void ForceUseCompatibleRenderer(bool force) { compatible = force; }
bool compatibleRendererForced() { return compatible; }

void lock_mutex() { videoMutex.lock(); }
void unlock_mutex() { videoMutex.unlock(); }
bool try_lock_mutex() { return videoMutex.try_lock(); }

void set_signal_handler() {
  if (trapArmed) return;
  std::lock_guard lock(handlersMutex);
  if (armedThreads++ == 0) {
    struct sigaction action {};
    action.sa_handler = trapHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    for (size_t i = 0; i < kTrappedCount; ++i) {
      sigaction(kTrappedSignals[i], &action, &previous[i]);
    }
  }
  trapFired = false;
  trapArmed = true;
}

void restore_signal_handler() {
  if (!trapArmed) return;
  trapArmed = false;
  trapFired = false;
  std::lock_guard lock(handlersMutex);
  if (--armedThreads == 0) {
    for (size_t i = 0; i < kTrappedCount; ++i) sigaction(kTrappedSignals[i], &previous[i], nullptr);
  }
}

void set_uninit_video(int mode) { uninitMode = mode; }
int uninit_video_mode() { return uninitMode; }

}  // namespace engine
