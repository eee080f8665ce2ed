/*
 * Tests the sleep inhibitor against mocked desktop services. For video, it calls the screen
 * saver's Inhibit, keeps the returned cookie and hands it back with UnInhibit. For audio only, it
 * holds a logind "idle:sleep" inhibitor in block mode. Taking a video assertion and releasing
 * either kind both call SimulateUserActivity. Each step writes a line to a file log, which the
 * fixture counts. When services are missing, silent or unreachable, only failures are logged,
 * nothing is held and each call waits a bounded time. A default-constructed inhibitor finds the
 * buses through the environment.
 */
#include "platform/sleep_inhibitor.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <memory>

#include "platform/log.h"
#include "platform/power_backend_dbus.h"
#include "support/dbus_services.h"
#include "support/temp_home.h"

namespace {

using platform::DbusPowerBackend;
using platform::SleepInhibitor;
using testsupport::DbusMock;
using testsupport::PrivateBus;

// The cookie the mocked Inhibit returns. The test looks for it in the UnInhibit call to show the
// same cookie went back.
constexpr quint32 kCookie = 4711;

// One entry from logind's ListInhibitors, without the uid and pid fields.
struct Inhibitor {
  QString what, who, why, mode;
};

// The tests play the desktop: a ScreenSaver service on a private session bus
// and logind on a private system bus, both python-dbusmock.
class SleepInhibitorTest : public ::testing::Test {
 protected:
  // The log goes to a file in the temporary state folder, and the console is silenced, so that
  // logged() can count lines.
  void SetUp() override {
    platform::Logger::shared().setConsoleEnabled(false);
    log_ = platform::Logger::shared().startFileLogger(home_.stateHome()).value_or(QString());
    ASSERT_FALSE(log_.isEmpty());
    // Both private buses must have started, or every later step would be meaningless.
    ASSERT_FALSE(sessionBus_.address().isEmpty());
    ASSERT_FALSE(systemBus_.address().isEmpty());
  }
  void TearDown() override { platform::Logger::shared().stopFileLogger(); }

  // `inhibitCode` is the Python body of the mock's Inhibit.
  void startScreenSaver(
      const QString& inhibitCode = QString("ret = dbus.UInt32(%1)").arg(kCookie)) {
    // Registers the service name, object path and interface. Its methods are added one by one
    // below.
    screenSaver_ = std::make_unique<DbusMock>(
        sessionBus_, false, "org.freedesktop.ScreenSaver",
        QStringList{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                    "org.freedesktop.ScreenSaver"});
    ASSERT_TRUE(screenSaver_->isServing());
    QDBusConnection bus = sessionBus_.connect();
    // Each row gives the AddMethod arguments: interface, method name, input signature, output
    // signature and the Python body.
    const QList<QVariantList> methods = {
        {"org.freedesktop.ScreenSaver", "SimulateUserActivity", "", "", ""},
        {"org.freedesktop.ScreenSaver", "Inhibit", "ss", "u", inhibitCode},
        {"org.freedesktop.ScreenSaver", "UnInhibit", "u", "", ""},
    };
    for (const QVariantList& method : methods) {
      QDBusMessage add = QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver",
                                                        "/org/freedesktop/ScreenSaver",
                                                        "org.freedesktop.DBus.Mock", "AddMethod");
      add.setArguments(method);
      // The mock must answer each AddMethod, or the service would lack that method.
      ASSERT_EQ(bus.call(add).type(), QDBusMessage::ReplyMessage);
    }
  }

  void startLogind() {
    // logind comes from the mock's ready-made template, so no methods have to be added.
    logind_ = std::make_unique<DbusMock>(systemBus_, true, "org.freedesktop.login1",
                                         QStringList{"--template", "logind"});
    ASSERT_TRUE(logind_->isServing());
  }

  // Each inhibitor gets new connections to both private buses.
  std::unique_ptr<SleepInhibitor> makeInhibitor() {
    return std::make_unique<SleepInhibitor>(
        std::make_unique<DbusPowerBackend>(sessionBus_.connect(), systemBus_.connect()));
  }

