/*
 * Turns POSIX signals into a callback on the main thread through a pipe: the handler writes the
 * signal number as one byte, and a socket notifier on the read end wakes the event loop, which
 * drains the pipe and calls quit. The pipe is file-scope state shared by the handler and the
 * single instance.
 */
#include "app/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/log.h"

namespace app {
namespace {

int signalPipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls here: one byte into the pipe.
void onSignal(int number) {
  // write may change errno, and the code the signal interrupted could read errno right after, so
  // it is put back.
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit)) {
  // If the pipe cannot be made, no handler is installed and the signals keep their default effect.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    SV_LOG_ERROR("Can't watch for quit signals: %s", std::strerror(errno));
    return;
  }
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // The pipe is non-blocking, so reading stops once it is empty and the notifier does not fire
    // again for bytes already read.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    SV_LOG_INFO("Quit signal received");
    if (quit_) quit_();
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  // Default handling comes back before the pipe closes, so no handler writes into a closed
  // descriptor.
  for (int number : kSignals) std::signal(number, SIG_DFL);
  delete notifier_;
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace app
