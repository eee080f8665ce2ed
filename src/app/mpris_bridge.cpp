/*
 * Serves the desktop's media-player interface from the player controller. Player notifications
 * (opened, started, stopped, finalized, info updated), remote media info and a one-second timer
 * all lead to refresh(), after which mprisState() and positionUs() rebuild the state on demand, in
 * microseconds. Opening a local file bumps the track number, searches its folder for a next and
 * previous episode and writes its cover picture to the cache, so the state can carry an art URL.
 * PlayPause, Next and Previous are reposted as media-key notifications, which the bridge also
 * answers with its own actions when it has them; the other calls go straight to the controller or
 * to Actions.
 */
#include "app/mpris_bridge.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/log.h"
#include "player/play_list_controller.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"
#include "thumbnails/cover_art.h"

namespace app {

namespace {

// Microseconds per second, for converting the player's seconds to and from the interface's
// microsecond times.
constexpr double kMicroseconds = 1e6;

qint64 toMicroseconds(double seconds) {
  // NaN, infinities, zero and negative values all give 0, so an unknown length or time reports 0;
  // e.g. 2.5 s becomes 2500000.
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return static_cast<qint64>(std::llround(seconds * kMicroseconds));
}

bool isNetworkScheme(const QString& scheme) {
  // Compared in lower case, so "HTTP" and "http" are both accepted by openUri.
  static const QStringList kSchemes = {"http", "https", "ftp", "rtsp", "rtmp", "mms", "rtp", "udp"};
  return kSchemes.contains(scheme.toLower());
}

}  // namespace

MprisBridge::MprisBridge(player::PlayerController& player, Actions actions, QDBusConnection bus)
    : player_(player), actions_(std::move(actions)), service_(*this, std::move(bus)) {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The opened notification carries the URL, which restarts the per-track state before the
  // refresh.
  observers_.push_back(center.addObserver(
      player::kPlayOpenedNotification, &player_, [this](const platform::Notification& n) {
        opened(n.userInfo.value(player::kPlayOpenedURLKey).toUrl());
      }));
  // A start is also reported after each completed seek: a jump in position.
  observers_.push_back(center.addObserver(player::kPlayStartedNotification, &player_,
                                          [this](const platform::Notification&) {
                                            refresh();
                                            // The state is refreshed before the seek is announced,
                                            // so the new position goes out with current state.
                                            service_.seeked(positionUs());
                                          }));
  for (const char* name : {player::kPlayStoppedNotification, player::kPlayFinalizedNotification,
                           player::kPlayInfoUpdatedNotification}) {
    observers_.push_back(
        center.addObserver(name, &player_, [this](const platform::Notification&) { refresh(); }));
  }
  // Remote media info is taken from any sender, not just this player.
  observers_.push_back(center.addObserver(player::kRemoteMediaInfoNotification, nullptr,
                                          [this](const platform::Notification&) { refresh(); }));
  // The media keys, for a bridge given their actions.
  const std::pair<const char*, std::function<void()>*> keys[] = {
      {kMediaKeyPlayPauseNotification, &actions_.togglePlayPause},
      {kMediaKeyForwardNotification, &actions_.nextEpisode},
      {kMediaKeyBackwardNotification, &actions_.previousEpisode}};
  // Any sender matches, including this bridge's own posts from playPause(), next() and previous();
  // each lambda points into actions_, which outlives the observers, and an empty function is
  // skipped.
  for (const auto& [name, action] : keys) {
    observers_.push_back(center.addObserver(name, nullptr, [action](const platform::Notification&) {
      if (*action) (*action)();
    }));
  }
  QObject::connect(&poll_, &QTimer::timeout, [this] { refresh(); });
  poll_.start(1000);
}

MprisBridge::~MprisBridge() {
  // The cached cover file is owned by the bridge, so it is removed with it.
  if (!coverPath_.isEmpty()) QFile::remove(coverPath_);
  for (const auto id : observers_) platform::NotificationCenter::defaultCenter().removeObserver(id);
}

void MprisBridge::opened(const QUrl& url) {
  // A new number on every open gives a new track id and cover file name, even when the same URL is
  // reopened.
  ++track_;
  // Network media never report neighbours; only local files are searched.
  hasNext_ = hasPrevious_ = false;
  if (url.isLocalFile()) {
    // One folder listing each; the episode search is built to be cheap.
    const QString path = platform::localPathOf(url);
    hasNext_ = player::PlayListController::SearchNextMoviePathFrom(path).has_value();
    hasPrevious_ = player::PlayListController::SearchPreviousMoviePathFrom(path).has_value();
  }
  keepCoverOf(url);
  refresh();
}

void MprisBridge::keepCoverOf(const QUrl& url) {
  // One picture at a time: the last file's goes.
  if (!coverPath_.isEmpty()) QFile::remove(std::exchange(coverPath_, {}));
  if (!url.isLocalFile()) return;
  const std::optional<thumbnails::CoverArt> cover =
      thumbnails::readCoverArt(platform::encodeFileName(platform::localPathOf(url)).toStdString());
  if (!cover) return;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/Solvimedia/covers");
  // Without the cache folder there is simply no cover for this track.
  if (!QDir().mkpath(folder)) return;
  // E.g. track 3 with a "jpg" cover is written as cover-3.jpg in the covers folder.
  const QString path = QStringLiteral("%1/cover-%2.%3")
                           .arg(folder)
                           .arg(track_)
                           .arg(QString::fromStdString(cover->extension));
  // QSaveFile writes to a temporary file and replaces the path only on commit, so a short write
  // leaves nothing at `path`.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char*>(cover->bytes.data()),
                 static_cast<qint64>(cover->bytes.size())) !=
          static_cast<qint64>(cover->bytes.size()) ||
      !file.commit()) {
    SV_LOG_INFO("the cover picture could not be kept in %s: %s", qUtf8Printable(folder),
                qUtf8Printable(file.errorString()));
    return;
  }
  coverPath_ = path;
}

