/*
 * Implements the power backend over D-Bus. User activity and display-sleep assertions go to the
 * ScreenSaver service on the session bus, and system-sleep assertions go to logind on the system
 * bus. Every request passes through the blocking `call` helper, which logs the failure and turns
 * any non-reply into none. createAssertion stores what the service handed back (a cookie or a
 * duplicated descriptor) in held_ under a fresh id. releaseAssertion and the destructor pass that
 * entry to release, which uninhibits the cookie or closes the descriptor.
 */
#include "platform/power_backend_dbus.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>
#include <optional>

#include "platform/log.h"

namespace platform {
namespace {

constexpr const char* kScreenSaverService = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kScreenSaverInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindInterface = "org.freedesktop.login1.Manager";

// Calls a method and waits at most the backend's timeout. Returns the reply,
// or none after logging why the call failed.
std::optional<QDBusMessage> call(QDBusConnection& bus, const char* service, const char* path,
                                 const char* interface, const char* method,
                                 const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  // Blocks the calling thread for up to kCallTimeoutMs; an error reply and a timeout both arrive
  // as a non-ReplyMessage and end in none.
  const QDBusMessage reply = bus.call(message, QDBus::Block, DbusPowerBackend::kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    SV_LOG_INFO("D-Bus call %@.%@ failed: %@ %@", interface, method, reply.errorName(),
                reply.errorMessage());
    return std::nullopt;
  }
  return reply;
}

}  // namespace

DbusPowerBackend::DbusPowerBackend()
    : DbusPowerBackend(QDBusConnection::sessionBus(), QDBusConnection::systemBus()) {}

DbusPowerBackend::DbusPowerBackend(QDBusConnection sessionBus, QDBusConnection systemBus)
    : session_(std::move(sessionBus)), system_(std::move(systemBus)) {}

DbusPowerBackend::~DbusPowerBackend() {
  // Each entry still held is released here, so a cookie is uninhibited and a descriptor closed
  // even when the owner never called releaseAssertion.
  for (const auto& [id, held] : held_) release(held);
}

bool DbusPowerBackend::canDeclareUserActivity() const { return true; }

bool DbusPowerBackend::declareUserActivity(const QString&) {
  // SimulateUserActivity takes no reason; the name only matters elsewhere.
  return call(session_, kScreenSaverService, kScreenSaverPath, kScreenSaverInterface,
              "SimulateUserActivity", {})
      .has_value();
}

std::uint32_t DbusPowerBackend::createAssertion(PowerAssertionType type, const QString& name) {
  Held held;
  if (type == PowerAssertionType::kPreventUserIdleSystemSleep) {
    const auto reply =
        call(system_, kLogindService, kLogindPath, kLogindInterface, "Inhibit",
             {QString("idle:sleep"), QString(kApplicationName), name, QString("block")});
    if (!reply) return 0;
    const QVariantList answer = reply->arguments();
    if (answer.isEmpty() || !answer[0].canConvert<QDBusUnixFileDescriptor>()) {
      SV_LOG_INFO("D-Bus call %@.Inhibit answered no file descriptor", kLogindInterface);
      return 0;
    }
    // The descriptor object closes its own copy; keep one of ours.
    const auto descriptor = answer[0].value<QDBusUnixFileDescriptor>();
    // F_DUPFD_CLOEXEC yields a descriptor that outlives the QDBusUnixFileDescriptor and is not
    // inherited by child processes; while it stays open, logind keeps the inhibitor in force.
    held.fd = descriptor.isValid() ? ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    if (held.fd < 0) {
      SV_LOG_INFO("D-Bus call %@.Inhibit answered no usable file descriptor", kLogindInterface);
      return 0;
    }
  } else {
    const auto reply = call(session_, kScreenSaverService, kScreenSaverPath, kScreenSaverInterface,
                            "Inhibit", {QString(kApplicationName), name});
    if (!reply) return 0;
    const QVariantList answer = reply->arguments();
    bool ok = false;
    // An empty answer leaves ok false, so a cookie of 0 is never stored as a taken assertion.
    held.cookie = answer.isEmpty() ? 0 : answer[0].toUInt(&ok);
    if (!ok) {
      SV_LOG_INFO("D-Bus call %@.Inhibit answered no cookie", kScreenSaverInterface);
      return 0;
    }
    held.isScreenSaverCookie = true;
  }
  // After 4294967295 the counter wraps to 0 and is bumped again to 1, so a successful call never
  // returns the failure value.
  if (++lastId_ == 0) ++lastId_;  // 0 means "none"
  held_[lastId_] = held;
  return lastId_;
}

void DbusPowerBackend::releaseAssertion(std::uint32_t id) {
  const auto it = held_.find(id);
  if (it == held_.end()) return;
  // The entry is copied and erased before release runs, so the map no longer names an id whose
  // resources are being given up.
  const Held held = it->second;
  held_.erase(it);
  release(held);
}

void DbusPowerBackend::release(const Held& held) {
  // UnInhibit's result is not checked: a failure is only logged by call, and the entry is already
  // gone.
  if (held.isScreenSaverCookie) {
    call(session_, kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, "UnInhibit",
         {QVariant::fromValue(held.cookie)});
  } else if (held.fd >= 0) {
    ::close(held.fd);
  }
}

}  // namespace platform
