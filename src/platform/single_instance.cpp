/*
 * Lets one launch own a well-known session-bus name and serve the launches that come after it.
 * claimOrHandOver registers the adaptor object and asks for the name. When the name is taken, it
 * sends its URL texts to the owner's OpenDocuments, and retries while the owner is going away. The
 * adaptor turns incoming calls into InstanceRequests calls, keeping opens until setRequests
 * supplies a receiver. sendScriptCommand is the client side: it packs an optional argument into an
 * av list and unpacks the reply's first value.
 */
#include "platform/single_instance.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <utility>

#include "platform/log.h"

namespace platform {
namespace {

constexpr int kScriptTimeoutMs = 10000;
// Rounds of "ask for the name, else hand over" before playing alone: each
// lost round means the owner went away between the two steps.
constexpr int kClaimRounds = 5;

// The value inside a D-Bus variant, however QtDBus delivered it.
QVariant unwrapped(const QVariant& value) {
  // A value nested in the list arrives wrapped as a QDBusVariant; unwrapping yields the inner
  // value, e.g. the double 30.0.
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    return value.value<QDBusVariant>().variant();
  }
  return value;
}

// An "av" argument or reply as plain values.
QVariantList valueList(const QVariant& value) {
  QVariantList list;
  // A list received from the bus may still be a QDBusArgument and is demarshalled; a QVariantList
  // built locally goes through toList.
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    list = qdbus_cast<QVariantList>(value.value<QDBusArgument>());
  } else {
    list = value.toList();
  }
  for (QVariant& item : list) item = unwrapped(item);
  return list;
}

// A result as it goes on the bus: no value, one double or one string.
QVariantList resultList(const QVariant& result) {
  // An invalid or null result becomes an empty list, the "no result" reply.
  if (!result.isValid() || result.isNull()) return {};
  // Every numeric type is sent as a double, so an int 5 goes out as 5.0; anything else, a bool
  // included, goes out as its text.
  switch (result.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return {result.toDouble()};
    default:
      return {result.toString()};
  }
}

}  // namespace

// The object served on the bus; its scriptable slots are the methods.
class InstanceAdaptor : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "com.solvimedia.Solvimedia")

 public:
  // Waiting opens are delivered in arrival order before this returns, and waiting_ is emptied
  // first, so one batch is never delivered twice.
  void setRequests(InstanceRequests* requests) {
    requests_ = requests;
    if (!requests_ || waiting_.isEmpty()) return;
    // Requests that came while the player was being made, in their order.
    const QList<QList<QUrl>> waiting = std::exchange(waiting_, {});
    for (const QList<QUrl>& urls : waiting) requests_->openDocuments(urls);
  }

 public Q_SLOTS:
  Q_SCRIPTABLE void OpenDocuments(const QStringList& texts) {
    QList<QUrl> urls;
    for (const QString& text : texts) {
      // StrictMode makes malformed text invalid instead of correcting it, so such items are
      // skipped too.
      const QUrl url(text, QUrl::StrictMode);
      // Only absolute URLs: a bare path would be read against our folder,
      // not the sender's.
      if (url.isValid() && !url.scheme().isEmpty()) {
        SV_LOG_INFO("Open request item: %@", text);
        urls << url;
      } else {
        SV_LOG_INFO("Open request: ignored '%@' (not an absolute URL)", text);
      }
    }
    SV_LOG_INFO("Open request from another launch: %d items", static_cast<int>(urls.size()));
    if (urls.isEmpty()) return;
    if (requests_) {
      requests_->openDocuments(urls);
    } else {
      // Without a receiver the batch is kept as one entry, replayed later by setRequests.
      waiting_ << urls;
    }
  }

  // Only the argument list's first value is passed on; extra values are ignored. Without a
  // receiver the reply holds no value.
  Q_SCRIPTABLE QVariantList ScriptCommand(const QString& name, const QVariantList& argument) {
    const QVariantList values = valueList(QVariant(argument));
    std::optional<QVariant> first;
    if (!values.isEmpty()) first = values.first();
    SV_LOG_INFO("Script command '%@'", name);
    if (!requests_) return {};
    return resultList(requests_->runScriptCommand(name, first));
  }

 private:
  InstanceRequests* requests_ = nullptr;
  QList<QList<QUrl>> waiting_;
};

SingleInstance::SingleInstance() : adaptor_(std::make_unique<InstanceAdaptor>()) {}

SingleInstance::~SingleInstance() { release(); }

bool SingleInstance::isPrimary() const { return primary_; }

