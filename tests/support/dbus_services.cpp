/*
 * Runs the helper processes behind D-Bus tests. PrivateBus writes a session-type config into its
 * temporary folder, starts dbus-daemon listening on a unix socket there, and keeps the address the
 * daemon prints. DbusMock points python-dbusmock at that address through the bus environment
 * variable, then waits on a connection of its own until the requested name is registered. Both
 * stop their process through stop(), and callCount counts calls by reading dbusmock's log file
 * line by line.
 */
#include "support/dbus_services.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcessEnvironment>
#include <QUuid>

#include "support/temp_home.h"

namespace testsupport {
namespace {

// Sends a terminate request and waits 3 s, then kills and waits again. A process that is not
// running is left alone, so a daemon that never started is skipped.
void stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();  // SIGTERM to its own pid
  if (!process.waitForFinished(3000)) {
    process.kill();
    process.waitForFinished(3000);
  }
}

}  // namespace

PrivateBus::PrivateBus() {
  const QString config = dir_.path() + "/bus.conf";
  QFile file(config);
  // If the config cannot be written, the daemon is never started and address_ stays empty.
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                     "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:path=%1/bus</listen>"
                     "<auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                 .arg(dir_.path())
                 .toUtf8());
  file.close();
  // --print-address=1 writes the address to stdout; --nofork keeps the daemon as this QProcess's
  // own child, so stop() reaches it.
  daemon_.start("dbus-daemon",
                {"--nofork", "--nopidfile", "--print-address=1", "--config-file=" + config});
  if (!daemon_.waitForStarted(5000)) return;
  // Waits until a whole line is readable, or until 5 s pass with no output.
  while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
  }
  // trimmed drops the newline; with no output the address is empty.
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  // Connections are closed before the daemon is stopped.
  for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
  stop(daemon_);
}

QDBusConnection PrivateBus::connect() {
  // A fresh UUID-based name per call, because connectToBus returns an existing connection when the
  // name is already in use.
  const QString name = "test-bus-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  connections_ << name;
  return QDBusConnection::connectToBus(address_, name);
}

DbusMock::DbusMock(PrivateBus& bus, bool asSystemBus, const QString& busName,
                   QStringList arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(asSystemBus ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS",
                     bus.address());
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // dbusmock's own options come first, then the caller's; -l names the log file that callLog
  // reads.
  arguments = QStringList{"-m", "dbusmock", asSystemBus ? "--system" : "--session", "-l",
                          dir_.path() + "/calls.log"} +
              arguments;
  process_.start("/usr/bin/python3", arguments);
  if (!process_.waitForStarted(5000)) return;
  QDBusConnection watcher = bus.connect();
  // serving_ is true only when the process is still running and the name has appeared before
  // processEventsUntil gives up.
  serving_ = processEventsUntil([&] {
    return process_.state() == QProcess::Running &&
           watcher.interface()->isServiceRegistered(busName).value();
  });
}

DbusMock::~DbusMock() { stop(process_); }

QByteArray DbusMock::callLog() const {
  QFile file(dir_.path() + "/calls.log");
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int DbusMock::callCount(const QByteArray& method) const {
  int count = 0;
  for (const QByteArray& line : callLog().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    // Field 1 is the method name: "1.5 Notify x" counts for "Notify". Empty lines split into one
    // field and count nothing.
    count += fields.size() > 1 && fields[1] == method;
  }
  return count;
}

}  // namespace testsupport
