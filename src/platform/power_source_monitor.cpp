/*
 * Follows UPower's display device. The constructor subscribes to its PropertiesChanged signal and
 * starts one asynchronous GetAll; each later change updates the cached warning level and time to
 * empty. take copies whichever of the two properties a map carries, and report emits both cached
 * values together. A change that only invalidates a property starts another GetAll, and its reply
 * reports once it arrives.
 */
#include "platform/power_source_monitor.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/log.h"

namespace platform {
namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kWarningLevel = "WarningLevel";
constexpr const char* kTimeToEmpty = "TimeToEmpty";

}  // namespace

// Example: UPower level 3 (Low) gives kEarly, 4 (Critical) or 5 (Action) gives kFinal, and 0, 1, 2
// or any other number gives kNone.
BatteryWarningLevel batteryWarningLevelFromUPower(std::uint32_t upowerLevel) {
  switch (upowerLevel) {
    case 3:  // Low
      return BatteryWarningLevel::kEarly;
    case 4:  // Critical
    case 5:  // Action
      return BatteryWarningLevel::kFinal;
    default:  // Unknown, None, Discharging (a UPS on mains power failing)
      return BatteryWarningLevel::kNone;
  }
}

PowerSourceMonitor::PowerSourceMonitor(QDBusConnection systemBus, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {
  if (!bus_.isConnected()) {
    SV_LOG_INFO("No low-power warnings: the system bus cannot be reached (%@)",
                bus_.lastError().message());
    return;
  }
  // Bound to the service name: QtDBus follows its owner, so a UPower that
  // starts later is heard as well.
  subscribed_ = bus_.connect(kService, kDevicePath, kPropertiesInterface, "PropertiesChanged", this,
                             SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  if (!subscribed_) {
    SV_LOG_INFO("No low-power warnings: UPower's changes cannot be followed (%@)",
                bus_.lastError().message());
    return;
  }
  // The first read reports nothing; it only fills the cached values and sets hasRead_.
  readDevice(false);
}

PowerSourceMonitor::~PowerSourceMonitor() {
  if (subscribed_) {
    bus_.disconnect(kService, kDevicePath, kPropertiesInterface, "PropertiesChanged", this,
                    SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  }
}

void PowerSourceMonitor::readDevice(bool reportValues) {
  QDBusMessage getAll =
      QDBusMessage::createMethodCall(kService, kDevicePath, kPropertiesInterface, "GetAll");
  getAll.setArguments({QString(kDeviceInterface)});
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(getAll), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, reportValues](QDBusPendingCallWatcher* call) {
            // deleteLater rather than delete, because the watcher is still in the middle of
            // emitting this finished signal.
            call->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *call;
            if (reply.isError()) {
              // One line: a missing UPower answers every read the same way.
              if (!loggedReadFailure_) {
                SV_LOG_INFO("No low-power warnings until UPower answers: %@ %@",
                            reply.error().name(), reply.error().message());
              }
              // The flag is never cleared, not even by a later successful read, so at most one
              // read failure is logged for the monitor's life.
              loggedReadFailure_ = true;
              return;
            }
            take(reply.value());
            hasRead_ = true;
            if (reportValues) report();
          });
}

void PowerSourceMonitor::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
  // PropertiesChanged carries changes for any interface on the device path; only those of the
  // Device interface matter here.
  if (interface != QLatin1String(kDeviceInterface)) return;
  if (invalidated.contains(kWarningLevel) || invalidated.contains(kTimeToEmpty)) {
    // Changed without its new value: read the device, then report.
    take(changed);
    readDevice(true);
    return;
  }
  // A change that carries neither property emits nothing, so updates to other device properties
  // stay silent.
  if (take(changed)) report();
}

bool PowerSourceMonitor::take(const QVariantMap& properties) {
  bool found = false;
  if (const auto it = properties.find(kWarningLevel); it != properties.end()) {
    level_ = batteryWarningLevelFromUPower(it->toUInt());
    found = true;
  }
  if (const auto it = properties.find(kTimeToEmpty); it != properties.end()) {
    // Seconds as a 64-bit integer; a value that cannot be read as a number gives 0, the same as
    // "unknown".
    timeToEmpty_ = it->toLongLong();
    found = true;
  }
  return found;
}

void PowerSourceMonitor::report() { emit timeRemainingChanged(level_, timeRemaining()); }

}  // namespace platform
