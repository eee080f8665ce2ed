#pragma once
// Real D-Bus services for one test: a private bus daemon and python-dbusmock
// services on it. Every process is started here and stopped by its own id
// when its object dies.

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A dbus-daemon listening on a socket in a temporary folder, with no
// activatable services (a name is there only while a test serves it).
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon did not start.
  QString address() const { return address_; }

  // A new connection of this process to the bus, closed when the bus object
  // dies (or earlier by QDBusConnection::disconnectFromBus(connection.name())).
  QDBusConnection connect();

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  QStringList connections_;
};

// `/usr/bin/python3 -m dbusmock ARGUMENTS` on `bus`, as if it were the system
// bus (`asSystemBus`) or the session bus, logging its calls to a file.
class DbusMock {
 public:
  // Waits (up to ten seconds) until `busName` is on the bus.
  DbusMock(PrivateBus& bus, bool asSystemBus, const QString& busName, QStringList arguments);
  ~DbusMock();
  DbusMock(const DbusMock&) = delete;
  DbusMock& operator=(const DbusMock&) = delete;

  bool isServing() const { return serving_; }
  // The call log: one line per call, "<time> <Method> <arguments>".
  QByteArray callLog() const;
  // The number of calls of `method` in the log.
  int callCount(const QByteArray& method) const;

 private:
  QTemporaryDir dir_;
  QProcess process_;
  bool serving_ = false;
};

}  // namespace testsupport
