#pragma once
// The machine's power management as the sleep inhibitor uses it: declaring
// user activity and holding assertions that keep the display or the system
// awake. `DbusPowerBackend` (power_backend_dbus.h) is the desktop's;
// `NullPowerBackend` grants everything and touches nothing (for tests and
// for builds without a desktop session).
//
// Threads: an instance is used from one thread (the main thread).

#include <QString>
#include <cstdint>

namespace platform {

enum class PowerAssertionType {
  kNoDisplaySleep,               // where user activity cannot be declared
  kPreventUserIdleDisplaySleep,  // video playback: screen stays on
  kPreventUserIdleSystemSleep,   // audio-only playback: the system stays up
};

// "NoDisplaySleepAssertion", "PreventUserIdleDisplaySleep", "PreventUserIdleSystemSleep".
const char* powerAssertionTypeName(PowerAssertionType type);

class PowerBackend {
 public:
  virtual ~PowerBackend() = default;

  // Whether this backend can declare user activity at all.
  virtual bool canDeclareUserActivity() const = 0;

  // Resets the idle timer as if the user had touched the machine. `name`
  // says why. May block for a bounded time; false on failure.
  virtual bool declareUserActivity(const QString& name) = 0;

  // Takes an assertion of `type`, named `name`. Returns its id (never 0), or
  // 0 on failure. May block for a bounded time. The backend owns what the
  // assertion holds until releaseAssertion(id) or its own destruction.
  virtual std::uint32_t createAssertion(PowerAssertionType type, const QString& name) = 0;

  // Gives up an assertion taken by createAssertion; unknown ids are ignored.
  virtual void releaseAssertion(std::uint32_t id) = 0;
};

class NullPowerBackend final : public PowerBackend {
 public:
  bool canDeclareUserActivity() const override { return true; }
  bool declareUserActivity(const QString&) override { return true; }
  std::uint32_t createAssertion(PowerAssertionType, const QString&) override { return ++lastId_; }
  void releaseAssertion(std::uint32_t) override {}

 private:
  std::uint32_t lastId_ = 0;
};

}  // namespace platform
