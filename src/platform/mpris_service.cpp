/*
 * Publishes the player on D-Bus. The constructor attaches both adaptors as children, start exports
 * them and claims the well-known name, and the destructor undoes both only if start succeeded.
 * Change reporting compares a fresh MprisState with the last one reported: stateChanged turns the
 * differences into one PropertiesChanged signal, and seeked sends a Seeked signal. Both do nothing
 * until start has succeeded, and start records the baseline state so the first stateChanged
 * reports only real changes.
 */
#include "platform/mpris_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "platform/log.h"
#include "platform/mpris_adaptors.h"

namespace platform {

namespace {
constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
}  // namespace

QVariantMap mprisMetadata(const MprisState& state) {
  // The track id is always present; the other keys appear only when known, so a stream of unknown
  // length carries no mpris:length.
  QVariantMap metadata{{QStringLiteral("mpris:trackid"), QVariant::fromValue(state.trackId)}};
  if (state.lengthUs > 0) metadata.insert(QStringLiteral("mpris:length"), state.lengthUs);
  if (!state.title.isEmpty()) metadata.insert(QStringLiteral("xesam:title"), state.title);
  if (!state.url.isEmpty()) metadata.insert(QStringLiteral("xesam:url"), state.url);
  if (!state.artUrl.isEmpty()) metadata.insert(QStringLiteral("mpris:artUrl"), state.artUrl);
  return metadata;
}

MprisService::MprisService(MprisPlayer& player, QDBusConnection bus)
    : player_(player), bus_(std::move(bus)) {
  // The adaptors are children of the service, so Qt frees them with it; ExportAdaptors in start
  // publishes them.
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
}

MprisService::~MprisService() {
  if (!registered_) return;
  bus_.unregisterObject(QString::fromLatin1(kObjectPath));
  bus_.unregisterService(QString::fromLatin1(kServiceName));
}

bool MprisService::start() {
  // Calling start a second time does nothing and returns true.
  if (registered_) return true;
  if (!bus_.isConnected()) {
    SV_LOG_INFO("no session bus: the media keys and media widgets will not see the player");
    return false;
  }
  if (!bus_.registerObject(QString::fromLatin1(kObjectPath), this,
                           QDBusConnection::ExportAdaptors)) {
    SV_LOG_INFO("the MPRIS object could not be registered: %s",
                qUtf8Printable(bus_.lastError().message()));
    return false;
  }
  if (!bus_.registerService(QString::fromLatin1(kServiceName))) {
    SV_LOG_INFO("the name %s is taken: %s", kServiceName,
                qUtf8Printable(bus_.lastError().message()));
    // The object is withdrawn again, so a failed start leaves nothing exported and a later start
    // can retry.
    bus_.unregisterObject(QString::fromLatin1(kObjectPath));
    return false;
  }
  registered_ = true;
  last_ = player_.mprisState();
  return true;
}

void MprisService::stateChanged() {
  if (!registered_) return;
  const MprisState now = player_.mprisState();
  // The defaulted operator== compares every field, so an identical snapshot sends nothing.
  if (now == last_) return;
  QVariantMap changed;
  // A pointer to a member of MprisState lets this one lambda compare any field; the changed value
  // is stored as a QVariant of that field's type.
  auto note = [&](const char* name, auto MprisState::*field) {
    if (now.*field != last_.*field) changed.insert(QString::fromLatin1(name), now.*field);
  };
  note("PlaybackStatus", &MprisState::playbackStatus);
  note("Volume", &MprisState::volume);
  note("Rate", &MprisState::rate);
  note("CanGoNext", &MprisState::canGoNext);
  note("CanGoPrevious", &MprisState::canGoPrevious);
  note("CanSeek", &MprisState::canSeek);
  note("CanPlay", &MprisState::canPlay);
  note("CanPause", &MprisState::canPause);
  // Metadata is compared as whole maps built from both states, so a change in title, url, art,
  // length or track id sends the full new map.
  const QVariantMap metadata = mprisMetadata(now);
  if (metadata != mprisMetadata(last_)) changed.insert(QStringLiteral("Metadata"), metadata);
  last_ = now;
  if (!changed.isEmpty()) emitChanges(QString::fromLatin1(kPlayerInterface), changed);
}

void MprisService::seeked(qint64 positionUs) {
  if (!registered_) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                 QString::fromLatin1(kPlayerInterface), QStringLiteral("Seeked"));
  signal << qlonglong(positionUs);
  bus_.send(signal);
}

void MprisService::emitChanges(const QString& interface, const QVariantMap& changed) {
  QDBusMessage signal = QDBusMessage::createSignal(
      QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("PropertiesChanged"));
  // The list of invalidated properties is empty because every changed value is sent in full.
  signal << interface << changed << QStringList();
  bus_.send(signal);
}

}  // namespace platform
