// Putting the computer to sleep asks logind (python-dbusmock's logind on a
// private bus standing in for the system bus) to Suspend without an
// authorisation prompt; without logind or a bus nothing breaks.
#include "platform/system_sleep.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/log.h"
#include "support/dbus_services.h"
#include "support/temp_home.h"

namespace {

using testsupport::DbusMock;
using testsupport::PrivateBus;
using testsupport::processEventsUntil;

TEST(SystemSleepTest, AsksLogindToSuspendWithoutAPrompt) {
  PrivateBus systemBus;
  ASSERT_FALSE(systemBus.address().isEmpty()) << "the private system bus did not start";
  DbusMock logind(systemBus, true, "org.freedesktop.login1", {"--template", "logind"});
  ASSERT_TRUE(logind.isServing()) << "python-dbusmock's logind did not start";

  ASSERT_TRUE(platform::requestSystemSleep(systemBus.connect()));
  ASSERT_TRUE(processEventsUntil([&] { return logind.callCount("Suspend") == 1; }))
      << logind.callLog().toStdString();
  EXPECT_TRUE(logind.callLog().contains("Suspend False")) << logind.callLog().toStdString();
}

TEST(SystemSleepTest, WithoutLogindOrABusTheRefusalIsLogged) {
  testsupport::TempHome home;
  platform::Logger::shared().setConsoleEnabled(false);
  const QString logFile =
      platform::Logger::shared().startFileLogger(home.stateHome()).value_or(QString());
  auto logText = [&] {
    platform::Logger::shared().flush();
    QFile f(logFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  PrivateBus systemBus;
  ASSERT_FALSE(systemBus.address().isEmpty()) << "the private system bus did not start";
  // Sent, and the error reply is only logged.
  EXPECT_TRUE(platform::requestSystemSleep(systemBus.connect()));
  QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                       QStringLiteral("no-bus"));
  EXPECT_FALSE(platform::requestSystemSleep(none));
  QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
  // The error reply arrives and is logged.
  EXPECT_TRUE(processEventsUntil([&] {
    const QString text = logText();
    return text.count("The computer cannot be put to sleep: ") >= 2 &&
           text.contains("The computer cannot be put to sleep: no system bus");
  })) << logText().toStdString();
  platform::Logger::shared().stopFileLogger();
}

}  // namespace