  // Reads logind's list of held inhibitors. An error reply gives an empty list.
  std::vector<Inhibitor> logindInhibitors() {
    QDBusMessage list =
        QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "ListInhibitors");
    // One query connection is made on first use and kept for later calls.
    if (!systemQuery_.isConnected()) systemQuery_ = systemBus_.connect();
    const QDBusMessage reply = systemQuery_.call(list);
    std::vector<Inhibitor> inhibitors;
    if (reply.type() != QDBusMessage::ReplyMessage) return inhibitors;
    const auto argument = reply.arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    // Each array element is a structure of four strings and two unsigned integers. The last two
    // are read only to move past them.
    while (!argument.atEnd()) {
      Inhibitor inhibitor;
      uint uid = 0;
      uint pid = 0;
      argument.beginStructure();
      argument >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid >> pid;
      argument.endStructure();
      inhibitors.push_back(inhibitor);
    }
    argument.endArray();
    return inhibitors;
  }

  // How many times the info line `message` was logged.
  int logged(const QByteArray& message) {
    platform::Logger::shared().flush();
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    // Counts only lines that end with ": " and the exact message, so a message that is only the
    // start of a longer line is not counted.
    return static_cast<int>(file.readAll().count(": " + message + "\n"));
  }

  // The temporary home is declared first, so it exists before the log and the buses that use it.
  testsupport::TempHome home_;
  QString log_;
  PrivateBus sessionBus_;
  PrivateBus systemBus_;
  // Starts with no name and no connection; logindInhibitors() connects it on first use.
  QDBusConnection systemQuery_{QString()};
  std::unique_ptr<DbusMock> screenSaver_;
  std::unique_ptr<DbusMock> logind_;
};

TEST_F(SleepInhibitorTest, VideoInhibitsTheScreenSaverUntilPaused) {
  startScreenSaver();
  startLogind();
  auto inhibitor = makeInhibitor();

  // The first argument false asks to prevent power saving, and the second marks video.
  inhibitor->enablePowerSave(false, true);
  EXPECT_TRUE(inhibitor->isHoldingAssertion());
  EXPECT_EQ(screenSaver_->callCount("SimulateUserActivity"), 1);
  EXPECT_EQ(screenSaver_->callCount("Inhibit"), 1);
  EXPECT_TRUE(
      screenSaver_->callLog().contains("Inhibit \"Solvimedia\" \"Solvimedia is in playback.\""))
      << screenSaver_->callLog().data();
  // Video uses the screen saver only, so logind holds nothing.
  EXPECT_TRUE(logindInhibitors().empty());
  EXPECT_EQ(logged("Assertion: PreventUserIdleDisplaySleep"), 1);
  EXPECT_EQ(logged("Declare user activity released - powersave OFF."), 1);

  // Every seek restarts playback and prevents again: nothing more is taken.
  inhibitor->enablePowerSave(false, true);
  // An audio-only request while the video assertion is held changes nothing either.
  inhibitor->enablePowerSave(false, false);
  EXPECT_EQ(screenSaver_->callCount("Inhibit"), 1);
  EXPECT_EQ(screenSaver_->callCount("SimulateUserActivity"), 1);
  EXPECT_TRUE(logindInhibitors().empty());

  // Pause: the cookie the service gave goes back, and the idle timer restarts.
  inhibitor->enablePowerSave(true, true);
  EXPECT_FALSE(inhibitor->isHoldingAssertion());
  EXPECT_EQ(screenSaver_->callCount("UnInhibit"), 1);
  EXPECT_TRUE(screenSaver_->callLog().contains(QString("UnInhibit %1").arg(kCookie).toUtf8()));
  // The second SimulateUserActivity comes from the release.
  EXPECT_EQ(screenSaver_->callCount("SimulateUserActivity"), 2);
  EXPECT_EQ(logged("Declare user activity released - powersave ON."), 1);

  // Allowing again with nothing held does nothing.
  inhibitor->enablePowerSave(true, true);
  EXPECT_EQ(screenSaver_->callCount("UnInhibit"), 1);
  EXPECT_EQ(screenSaver_->callCount("SimulateUserActivity"), 2);

  // Playing again takes a new assertion.
  inhibitor->enablePowerSave(false, true);
  EXPECT_TRUE(inhibitor->isHoldingAssertion());
  EXPECT_EQ(screenSaver_->callCount("Inhibit"), 2);
}

