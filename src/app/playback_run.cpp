// A run of the player from the command line: files and URLs go through the
// player controller, the playback notifications are printed as they come, and
// the run ends when nothing follows the last playback.
#include "app/playback_run.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <csignal>

#include "app/playback_printer.h"
#include "app/terminal_options.h"
#include "platform/alert.h"
#include "platform/file_names.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/sleep_inhibitor.h"
#include "player/bookmark_store.h"
#include "player/play_list_controller.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace app {
namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) { stopRequested = true; }

// Alerts go on to the front end's presenter, and make the run's status 1.
// One shown in a window is also written to the terminal the run came from.
class CountingAlerts : public platform::AlertPresenter {
 public:
  CountingAlerts(platform::AlertPresenter& shown, QTextStream& err) : shown_(shown), err_(err) {}
  void showAlertPanelModal(const QString& text) override {
    ++count;
    if (!dynamic_cast<platform::ConsoleAlertPresenter*>(&shown_)) {
      err_ << "solvimedia: " << QString(text).replace(QLatin1Char('\n'), QLatin1String(" - "))
           << '\n';
      err_.flush();
    }
    shown_.showAlertPanelModal(text);
  }
  int count = 0;

 private:
  platform::AlertPresenter& shown_;
  QTextStream& err_;
};

// Nothing above the player: the end of the last playback ends the run.
class NoApplication : public player::AppHooks {
 public:
  void terminate() override { QCoreApplication::exit(0); }
};

// A URL has a scheme of two or more letters; anything else is a path.
QVariant itemOf(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (url.isValid() && url.scheme().size() > 1) return url;
  return platform::expandTilde(text);
}

}  // namespace

int runPlayback(const QStringList& items, const QStringList& urls, PlaybackFrontEnd& frontEnd,
                QTextStream& out, QTextStream& err) {
  platform::Preferences& prefs = platform::Preferences::standard();
  const std::optional<QString> work = platform::workFolder();
  if (!work) err << "solvimedia: the work folder cannot be created; nothing is resumed\n";
  player::BookmarkStore bookmarks(work.value_or(QString()));
  if (work) bookmarks.load();
  if (prefs.boolForKey("DisableLastStopBookmark")) bookmarks.clearPositions();

  CountingAlerts alerts(frontEnd.alertPresenter(), err);
  platform::setAlertPresenter(&alerts);
  NoApplication noApplication;
  player::PlayerController player(prefs, bookmarks);
  player.setAppHooks(frontEnd.appHooks() ? frontEnd.appHooks() : &noApplication);
  player::PlayListController& playList = player::PlayListController::sharedPlayListController();
  playList.setPlayerController(&player);

  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  PlaybackPrinter printer(player, out, terminalOptions().events,
                          PlaybackPrinter::stdoutIsTerminal());
  const auto finalized =
      center.addObserver(player::kPlayFinalizedNotification, &player,
                         [](const platform::Notification&) { QCoreApplication::exit(0); });
  frontEnd.attach(player);
  player.setupKVO();

  // Ctrl-C and a polite kill stop the playback first, so its position is kept.
  stopRequested = false;
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  QTimer signalPoll;
  QObject::connect(&signalPoll, &QTimer::timeout, [&] {
    if (!stopRequested.exchange(false)) return;
    if (player.playerState() == engine::kStateStopped) {
      QCoreApplication::exit(0);
    } else {
      player.stop();
    }
  });
  signalPoll.start(50);

  // One walk of the player's list: each item plays in turn.
  QVariantList urlList;
  for (const QString& url : urls) urlList << QUrl(url);
  if (!urlList.isEmpty()) player.loadFiles(urlList, false);
  QVariantList list;
  for (const QString& item : items) list << itemOf(item);
  if (player.playerState() == engine::kStateStopped) player.loadFiles(list, true);

  int status = 1;  // nothing could be played
  if (player.playerState() != engine::kStateStopped) status = QCoreApplication::exec();
  signalPoll.stop();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  center.removeObserver(finalized);
  frontEnd.detach(player);
  playList.setPlayerController(nullptr);
  platform::setAlertPresenter(nullptr);
  return alerts.count > 0 ? 1 : status;
}

}  // namespace app
