#pragma once
// Puts the computer to sleep through logind: Suspend(false) on
// org.freedesktop.login1.Manager on the system bus (no interactive
// authorisation: a refusal is final). The call is sent without waiting; a
// refusal or a missing logind is logged as an information line.
//
// Threads: main thread (the reply is handled on the connection's thread of
// the caller's event loop).

#include <QDBusConnection>

namespace platform {

// Asks logind on `systemBus` to suspend the machine. False when the call could
// not even be sent (no bus).
bool requestSystemSleep(const QDBusConnection& systemBus = QDBusConnection::systemBus());

}  // namespace platform