// With no video, only logind is asked; the screen saver gets no call at all.
TEST_F(SleepInhibitorTest, AudioOnlyHoldsALogindInhibitorUntilAllowed) {
  startScreenSaver();
  startLogind();
  auto inhibitor = makeInhibitor();

  inhibitor->enablePowerSave(false, false);
  EXPECT_TRUE(inhibitor->isHoldingAssertion());
  const auto held = logindInhibitors();
  ASSERT_EQ(held.size(), 1u);
  // These four fields are what the backend passed to logind when it took the inhibitor.
  EXPECT_EQ(held[0].what, "idle:sleep");
  EXPECT_EQ(held[0].who, "Solvimedia");
  EXPECT_EQ(held[0].why, "Solvimedia is in playback.");
  EXPECT_EQ(held[0].mode, "block");
  EXPECT_EQ(screenSaver_->callCount("Inhibit"), 0);
  EXPECT_EQ(screenSaver_->callCount("SimulateUserActivity"), 0);
  EXPECT_EQ(logged("Assertion: PreventUserIdleSystemSleep"), 1);
  EXPECT_EQ(logged("Declare user activity released - powersave OFF."), 0);

  inhibitor->enablePowerSave(false, false);
  EXPECT_EQ(logindInhibitors().size(), 1u);

  // Allowing closes the descriptor; logind drops the inhibitor when it sees that.
  inhibitor->enablePowerSave(true, false);
  EXPECT_FALSE(inhibitor->isHoldingAssertion());
  // logind drops the inhibitor only after it notices the descriptor is closed, so the list is
  // polled while events are processed.
  EXPECT_TRUE(testsupport::processEventsUntil([&] { return logindInhibitors().empty(); }));
  // Releasing still declares user activity once, even for audio only.
  EXPECT_EQ(screenSaver_->callCount("SimulateUserActivity"), 1);
  EXPECT_EQ(logged("Declare user activity released - powersave ON."), 1);
}

TEST_F(SleepInhibitorTest, DestructionReleasesWhatIsHeld) {
  startScreenSaver();
  startLogind();
  // One inhibitor holds a video assertion and then one holds an audio-only assertion. Each is
  // destroyed without being allowed first.
  for (const bool video : {true, false}) {
    SCOPED_TRACE(video ? "video" : "audio only");
    auto inhibitor = makeInhibitor();
    inhibitor->enablePowerSave(false, video);
    ASSERT_TRUE(inhibitor->isHoldingAssertion());
    inhibitor.reset();
  }
  // A single UnInhibit comes from the video pass, and the audio pass's logind inhibitor must
  // disappear.
  EXPECT_EQ(screenSaver_->callCount("UnInhibit"), 1);
  EXPECT_TRUE(testsupport::processEventsUntil([&] { return logindInhibitors().empty(); }));
}

