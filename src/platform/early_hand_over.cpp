#include "platform/early_hand_over.h"

#include <dbus/dbus.h>

#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "platform/single_instance.h"

namespace platform {
namespace {

struct ConnectionCloser {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

}  // namespace

EarlyHandOver handOverToRunningInstance(const QStringList& urlTexts, int timeoutMs) {
  // Without an address libdbus would try to start a bus of its own
  // (autolaunch); the full start knows what to do then.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return EarlyHandOver::Undecided;
  DBusError error;
  dbus_error_init(&error);
  // A private connection: closed here, it leaves nothing behind for the
  // application's own connection, should the full start follow.
  Connection bus(dbus_bus_get_private(DBUS_BUS_SESSION, &error));
  if (!bus) {
    dbus_error_free(&error);
    return EarlyHandOver::Undecided;
  }
  dbus_connection_set_exit_on_disconnect(bus.get(), false);
  const bool owned = dbus_bus_name_has_owner(bus.get(), kInstanceBusName, &error);
  if (dbus_error_is_set(&error) || !owned) {
    dbus_error_free(&error);
    return EarlyHandOver::Undecided;
  }

  Message call(dbus_message_new_method_call(kInstanceBusName, kInstanceObjectPath,
                                            kInstanceInterface, "OpenDocuments"));
  if (!call) return EarlyHandOver::Undecided;
  // The texts stay alive until the message has copied them.
  std::vector<QByteArray> utf8;
  utf8.reserve(urlTexts.size());
  for (const QString& text : urlTexts) utf8.push_back(text.toUtf8());
  DBusMessageIter args;
  DBusMessageIter array;
  dbus_message_iter_init_append(call.get(), &args);
  if (!dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING,
                                        &array)) {
    return EarlyHandOver::Undecided;
  }
  for (const QByteArray& text : utf8) {
    const char* data = text.constData();
    if (!dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &data)) {
      dbus_message_iter_abandon_container(&args, &array);
      return EarlyHandOver::Undecided;
    }
  }
  if (!dbus_message_iter_close_container(&args, &array)) return EarlyHandOver::Undecided;

  Message reply(
      dbus_connection_send_with_reply_and_block(bus.get(), call.get(), timeoutMs, &error));
  if (reply && !dbus_error_is_set(&error)) return EarlyHandOver::Taken;
  const bool noReply = dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY);
  dbus_error_free(&error);
  if (!noReply) return EarlyHandOver::Undecided;
  // Gone while we waited: the full start may own the name now.
  const bool stillOwned = dbus_bus_name_has_owner(bus.get(), kInstanceBusName, &error);
  dbus_error_free(&error);
  return stillOwned ? EarlyHandOver::Unanswered : EarlyHandOver::Undecided;
}

}  // namespace platform
