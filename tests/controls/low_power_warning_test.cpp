// The controller's low-power warning, driven by UPower's display device as
// python-dbusmock's upower template plays it on a private system bus.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "controls/control_ui_view.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/power_source_monitor.h"
#include "player/playback_notifications.h"
#include "support/dbus_services.h"
#include "support/temp_home.h"

namespace {

using controls::ControlUIView;
using controls::OsdText;
using platform::BatteryWarningLevel;
using testsupport::DbusMock;
using testsupport::PrivateBus;

// Object path of UPower's display device; the tests change its WarningLevel and TimeToEmpty
// through the mock.
constexpr const char* kDevice = "/org/freedesktop/UPower/devices/DisplayDevice";
constexpr const char* kDeviceInterface = "org.freedesktop.UPower.Device";
constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";
// kWarning is the warning's OSD text, and kMarker is a message of the test's own that stands out
// from it by its text.
constexpr const char* kWarning = "Warning: Low Power";
constexpr const char* kMarker = "Volume: 50.0";

// UPower's WarningLevel values.
enum UPowerLevel : quint32 { kNone = 1, kDischarging = 2, kLow = 3, kCritical = 4, kAction = 5 };

// Each test gets a file log in the temporary home, a private dbus-daemon used as the system bus,
// ShowOSD on, and a view made inside the test so each test can choose the bus the view uses.
class LowPowerWarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Console output is off and the log goes to a file, which logged and loggedContaining read
    // back.
    platform::Logger::shared().setConsoleEnabled(false);
    log_ = platform::Logger::shared().startFileLogger(home_.stateHome()).value_or(QString());
    ASSERT_FALSE(log_.isEmpty());
    ASSERT_FALSE(systemBus_.address().isEmpty()) << "dbus-daemon did not start";
    prefs_.setValue("ShowOSD", true);
    content_.resize(800, 600);
  }
  void TearDown() override {
    // The view is reset before the file logger stops, so the view ends while file logging is still
    // on.
    view_.reset();
    platform::Logger::shared().stopFileLogger();
  }

  void startUPower() {
    // Starts python-dbusmock with the upower template on the private bus. control_ is connected
    // only the first time, so a later start reuses the same connection.
    upower_ = std::make_unique<DbusMock>(systemBus_, true, "org.freedesktop.UPower",
                                         QStringList{"--template", "upower"});
    ASSERT_TRUE(upower_->isServing()) << "python3-dbusmock's upower template did not start";
    if (!control_.isConnected()) control_ = systemBus_.connect();
  }

  // The controller on `bus`, following a playback that has opened (the OSD
  // line shows messages only then).
  void makeView(QDBusConnection bus) {
    view_ = std::make_unique<ControlUIView>(&content_, prefs_, std::move(bus));
    // Every timeRemainingChanged bumps reports_, which the tests count to know when an update
    // reached the controller.
    QObject::connect(view_->powerSource(), &platform::PowerSourceMonitor::timeRemainingChanged,
                     [this] { ++reports_; });
    view_->attach(&player_);
    // Posting kPlayOpenedNotification from player_'s address makes the OSD line active, which the
    // assert below checks.
    platform::NotificationCenter::defaultCenter().post(player::kPlayOpenedNotification, &player_,
                                                       {});
    ASSERT_TRUE(view_->osdText()->isActive());
  }

  // Calls `method` of the mock on `path`; fails the test when it fails.
  void callMock(const QString& path, const QString& interface, const QString& method,
                const QVariantList& arguments) {
    // A blocking call on the test's own connection. ASSERT_EQ only leaves this helper, so the
    // caller keeps running with the failure recorded.
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.UPower", path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = control_.call(call);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << method.toStdString() << ": " << reply.errorMessage().toStdString();
  }

  // Puts `properties` on the display device in one PropertiesChanged and
  // waits until the controller heard it.
  void changeDevice(const QVariantMap& properties) {
    // reports_ is taken before the call, so the wait below counts only a report caused by this
    // change.
    const int before = reports_;
    callMock(kDevice, kMockInterface, "UpdateProperties", {QString(kDeviceInterface), properties});
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return reports_ > before; }))
        << "the change never reached the controller";
  }
  void setDevice(quint32 level, qint64 timeToEmpty) {
    // quint32 and qint64 become the D-Bus types u and x, which the device's WarningLevel and
    // TimeToEmpty use.
    changeDevice({{"WarningLevel", QVariant::fromValue(level)},
                  {"TimeToEmpty", QVariant::fromValue(timeToEmpty)}});
  }

  // Puts a message of its own on the OSD line, so that a warning shown after
  // it can be told from one shown before.
  void mark() {
    view_->setStringValue(kMarker, OsdText::kOwnerMessage, true);
    ASSERT_TRUE(showing(kMarker));
  }
  bool showing(const QString& text) {
    const OsdText& osd = *view_->osdText();
    // The message owner must match as well, so a time line that happened to carry the same text
    // would not count.
    return osd.opacity() > 0 && osd.text() == text && osd.owner() == OsdText::kOwnerMessage;
  }

  QByteArray logText() {
    platform::Logger::shared().flush();
    QFile file(log_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // How many lines end with `message`.
  int logged(const QByteArray& message) {
    // Needs ": " before the message and a line break after it, so only a line ending in exactly
    // that message is counted.
    return static_cast<int>(logText().count(": " + message + "\n"));
  }
  // How many lines hold `part`.
  int loggedContaining(const QByteArray& part) {
    int count = 0;
    // Counts each line once, however many times the part appears in it.
    for (const QByteArray& line : logText().split('\n')) count += line.contains(part);
    return count;
  }

  testsupport::TempHome home_;
  QString log_;
  QTemporaryDir dir_;
  platform::Preferences prefs_{dir_.path() + "/Solvimedia.conf"};
  PrivateBus systemBus_;
  // Starts unconnected; startUPower connects it to the private bus.
  QDBusConnection control_{QString()};  // the test's own connection, driving the mock
  std::unique_ptr<DbusMock> upower_;
  int player_ = 0;  // stands for the player: only its address is used
  int reports_ = 0;
  QWidget content_;
  std::unique_ptr<ControlUIView> view_;
};

TEST_F(LowPowerWarningTest, TheWarningShowsOncePerLowBatteryEpisode) {
  startUPower();
  makeView(systemBus_.connect());
  ASSERT_TRUE(view_->powerSource()->isSubscribed());

  struct Step {
    const char* name;
    quint32 level;
    qint64 timeToEmpty;
    bool shows;
    bool flag;
  };
  // shows is whether the step puts kWarning over the marker, and flag is lowPowerWarning after the
  // step. The warning appears only at the first kLow of an episode; critical, action and a later
  // low stay quiet. kNone with no time left ends the episode, so the next kLow shows the warning
  // again.
  const Step steps[] = {
      {"on battery, no warning", kNone, 7200, false, false},
      {"a UPS on battery", kDischarging, 3600, false, false},
      {"low", kLow, 600, true, true},
      {"still low, less time", kLow, 540, false, true},
      {"critical", kCritical, 120, false, true},
      {"action", kAction, 60, false, true},
      {"low again after critical", kLow, 300, false, true},
      {"charging", kNone, 0, false, false},
      {"low in a new episode", kLow, 500, true, true},
      {"critical in the new episode", kCritical, 100, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The marker goes up before every step, so a warning seen afterwards can only come from that
    // step.
    mark();
    setDevice(step.level, step.timeToEmpty);
    EXPECT_EQ(showing(kWarning), step.shows);
    EXPECT_EQ(showing(kMarker), !step.shows);
    EXPECT_EQ(view_->lowPowerWarning(), step.flag);
  }
  // The logged levels are the controller's own, not UPower's: UPower's Low is logged as 2, Action
  // as 3 and Discharging as 1.
  EXPECT_EQ(logged("show low power warning"), 2);
  EXPECT_EQ(logged("level is 2 with remaining time 600.000000"), 1);
  EXPECT_EQ(logged("level is 3 with remaining time 60.000000"), 1) << "UPower's Action is final";
  EXPECT_EQ(logged("level is 1 with remaining time 3600.000000"), 1) << "a UPS is no warning";
  EXPECT_EQ(loggedContaining("low power warning: 1"), 6);
}

// UPower sends only what changed; the other value is the one read before.
TEST_F(LowPowerWarningTest, AChangeOfOneValueIsReportedWithTheOtherAsLastRead) {
  startUPower();
  // The battery is already low when the player starts.
  callMock("/org/freedesktop/UPower", kMockInterface, "SetDeviceProperties",
           {QVariant::fromValue(QDBusObjectPath(kDevice)),
            QVariantMap{{"WarningLevel", QVariant::fromValue(quint32{kLow})},
                        {"TimeToEmpty", QVariant::fromValue(qint64{900})}}});
  // The view is made after the device is already low, so its first read of the device happens at
  // start-up.
  makeView(systemBus_.connect());
  ASSERT_TRUE(
      testsupport::processEventsUntil([&] { return view_->powerSource()->hasReadDevice(); }));
  // UPower's Low reads as BatteryWarningLevel::kEarly; a read at start-up brings no report and no
  // warning.
  EXPECT_EQ(view_->powerSource()->warningLevel(), BatteryWarningLevel::kEarly);
  EXPECT_EQ(reports_, 0) << "reading the device is no change";
  EXPECT_FALSE(view_->lowPowerWarning());

  mark();
  // Only TimeToEmpty is sent. The level comes from the start-up read, so 840 seconds at level 2
  // brings the warning up.
  changeDevice({{"TimeToEmpty", QVariant::fromValue(qint64{840})}});
  EXPECT_TRUE(showing(kWarning)) << "the next estimate carries the low level read at start";
  EXPECT_EQ(logged("level is 2 with remaining time 840.000000"), 1);

  mark();
  // Only the level changes, to kNone; the time stays at 840 and the flag goes off.
  changeDevice({{"WarningLevel", QVariant::fromValue(quint32{kNone})}});
  EXPECT_FALSE(view_->lowPowerWarning());
  EXPECT_EQ(logged("level is 1 with remaining time 840.000000"), 1);

  // A property the device reports as changed without its value is read back.
  callMock(
      kDevice, kMockInterface, "AddMethod",
      {QString("org.freedesktop.DBus.Mock"), QString("DrainSilently"), QString(""), QString(""),
       QString("self.props['org.freedesktop.UPower.Device']['WarningLevel'] = "
               "dbus.UInt32(3, variant_level=1)\n"
               "self.props['org.freedesktop.UPower.Device']['TimeToEmpty'] = "
               "dbus.Int64(420, variant_level=1)\n"
               "self.EmitSignal('org.freedesktop.DBus.Properties', 'PropertiesChanged', "
               "'sa{sv}as', ['org.freedesktop.UPower.Device', "
               "dbus.Dictionary({}, signature='sv'), ['WarningLevel', 'TimeToEmpty']])")});
  // DrainSilently sets both values and then emits PropertiesChanged with an empty map of changed
  // values and both names listed as invalidated, so the controller must read the values back from
  // the device.
  mark();
  const int before = reports_;
  callMock(kDevice, kMockInterface, "DrainSilently", {});
  ASSERT_TRUE(testsupport::processEventsUntil([&] { return reports_ > before; }));
  // The test expects exactly one report for the two invalidated names, carrying level 2 with 420
  // seconds.
  EXPECT_EQ(reports_, before + 1);
  EXPECT_TRUE(showing(kWarning));
  EXPECT_EQ(logged("level is 2 with remaining time 420.000000"), 1);
}

// Without UPower the controller works on and says once why there is no
// warning; a UPower that appears later is heard.
TEST_F(LowPowerWarningTest, WithoutUPowerNothingHappensButOneLogLine) {
  // UPower is not running yet. The monitor still subscribes, and the ServiceUnknown error is
  // logged exactly once.
  makeView(systemBus_.connect());
  ASSERT_TRUE(view_->powerSource()->isSubscribed());
  ASSERT_TRUE(testsupport::processEventsUntil([&] {
    return loggedContaining(
               "No low-power warnings until UPower answers: "
               "org.freedesktop.DBus.Error.ServiceUnknown") == 1;
  })) << logText().data();
  mark();
  EXPECT_FALSE(view_->lowPowerWarning());

  // A mock started after the view is still heard, and the log line is not written again.
  startUPower();
  mark();
  setDevice(kLow, 600);
  EXPECT_TRUE(showing(kWarning)) << "UPower started after the player";
  EXPECT_EQ(loggedContaining("No low-power warnings"), 1);
}

TEST_F(LowPowerWarningTest, WithoutASystemBusNothingHappensButOneLogLine) {
  // A named connection to a socket path in the temporary directory, where no bus listens, so the
  // connection cannot be made.
  const QString name = "no-system-bus";
  QDBusConnection nowhere =
      QDBusConnection::connectToBus("unix:path=" + dir_.path() + "/no-bus", name);
  ASSERT_FALSE(nowhere.isConnected());
  makeView(nowhere);
  // With no connection the monitor does not subscribe, and it logs a single line explaining why.
  EXPECT_FALSE(view_->powerSource()->isSubscribed());
  EXPECT_EQ(loggedContaining("No low-power warnings: the system bus cannot be reached"), 1)
      << logText().data();
  mark();  // the controller itself works on
  EXPECT_EQ(reports_, 0);
  // The view goes before the named connection is removed, since the view was given that
  // connection.
  view_.reset();
  QDBusConnection::disconnectFromBus(name);
}

}  // namespace