// Without the services (a desktop without a screen saver, a container without
// logind) or with services that never answer, playback goes on: the failure
// lines are logged, nothing is held, and the wait is bounded.
TEST_F(SleepInhibitorTest, MissingOrSilentServicesOnlyLogFailures) {
  // activityFailures is 1 for video, whose user-activity call fails, and 0 for audio only, which
  // makes no such call.
  struct Row {
    const char* name;
    bool silentServices;
    bool video;
    const char* assertion;
    int activityFailures;
  };
  const Row rows[] = {
      {"no services, video", false, true, "Assertion: PreventUserIdleDisplaySleep", 1},
      {"no services, audio only", false, false, "Assertion: PreventUserIdleSystemSleep", 0},
      {"silent screen saver, video", true, true, "Assertion: PreventUserIdleDisplaySleep", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the last row starts a screen saver, so the first two run with no services at all.
    // logind is never started here.
    if (row.silentServices && !screenSaver_) {
      // Each call is answered only after far longer than the backend waits.
      startScreenSaver("time.sleep(4); ret = dbus.UInt32(1)");
      // SimulateUserActivity is added again with a four-second delay, so both calls video makes
      // are slow.
      QDBusConnection bus = sessionBus_.connect();
      QDBusMessage slow = QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver",
                                                         "/org/freedesktop/ScreenSaver",
                                                         "org.freedesktop.DBus.Mock", "AddMethod");
      slow.setArguments(
          {"org.freedesktop.ScreenSaver", "SimulateUserActivity", "", "", "time.sleep(4)"});
      ASSERT_EQ(bus.call(slow).type(), QDBusMessage::ReplyMessage);
    }
    // The log builds up across rows, so the counts are taken as differences.
    const int failuresBefore = logged("Declare user activity failed.");
    const int cantBefore = logged("Can't disable powersave");
    auto inhibitor = makeInhibitor();
    QElapsedTimer timer;
    timer.start();
    inhibitor->enablePowerSave(false, row.video);
    const qint64 waited = timer.elapsed();
    EXPECT_FALSE(inhibitor->isHoldingAssertion());
    // The bound allows two calls that each run to the backend's timeout, plus 1500 ms to spare.
    EXPECT_LT(waited, 2 * DbusPowerBackend::kCallTimeoutMs + 1500);
    EXPECT_EQ(logged("Declare user activity failed.") - failuresBefore, row.activityFailures);
    EXPECT_EQ(logged("Can't disable powersave") - cantBefore, 1);
    // The assertion line is logged even when taking the assertion fails.
    EXPECT_GE(logged(row.assertion), 1);
    EXPECT_EQ(logged("Declare user activity released - powersave OFF."), 0);
    // Nothing held, so allowing does nothing and logs nothing.
    inhibitor->enablePowerSave(true, row.video);
    EXPECT_EQ(logged("Declare user activity released - powersave ON."), 0);
  }
}

TEST_F(SleepInhibitorTest, NoBusAtAllOnlyLogsFailures) {
  // Both connections point at a socket path that does not exist. Each connection gets its own name
  // so it can be removed afterwards.
  auto inhibitor = std::make_unique<SleepInhibitor>(std::make_unique<DbusPowerBackend>(
      QDBusConnection::connectToBus("unix:path=" + home_.path() + "/no-bus", "absent-session"),
      QDBusConnection::connectToBus("unix:path=" + home_.path() + "/no-bus", "absent-system")));
  inhibitor->enablePowerSave(false, true);
  EXPECT_FALSE(inhibitor->isHoldingAssertion());
  EXPECT_EQ(logged("Declare user activity failed."), 1);
  EXPECT_EQ(logged("Can't disable powersave"), 1);
  inhibitor.reset();
  // The named connections are removed so that they do not outlive the test.
  QDBusConnection::disconnectFromBus("absent-session");
  QDBusConnection::disconnectFromBus("absent-system");
}

// The program's own buses, found through the environment on first use (each
// test case runs in a process of its own, so nothing has connected yet).
TEST_F(SleepInhibitorTest, TheDefaultBackendUsesTheProcessBuses) {
  startScreenSaver();
  startLogind();
  // The addresses must be set before the first default-constructed inhibitor connects.
  qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus_.address().toUtf8());
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus_.address().toUtf8());
  {
    SleepInhibitor inhibitor;
    inhibitor.enablePowerSave(false, true);
    EXPECT_TRUE(inhibitor.isHoldingAssertion());
    // The screen saver gets exactly one Inhibit call from this first inhibitor.
    EXPECT_EQ(screenSaver_->callCount("Inhibit"), 1);
  }
  {
    SleepInhibitor inhibitor;
    inhibitor.enablePowerSave(false, false);
    EXPECT_TRUE(inhibitor.isHoldingAssertion());
    EXPECT_EQ(logindInhibitors().size(), 1u);
  }
  // The one UnInhibit comes from destroying the first, video inhibitor.
  EXPECT_EQ(screenSaver_->callCount("UnInhibit"), 1);
}

}  // namespace
