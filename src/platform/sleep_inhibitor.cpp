/*
 * Turns the player's power-save switch into one backend assertion, with user-activity declarations
 * where the backend supports them; assertion_ is the only state, and 0 means none is held.
 */
#include "platform/sleep_inhibitor.h"

#include "platform/log.h"
#include "platform/power_backend_dbus.h"

namespace platform {

SleepInhibitor::SleepInhibitor() : SleepInhibitor(std::make_unique<DbusPowerBackend>()) {}

SleepInhibitor::SleepInhibitor(std::unique_ptr<PowerBackend> backend)
    : backend_(std::move(backend)) {}

SleepInhibitor::~SleepInhibitor() {
  if (assertion_ != 0) backend_->releaseAssertion(assertion_);
}

// Acts only on a change of state, so repeated calls in the same direction make no backend call.
void SleepInhibitor::enablePowerSave(bool allowSleep, bool hasVideoTrack) {
  if (allowSleep) {
    if (assertion_ != 0) this->allowSleep();
  } else {
    if (assertion_ == 0) preventSleep(hasVideoTrack);
  }
}

void SleepInhibitor::preventSleep(bool hasVideoTrack) {
  // Without activity declarations, display sleep is prevented even for audio. With them, video
  // declares activity and prevents display sleep, while audio prevents only idle system sleep.
  PowerAssertionType type = PowerAssertionType::kPreventUserIdleSystemSleep;
  bool activityDeclared = false;
  if (!backend_->canDeclareUserActivity()) {
    type = PowerAssertionType::kNoDisplaySleep;
  } else if (hasVideoTrack) {
    activityDeclared = backend_->declareUserActivity(kActivityName);
    if (!activityDeclared) SV_LOG_INFO("Declare user activity failed.");
    type = PowerAssertionType::kPreventUserIdleDisplaySleep;
  }
  assertion_ = backend_->createAssertion(type, kAssertionName);
  if (assertion_ == 0) SV_LOG_INFO("Can't disable powersave");
  SV_LOG_INFO("Assertion: %@", powerAssertionTypeName(type));
  // A declaration holds nothing on this platform; there is nothing to release.
  if (activityDeclared) SV_LOG_INFO("Declare user activity released - powersave OFF.");
}

void SleepInhibitor::allowSleep() {
  bool activityDeclared = false;
  if (backend_->canDeclareUserActivity()) {
    // Restarts the idle timer, so the screen does not blank the moment playback pauses.
    activityDeclared = backend_->declareUserActivity(kActivityName);
    if (!activityDeclared) SV_LOG_INFO("Declare user activity failed.");
  }
  // Released even when the declaration failed; resetting assertion_ lets the next prevent create a
  // new assertion.
  backend_->releaseAssertion(assertion_);
  assertion_ = 0;
  if (activityDeclared) SV_LOG_INFO("Declare user activity released - powersave ON.");
}

}  // namespace platform
