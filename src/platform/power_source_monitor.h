#pragma once
// The power source's remaining-time estimate and battery warning level, read
// from UPower's display device on the system bus (the composite of every
// battery, which is what the desktop's own battery indicator shows):
// org.freedesktop.UPower /org/freedesktop/UPower/devices/DisplayDevice,
// interface org.freedesktop.UPower.Device, properties "WarningLevel" and
// "TimeToEmpty". Each PropertiesChanged that touches either property is
// reported once through `timeRemainingChanged`.
//
// Threads: create, use and destroy on the main thread; the signal is emitted
// there. Blocking: nothing blocks; the device is read with asynchronous calls.
// Failures: no system bus, or no UPower on it, reports nothing and logs one
// info line saying why. Subscribed while UPower is away, the monitor still
// hears it once it appears on the bus.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>

namespace platform {

// The three battery warning levels the player tells apart.
enum class BatteryWarningLevel : int {
  kNone = 1,   // no warning
  kEarly = 2,  // the battery is low
  kFinal = 3,  // the battery is about to run out
};

// UPower's WarningLevel (0 Unknown, 1 None, 2 Discharging (UPS only), 3 Low,
// 4 Critical, 5 Action) as one of the three levels: Low is the early warning,
// Critical and Action the final one, everything else none.
BatteryWarningLevel batteryWarningLevelFromUPower(std::uint32_t upowerLevel);

class PowerSourceMonitor final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kService = "org.freedesktop.UPower";
  static constexpr const char* kDevicePath = "/org/freedesktop/UPower/devices/DisplayDevice";
  static constexpr const char* kDeviceInterface = "org.freedesktop.UPower.Device";

  // Subscribes on `systemBus` (the process's system bus unless a test passes
  // a private one) and starts reading the device. The connection must stay
  // usable for the monitor's life.
  explicit PowerSourceMonitor(QDBusConnection systemBus = QDBusConnection::systemBus(),
                              QObject* parent = nullptr);
  ~PowerSourceMonitor() override;

  // The monitor listens for the device's changes.
  bool isSubscribed() const { return subscribed_; }
  // The device has been read at least once.
  bool hasReadDevice() const { return hasRead_; }
  // The last values read (kNone and 0 before the first).
  BatteryWarningLevel warningLevel() const { return level_; }
  // Seconds until the batteries are empty; 0 when UPower does not know (on
  // mains power, or still estimating).
  double timeRemaining() const { return static_cast<double>(timeToEmpty_); }

 signals:
  // The remaining time or the warning level changed: both current values.
  void timeRemainingChanged(platform::BatteryWarningLevel level, double seconds);

 private slots:
  void propertiesChanged(const QString& interface, const QVariantMap& changed,
                         const QStringList& invalidated);

 private:
  // Reads every property of the device; reports the values read when
  // `report` is set.
  void readDevice(bool report);
  // Takes the two properties from `properties` where present; true when
  // either was there.
  bool take(const QVariantMap& properties);
  void report();

  QDBusConnection bus_;
  bool subscribed_ = false;
  bool hasRead_ = false;
  bool loggedReadFailure_ = false;
  BatteryWarningLevel level_ = BatteryWarningLevel::kNone;
  std::int64_t timeToEmpty_ = 0;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::BatteryWarningLevel)
