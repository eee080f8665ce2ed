#pragma once
// Keeps the machine awake while media plays: the player controller's
// power-save switch. Preventing sleep takes one assertion (display sleep for
// video, system sleep for audio only) and declares user activity; allowing
// sleep declares user activity once more and gives the assertion up. A second
// "prevent" while an assertion is held, and an "allow" while none is held, do
// nothing, so callers may repeat them freely (the controller prevents after
// every seek).
//
// Threads: main thread only.
// Blocking: each call may wait for the power services, at most two D-Bus
// calls of DbusPowerBackend::kCallTimeoutMs each.
// Failures are only logged (info): "Declare user activity failed.",
// "Can't disable powersave"; nothing is held after a failed prevent, so the
// next prevent tries again.

#include <cstdint>
#include <memory>

#include "platform/power_backend.h"

namespace platform {

class SleepInhibitor {
 public:
  // The name user activity is declared under, and the assertions' name.
  static constexpr const char* kActivityName = "Solvimedia is running.";
  static constexpr const char* kAssertionName = "Solvimedia is in playback.";

  // Uses the desktop's D-Bus services (DbusPowerBackend).
  SleepInhibitor();
  explicit SleepInhibitor(std::unique_ptr<PowerBackend> backend);
  // Releases the assertion if one is held.
  ~SleepInhibitor();
  SleepInhibitor(const SleepInhibitor&) = delete;
  SleepInhibitor& operator=(const SleepInhibitor&) = delete;

  // allowSleep false: prevent sleep (display sleep when `hasVideoTrack`,
  // else system sleep) unless an assertion is held. allowSleep true: allow
  // it again if an assertion is held. `hasVideoTrack` is read only when
  // preventing.
  void enablePowerSave(bool allowSleep, bool hasVideoTrack);

  // True exactly while an assertion is held.
  bool isHoldingAssertion() const { return assertion_ != 0; }

 private:
  void preventSleep(bool hasVideoTrack);
  void allowSleep();

  std::unique_ptr<PowerBackend> backend_;
  std::uint32_t assertion_ = 0;  // the backend's id; 0 = none held
};

}  // namespace platform
