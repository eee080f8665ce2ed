#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a call on the main thread, so a
// polite kill, Ctrl-C or a closed terminal quit the application in order
// (its position saved) instead of ending it on the spot.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace app {

class QuitSignals : public QObject {
  Q_OBJECT
 public:
  // `quit` runs on the main thread once per signal received. One instance at
  // a time; the signals get their default handling back when it goes.
  explicit QuitSignals(std::function<void()> quit);
  ~QuitSignals() override;

 private:
  std::function<void()> quit_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace app
