#pragma once
// The player on the session bus as an MPRIS 2 media player
// ("org.mpris.MediaPlayer2.solvimedia"), so that the desktop's media keys,
// its sound and media widgets and `playerctl` see and steer it.
//
// The service only speaks D-Bus: what the player is doing and what a call
// asks of it go through `MprisPlayer`, which the application implements.
// Positions and lengths are 64-bit microseconds throughout.
//
// Threads: main thread (Qt delivers the bus's calls there).

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace platform {

// A snapshot of the player as MPRIS shows it.
struct MprisState {
  QString playbackStatus = QStringLiteral("Stopped");  // "Playing", "Paused", "Stopped"
  // "/org/solvimedia/track/<n>", one per opened media; "/org/mpris/MediaPlayer2/TrackList/NoTrack"
  // when nothing is open.
  QDBusObjectPath trackId{QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")};
  qint64 lengthUs = 0;  // 0: unknown (a stream)
  QString title;
  QString url;
  QString artUrl;  // a file:// URL of the cover picture, or empty
  double volume = 1.0;
  double rate = 1.0;
  bool canGoNext = false;
  bool canGoPrevious = false;
  bool canSeek = false;
  bool canPlay = false;
  bool canPause = false;

  bool operator==(const MprisState&) const = default;
};

// What the service asks of the player. Calls come on the main thread.
class MprisPlayer {
 public:
  virtual ~MprisPlayer() = default;
  virtual MprisState mprisState() const = 0;
  virtual qint64 positionUs() const = 0;
  // Media keys: play/pause, next and previous episode.
  virtual void playPause() = 0;
  virtual void next() = 0;
  virtual void previous() = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  // A position within the media (already checked against its length).
  virtual void setPositionUs(qint64 position) = 0;
  // A file or network URL; returns a reason when it cannot be opened.
  virtual QString openUri(const QString& uri) = 0;
  virtual void setVolume(double volume) = 0;
  virtual void setRate(double rate) = 0;
  virtual void raise() = 0;
  virtual void quit() = 0;
};

class MprisService : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.solvimedia";
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

  // Serves `player` on `bus` (the session bus by default) once `start` is called.
  explicit MprisService(MprisPlayer& player, QDBusConnection bus = QDBusConnection::sessionBus());
  ~MprisService() override;

  // Registers the object and takes the name; false (logged) without a bus
  // or when another program holds the name.
  bool start();
  // The player changed: the properties that differ from the last report go
  // out in one PropertiesChanged signal per interface.
  void stateChanged();
  // A jump in the position (a seek, a resume), with the new position.
  void seeked(qint64 positionUs);

  MprisPlayer& player() const { return player_; }
  QDBusConnection& bus() { return bus_; }
  const MprisState& lastState() const { return last_; }

 private:
  void emitChanges(const QString& interface, const QVariantMap& changed);

  MprisPlayer& player_;
  QDBusConnection bus_;
  bool registered_ = false;
  MprisState last_;
};

// The MPRIS form of a state's metadata.
QVariantMap mprisMetadata(const MprisState& state);

}  // namespace platform