// An object already registered on this connection is kept rather than registered a second time.
bool SingleInstance::claim() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object is there before the name, so no caller finds the name
  // without the object behind it.
  if (!bus.objectRegisteredAt(kInstanceObjectPath) &&
      !bus.registerObject(kInstanceObjectPath, adaptor_.get(),
                          QDBusConnection::ExportScriptableSlots)) {
    SV_LOG_INFO("Cannot serve %@ on the session bus", QString(kInstanceObjectPath));
    return false;
  }
  // DontQueueService refuses a taken name at once instead of waiting in line; DontAllowReplacement
  // keeps a later launch from taking the name away.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus.interface()->registerService(kInstanceBusName, QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement);
  primary_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  // A launch that did not get the name removes its object again, so the next round registers it
  // afresh.
  if (!primary_) bus.unregisterObject(kInstanceObjectPath);
  return primary_;
}

SingleInstance::Outcome SingleInstance::claimOrHandOver(const QList<QUrl>& urls) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    SV_LOG_INFO("No session bus (%@): this launch plays on its own", bus.lastError().message());
    return Outcome::Alone;
  }
  QStringList texts;
  for (const QUrl& url : urls) texts << url.toString(QUrl::FullyEncoded);
  // Each round asks for the name, then hands over. Errors other than NoReply start another round;
  // a NoReply starts one only when the name has meanwhile become free. Five failed rounds end in
  // Alone.
  for (int round = 0; round < kClaimRounds; ++round) {
    if (claim()) return Outcome::Primary;
    QDBusMessage call = QDBusMessage::createMethodCall(kInstanceBusName, kInstanceObjectPath,
                                                       kInstanceInterface, "OpenDocuments");
    call << texts;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
      SV_LOG_INFO("Handed %d items to the running instance", static_cast<int>(texts.size()));
      return Outcome::HandedOver;
    }
    SV_LOG_INFO("Hand-over failed: %@ %@", reply.errorName(), reply.errorMessage());
    // No answer: the instance went away before it answered (ask for the name
    // again), or it is stuck and still holds the name (play beside it).
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
      const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(kInstanceBusName);
      // A failed ownership check counts as a held name: trying stops.
      if (!owned.isValid() || owned.value()) break;
    }
  }
  SV_LOG_INFO("The running instance cannot be reached: this launch plays on its own");
  return Outcome::Alone;
}

// Makes a single claim and never calls the owner, so no hand-over timeout is waited out again.
SingleInstance::Outcome SingleInstance::claimOrPlayBeside() {
  if (!QDBusConnection::sessionBus().isConnected()) return Outcome::Alone;
  if (claim()) return Outcome::Primary;
  SV_LOG_INFO("The running instance does not answer: this launch plays on its own");
  return Outcome::Alone;
}

void SingleInstance::setRequests(InstanceRequests* requests) { adaptor_->setRequests(requests); }

// Clearing primary_ first makes a repeated call, such as the destructor's after an explicit
// release, do nothing; the receiver is detached last.
void SingleInstance::release() {
  if (!primary_) return;
  primary_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(kInstanceBusName);
  bus.unregisterObject(kInstanceObjectPath);
  adaptor_->setRequests(nullptr);
}

// Sends zero or one argument values as an av list and blocks for up to kScriptTimeoutMs, 10 s, for
// the reply.
std::optional<QVariant> sendScriptCommand(const QString& name,
                                          const std::optional<QVariant>& argument, QString* error) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    if (error) *error = QStringLiteral("no session bus: ") + bus.lastError().message();
    return std::nullopt;
  }
  QVariantList arguments;
  if (argument) arguments << *argument;
  QDBusMessage call = QDBusMessage::createMethodCall(kInstanceBusName, kInstanceObjectPath,
                                                     kInstanceInterface, "ScriptCommand");
  call << name << QVariant::fromValue(arguments);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kScriptTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    if (error) {
      const QString errorName = reply.errorName();
      // Both errors mean nobody owns the name and become one plain message; any other error gives
      // the bus's message, or its error name when that is empty.
      if (errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
          errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        *error = QStringLiteral("no player is running");
      } else {
        *error = reply.errorMessage().isEmpty() ? errorName : reply.errorMessage();
      }
    }
    return std::nullopt;
  }
  // A reply with no arguments and a reply with an empty av both yield an invalid QVariant, the "no
  // result" value.
  const QVariantList values =
      reply.arguments().isEmpty() ? QVariantList() : valueList(reply.arguments().first());
  return values.isEmpty() ? QVariant() : values.first();
}

}  // namespace platform

#include "single_instance.moc"
