#pragma once
// The player as the MPRIS service sees it: state read from the player
// controller and its media model, calls turned into player commands. The
// desktop's media keys arrive as PlayPause, Next and Previous and are posted
// as "ZelMediaKeyPlayPause", "ZelMediaKeyForward" and "ZelMediaKeyBackward",
// which the application's shortcut manager turns into play/pause and the next
// and previous episode. A bridge given actions for them runs those too (a
// player without the shortcut manager).
//
// Threads: main thread.

#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

#include "input/shortcut_manager.h"
#include "platform/mpris_service.h"
#include "platform/notification_center.h"

namespace player {
class PlayerController;
}

namespace app {

using input::kMediaKeyBackwardNotification;
using input::kMediaKeyForwardNotification;
using input::kMediaKeyPlayPauseNotification;

class MprisBridge : public platform::MprisPlayer {
 public:
  // What the application does for the calls that are not the player's own.
  struct Actions {
    // The media keys, when nothing else answers their notifications.
    std::function<void()> togglePlayPause;  // the controller's play/pause
    std::function<void()> nextEpisode;
    std::function<void()> previousEpisode;
    std::function<QString(const QString& uri)> open;  // a reason when refused
    std::function<void()> raise;
    std::function<void()> quit;
  };

  MprisBridge(player::PlayerController& player, Actions actions,
              QDBusConnection bus = QDBusConnection::sessionBus());
  ~MprisBridge() override;

  // Takes the bus name; false when there is no session bus or it is taken.
  bool start() { return service_.start(); }
  platform::MprisService& service() { return service_; }

  // platform::MprisPlayer
  platform::MprisState mprisState() const override;
  qint64 positionUs() const override;
  void playPause() override;
  void next() override;
  void previous() override;
  void play() override;
  void pause() override;
  void stop() override;
  void setPositionUs(qint64 position) override;
  QString openUri(const QString& uri) override;
  void setVolume(double volume) override;
  void setRate(double rate) override;
  void raise() override;
  void quit() override;

 private:
  void opened(const QUrl& url);
  void refresh() { service_.stateChanged(); }
  // Writes the cover picture of `url`'s file to the cache for the desktop
  // to show (MPRIS takes pictures by URL).
  void keepCoverOf(const QUrl& url);

  player::PlayerController& player_;
  Actions actions_;
  platform::MprisService service_;
  // Per opened media: its track number and whether it has neighbours.
  int track_ = 0;
  bool hasNext_ = false;
  bool hasPrevious_ = false;
  QString coverPath_;
  // The state is also compared once a second, for changes no notification names.
  QTimer poll_;
  std::vector<platform::NotificationCenter::ObserverId> observers_;
};

}  // namespace app
