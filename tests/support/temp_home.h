#pragma once
// A throw-away home for one test: HOME and the XDG folders point into a
// temporary directory until the object dies.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace testsupport {

class TempHome {
 public:
  TempHome();
  ~TempHome();

  QString path() const { return dir_.path(); }
  QString configHome() const { return path() + "/config"; }
  QString dataHome() const { return path() + "/data"; }
  QString stateHome() const { return path() + "/state"; }

 private:
  QTemporaryDir dir_;
  std::map<std::string, QByteArray> saved_;
};

// Runs the Qt event loop until `done` holds or `timeout` passes; returns `done()`.
bool processEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport
