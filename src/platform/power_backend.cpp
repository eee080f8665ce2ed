/*
 * Gives each power assertion type its fixed name; a value outside the three enumerators falls past
 * the switch to an empty string.
 */
#include "platform/power_backend.h"

namespace platform {

const char* powerAssertionTypeName(PowerAssertionType type) {
  switch (type) {
    case PowerAssertionType::kNoDisplaySleep:
      return "NoDisplaySleepAssertion";
    case PowerAssertionType::kPreventUserIdleDisplaySleep:
      return "PreventUserIdleDisplaySleep";
    case PowerAssertionType::kPreventUserIdleSystemSleep:
      return "PreventUserIdleSystemSleep";
  }
  return "";
}

}  // namespace platform
