#include "engine/engine_extensions.h"

#include <pthread.h>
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
struct sigaction previous[sizeof kTrappedSignals / sizeof kTrappedSignals[0]];
std::atomic<bool> trapArmed{false};
pthread_t trapThread;

void trapHandler(int signal) {
  if (trapArmed.load() && pthread_equal(pthread_self(), trapThread)) siglongjmp(catch_env, signal);
  // Not the teardown's crash: behave as if the trap were not there.
  for (size_t i = 0; i < sizeof kTrappedSignals / sizeof kTrappedSignals[0]; ++i) {
    if (kTrappedSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
  }
  raise(signal);
}

}  // namespace

sigjmp_buf catch_env;

void SetPlayerProto(EnginePlayer* p) { player = p; }
EnginePlayer* registeredPlayer() { return player; }

void ForceUseCompatibleRenderer(bool force) { compatible = force; }
bool compatibleRendererForced() { return compatible; }

void lock_mutex() { videoMutex.lock(); }
void unlock_mutex() { videoMutex.unlock(); }
bool try_lock_mutex() { return videoMutex.try_lock(); }

void set_signal_handler() {
  trapThread = pthread_self();
  struct sigaction action {};
  action.sa_handler = trapHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER;
  for (size_t i = 0; i < sizeof kTrappedSignals / sizeof kTrappedSignals[0]; ++i) {
    sigaction(kTrappedSignals[i], &action, &previous[i]);
  }
  trapArmed = true;
}

void restore_signal_handler() {
  if (!trapArmed.exchange(false)) return;
  for (size_t i = 0; i < sizeof kTrappedSignals / sizeof kTrappedSignals[0]; ++i) {
    sigaction(kTrappedSignals[i], &previous[i], nullptr);
  }
}

void set_uninit_video(int mode) { uninitMode = mode; }
int uninit_video_mode() { return uninitMode; }

}  // namespace engine
