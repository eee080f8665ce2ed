#pragma once
// Power management through the desktop's D-Bus services:
// - user activity: session bus org.freedesktop.ScreenSaver SimulateUserActivity;
// - display sleep (video): org.freedesktop.ScreenSaver Inhibit, which answers
//   a cookie, given back with UnInhibit;
// - system sleep (audio only): system bus org.freedesktop.login1.Manager
//   Inhibit("idle:sleep", ..., "block"), which answers a file descriptor; the
//   inhibitor lasts while that descriptor is open.
//
// Threads: one thread (the main thread), the one the connections are used on.
// Blocking: every call waits for its answer at most kCallTimeoutMs; a bus
// without the service fails at once. Failures are logged (one info line with
// the D-Bus error) and returned; nothing throws.

#include <QDBusConnection>
#include <map>

#include "platform/power_backend.h"

namespace platform {

class DbusPowerBackend final : public PowerBackend {
 public:
  static constexpr int kCallTimeoutMs = 1000;
  // The application name the inhibitors are taken under.
  static constexpr const char* kApplicationName = "Solvimedia";

  // The process's own session and system buses.
  DbusPowerBackend();
  // Given connections (tests pass private buses). They must stay usable for
  // the backend's life.
  DbusPowerBackend(QDBusConnection sessionBus, QDBusConnection systemBus);
  // Releases every assertion still held.
  ~DbusPowerBackend() override;
  DbusPowerBackend(const DbusPowerBackend&) = delete;
  DbusPowerBackend& operator=(const DbusPowerBackend&) = delete;

  // Always true: the ScreenSaver interface has SimulateUserActivity.
  bool canDeclareUserActivity() const override;
  bool declareUserActivity(const QString& name) override;
  std::uint32_t createAssertion(PowerAssertionType type, const QString& name) override;
  void releaseAssertion(std::uint32_t id) override;

 private:
  struct Held {
    bool isScreenSaverCookie = false;
    std::uint32_t cookie = 0;  // the ScreenSaver's
    int fd = -1;               // logind's
  };
  void release(const Held& held);

  QDBusConnection session_;
  QDBusConnection system_;
  std::map<std::uint32_t, Held> held_;
  std::uint32_t lastId_ = 0;
};

}  // namespace platform
