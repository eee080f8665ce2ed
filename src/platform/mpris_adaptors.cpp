/*
 * Implements the bus-facing methods and properties of the two MPRIS adaptors by forwarding each
 * one to the MprisPlayer reached through the owning MprisService. Reads go through state(), which
 * asks the player for a fresh MprisState on every call, so each guard sees the player as it is at
 * that moment. Writes and commands are filtered first: rate and volume are range-checked, seeks
 * are clamped to the media, and Next, Previous, Pause and Play are dropped when the current state
 * says they cannot apply.
 */
#include "platform/mpris_adaptors.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>
#include <cmath>

namespace platform {

namespace {
// The playback speeds the engine takes.
constexpr double kMinimumRate = 0.1;
constexpr double kMaximumRate = 3.0;
}  // namespace

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

// The launcher entry's name without ".desktop", so the desktop shows our icon.
QString MprisRootAdaptor::desktopEntry() const {
  return QStringLiteral("com.solvimedia.Solvimedia");
}

QStringList MprisRootAdaptor::supportedUriSchemes() const {
  return {"file", "http", "https", "ftp", "rtsp", "rtmp", "mms", "rtp", "udp"};
}

QStringList MprisRootAdaptor::supportedMimeTypes() const {
  return {"video/mp4",  "video/x-matroska", "video/webm", "video/quicktime", "video/x-msvideo",
          "video/mpeg", "video/mp2t",       "video/ogg",  "audio/mpeg",      "audio/flac",
          "audio/ogg",  "audio/x-wav",      "audio/mp4"};
}

void MprisRootAdaptor::Raise() { service_->player().raise(); }

void MprisRootAdaptor::Quit() { service_->player().quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

double MprisPlayerAdaptor::minimumRate() const { return kMinimumRate; }

double MprisPlayerAdaptor::maximumRate() const { return kMaximumRate; }

qlonglong MprisPlayerAdaptor::position() const { return service_->player().positionUs(); }

void MprisPlayerAdaptor::setRate(double rate) {
  // 0 would mean pause; out-of-range and NaN rates are not for this player.
  if (!std::isfinite(rate) || rate < kMinimumRate || rate > kMaximumRate) return;
  service_->player().setRate(rate);
}

void MprisPlayerAdaptor::setVolume(double volume) {
  if (!std::isfinite(volume)) return;
  // Non-finite values are ignored and finite ones are clamped, so a request of 1.5 sets 1.0 and
  // -0.2 sets 0.0.
  service_->player().setVolume(std::clamp(volume, 0.0, 1.0));
}

void MprisPlayerAdaptor::Next() {
  if (state().canGoNext) service_->player().next();
}

void MprisPlayerAdaptor::Previous() {
  if (state().canGoPrevious) service_->player().previous();
}

void MprisPlayerAdaptor::Pause() {
  // Only a playing player is paused; a Pause while paused or stopped does nothing.
  if (state().playbackStatus == QLatin1String("Playing")) service_->player().pause();
}

void MprisPlayerAdaptor::PlayPause() { service_->player().playPause(); }

void MprisPlayerAdaptor::Stop() { service_->player().stop(); }

void MprisPlayerAdaptor::Play() {
  // Play resumes only from "Paused"; from "Stopped" the call does nothing, unlike PlayPause, which
  // always reaches the player.
  if (state().playbackStatus == QLatin1String("Paused")) service_->player().play();
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
  const MprisState now = state();
  if (!now.canSeek) return;
  // Clamped to the media rather than going to the next episode: a
  // fast-forward key held too long should not change the film.
  qint64 target = service_->player().positionUs();
  // If adding a positive offset would pass the largest qint64, the target becomes the media length
  // instead. Example: at 10 s with a length of 60 s, an offset of 70000000 gives 80000000, which
  // is clamped to 60000000 below; an offset of -20000000 gives -10000000, which becomes 0.
  target = offset > 0 && target > std::numeric_limits<qint64>::max() - offset ? now.lengthUs
                                                                              : target + offset;
  target = std::max<qint64>(0, target);
  // A length of 0 means unknown, so for streams only the lower bound applies.
  if (now.lengthUs > 0) target = std::min(target, now.lengthUs);
  service_->player().setPositionUs(target);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
  const MprisState now = state();
  // A trackId other than the current one names media that is no longer open, so the call is
  // dropped. Positions outside the media are dropped too rather than clamped, unlike Seek.
  if (!now.canSeek || trackId != now.trackId || position < 0) return;
  if (now.lengthUs > 0 && position > now.lengthUs) return;
  service_->player().setPositionUs(position);
}

void MprisPlayerAdaptor::OpenUri(const QString& uri, const QDBusMessage& message) {
  const QString reason = service_->player().openUri(uri);
  if (reason.isEmpty()) return;
  // Marking the reply delayed stops Qt from sending its own success reply, so the error sent next
  // is the only answer. On success the method simply returns and Qt replies as usual.
  message.setDelayedReply(true);
  service_->bus().send(message.createErrorReply(QDBusError::InvalidArgs, reason));
}

}  // namespace platform
