/*
 * Swaps HOME and the XDG home variables to folders in a temporary directory for the object's
 * lifetime, restoring them in the destructor. processEventsUntil polls a condition while letting
 * Qt events run.
 */
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace testsupport {
namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                  "XDG_CACHE_HOME"};
}

TempHome::TempHome() {
  // qgetenv gives a null array for an unset variable, so the destructor can tell unset from
  // set-but-empty.
  for (const char* name : kVariables) saved_[name] = qgetenv(name);
  qputenv("HOME", path().toUtf8());
  qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
  qputenv("XDG_DATA_HOME", dataHome().toUtf8());
  qputenv("XDG_STATE_HOME", stateHome().toUtf8());
  qputenv("XDG_CACHE_HOME", (path() + "/cache").toUtf8());
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value.isNull()) {
      qunsetenv(name.c_str());
    } else {
      qputenv(name.c_str(), value);
    }
  }
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // done() is always checked at least once, even with a zero timeout.
    if (timer.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace testsupport
