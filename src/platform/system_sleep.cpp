/*
 * Sends logind's Suspend call on the given system bus and returns without waiting for the reply; a
 * watcher that lives until the reply arrives logs any error the reply carries.
 */
#include "platform/system_sleep.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/log.h"

namespace platform {

bool requestSystemSleep(const QDBusConnection& systemBus) {
  if (!systemBus.isConnected()) {
    SV_LOG_INFO("The computer cannot be put to sleep: no system bus");
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Suspend"));
  call << false;  // not interactive: no authorisation prompt
  // The watcher is the context object of its own connection and deletes itself with deleteLater
  // after finished, so the caller keeps no handle and a true result only means the call went out.
  auto* watcher = new QDBusPendingCallWatcher(systemBus.asyncCall(call));
  QObject::connect(
      watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError()) {
          SV_LOG_INFO("The computer cannot be put to sleep: %@", reply.error().message());
        }
        finished->deleteLater();
      });
  return true;
}

}  // namespace platform