platform::MprisState MprisBridge::mprisState() const {
  platform::MprisState state;
  const std::int32_t engine = player_.playerState();
  // A stopped player returns the default state, with none of the fields below filled in.
  if (engine == engine::kStateStopped) return state;
  // Every engine state other than stopped and playing is reported as Paused.
  state.playbackStatus =
      engine == engine::kStatePlaying ? QStringLiteral("Playing") : QStringLiteral("Paused");
  state.trackId = QDBusObjectPath(QStringLiteral("/org/solvimedia/track/%1").arg(track_));
  auto& info = player_.mediaInfo();
  state.lengthUs = toMicroseconds(info.length());
  const std::optional<QUrl> url = player_.lastPlayedPath();
  if (url) state.url = url->toString(QUrl::FullyEncoded);
  state.title = info.metaData().value(QStringLiteral("title")).toString();
  if (state.title.isEmpty() && url) {
    // Without a metadata title, a local file shows its name minus the last extension
    // ("show.e01.mkv" gives "show.e01"), other URLs their last path segment.
    state.title = url->isLocalFile() ? QFileInfo(platform::localPathOf(*url)).completeBaseName()
                                     : url->fileName();
  }
  // The player's volume runs 0 to 100 and the interface's 0 to 1: 75 becomes 0.75; setVolume does
  // the reverse.
  state.volume = info.playingInfo().volume() / 100.0;
  state.rate = info.playingInfo().speed();
  state.canGoNext = hasNext_;
  state.canGoPrevious = hasPrevious_;
  if (!coverPath_.isEmpty()) state.artUrl = QUrl::fromLocalFile(coverPath_).toString();
  state.canSeek = info.seekable();
  // Play and pause are offered whenever something is loaded.
  state.canPlay = state.canPause = true;
  return state;
}

qint64 MprisBridge::positionUs() const {
  // No position is reported while stopped, matching the empty state.
  if (player_.playerState() == engine::kStateStopped) return 0;
  return toMicroseconds(player_.mediaInfo().playingInfo().currentTime());
}

void MprisBridge::playPause() {
  // Posted rather than run, so the shortcut manager and this bridge's observers handle it exactly
  // as a media key.
  platform::NotificationCenter::defaultCenter().post(kMediaKeyPlayPauseNotification, this);
}

void MprisBridge::next() {
  platform::NotificationCenter::defaultCenter().post(kMediaKeyForwardNotification, this);
}

void MprisBridge::previous() {
  platform::NotificationCenter::defaultCenter().post(kMediaKeyBackwardNotification, this);
}

void MprisBridge::play() {
  // Play only toggles a paused player; while playing or stopped it does nothing.
  if (player_.playerState() == engine::kStatePaused && actions_.togglePlayPause) {
    actions_.togglePlayPause();
  }
}

void MprisBridge::pause() {
  // Pause only toggles a playing player, so repeated pauses never resume.
  if (player_.playerState() == engine::kStatePlaying && actions_.togglePlayPause) {
    actions_.togglePlayPause();
  }
}

void MprisBridge::stop() {
  if (player_.playerState() != engine::kStateStopped) player_.stop();
}

void MprisBridge::setPositionUs(qint64 position) {
  // E.g. 90500000 µs seeks to 90.5 s.
  player_.seekTo(static_cast<float>(static_cast<double>(position) / kMicroseconds), 2);
}

QString MprisBridge::openUri(const QString& uri) {
  const QUrl url(uri, QUrl::StrictMode);
  // StrictMode rejects malformed input, and a bare "movie.mkv" is relative and refused.
  if (!url.isValid() || url.isRelative()) return QStringLiteral("not a URI: %1").arg(uri);
  if (url.isLocalFile()) {
    const QString path = platform::localPathOf(url);
    struct stat status {};
    const bool isFolder =
        ::stat(platform::encodeFileName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
    // A folder plays as the list of its media.
    if (!isFolder) {
      if (const auto reason = platform::unreadableFileReason(path)) {
        // The refusal reads "path: reason".
        return QStringLiteral("%1: %2").arg(path, *reason);
      }
    }
  } else if (!isNetworkScheme(url.scheme())) {
    return QStringLiteral("not a file or a network address: %1").arg(uri);
  }
  // Returns the open action's refusal reason, or an empty string when there is no open action.
  return actions_.open ? actions_.open(uri) : QString();
}

// E.g. 0.5 from the interface sets the player's volume to 50.
void MprisBridge::setVolume(double volume) { player_.setVolume(static_cast<float>(volume * 100)); }

void MprisBridge::setRate(double rate) { player_.setSpeed(static_cast<float>(rate)); }

void MprisBridge::raise() {
  if (actions_.raise) actions_.raise();
}

void MprisBridge::quit() {
  if (actions_.quit) actions_.quit();
}

}  // namespace app
