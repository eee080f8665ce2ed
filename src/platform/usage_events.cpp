/*
 * Counts reported events by name and keeps the last parameters of each name in two process-wide
 * maps behind one mutex, logging each report at info level.
 */
#include "platform/usage_events.h"

#include <mutex>

#include "platform/log.h"

namespace platform {
namespace {

std::mutex countsMutex;
QMap<QString, int> counts;                  // guarded by countsMutex
QMap<QString, QVariantMap> lastParameters;  // guarded by countsMutex

void count(const QString& name) {
  std::lock_guard lock(countsMutex);
  ++counts[name];
}

}  // namespace

void reportEvent(const QString& name) {
  count(name);
  SV_LOG_INFO("Track event: %@", name);
}

void reportEvent(const QString& name, const QVariantMap& parameters) {
  // An empty parameter map counts as a plain event and leaves any parameters stored for that name
  // as they were.
  if (parameters.isEmpty()) {
    reportEvent(name);
    return;
  }
  count(name);
  {
    std::lock_guard lock(countsMutex);
    lastParameters[name] = parameters;
  }
  SV_LOG_INFO("Track event: %@ with param", name);
}

int eventCount(const QString& name) {
  std::lock_guard lock(countsMutex);
  // A name that was never reported gives 0 from QMap::value.
  return counts.value(name);
}

QMap<QString, int> eventCounts() {
  std::lock_guard lock(countsMutex);
  return counts;
}

QVariantMap lastEventParameters(const QString& name) {
  std::lock_guard lock(countsMutex);
  return lastParameters.value(name);
}

void resetEventCounts() {
  std::lock_guard lock(countsMutex);
  counts.clear();
  lastParameters.clear();
}

}  // namespace platform
