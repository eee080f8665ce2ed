// Playing without a window.
#include "app/headless_command.h"

#include "app/playback_run.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace app {
namespace {

class Headless : public PlaybackFrontEnd {
 public:
  // Every playback opens paused until its picture can be shown; with no
  // window to show it in, it starts as soon as the engine is ready.
  void attach(player::PlayerController& player) override {
    started_ = platform::NotificationCenter::defaultCenter().addObserver(
        player::kPlayStartedNotification, &player, [&player](const platform::Notification&) {
          if (player.playerState() == engine::kStatePlaying) player.start();
        });
  }
  void detach(player::PlayerController&) override {
    platform::NotificationCenter::defaultCenter().removeObserver(started_);
  }
  platform::AlertPresenter& alertPresenter() override { return console_; }

 private:
  platform::ConsoleAlertPresenter console_;
  platform::NotificationCenter::ObserverId started_{};
};

}  // namespace

int playHeadless(const QStringList& items, const QStringList& urls, QTextStream& out,
                 QTextStream& err) {
  if (const auto log = platform::Logger::shared().startFileLogger(platform::logFolder())) {
    SV_LOG_INFO("Log file: %@", *log);
  }
  Headless headless;
  return runPlayback(items, urls, headless, out, err);
}

int runHeadless(const QStringList& args, QTextStream& out, QTextStream& err) {
  if (args.isEmpty()) {
    err << "solvimedia: --headless needs at least one FILE or URL\n";
    return 2;
  }
  return playHeadless(args, {}, out, err);
}

}  // namespace app
