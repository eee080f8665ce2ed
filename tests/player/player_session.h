/*
 * Gives each player test a player controller on the real engine inside a throw-away home: file
 * logging under the home's state folder, the standard preferences with all defaults registered,
 * alerts sent to a recorder, and a bookmark store loaded from a folder under the data home.
 * player() builds the controller on first call, hooks it into the shared play-list controller and
 * records what it posts into posted_, which count, names, last and waitFor then read. TearDown
 * stops any playback, unhooks the controller before destroying it, and fails the test if the log
 * mentions an engine API error.
 */
#pragma once
// A test fixture with one player controller on the real engine: a throw-away
// home with the preference defaults, a bookmark store in its work folder, the
// player's notifications and alerts recorded.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "parameters/preference_catalogue.h"
#include "platform/alert.h"
#include "platform/log.h"
#include "platform/notification_center.h"
#include "platform/power_backend.h"
#include "platform/preferences.h"
#include "player/bookmark_store.h"
#include "player/play_list_controller.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"
#include "support/media_fixtures.h"
#include "support/recording_alerts.h"
#include "support/temp_home.h"

namespace playertest {

using testsupport::processEventsUntil;

struct Posted {
  QString name;
  QVariantMap userInfo;
};

using testsupport::RecordingAlerts;
class PlayerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Logger::shared().setConsoleEnabled(false);
    // If the file logger can't start, the path is empty, so logText reads nothing and the check in
    // TearDown finds no error.
    logFile_ = platform::Logger::shared().startFileLogger(home_.stateHome()).value_or(QString());
    prefs_ = &platform::Preferences::standard();
    parameters::registerAllDefaults(*prefs_);
    // TearDown resets this to null, so the presenter never points at this fixture's alerts_ after
    // it is gone.
    platform::setAlertPresenter(&alerts_);
    work_ = home_.dataHome() + "/Solvimedia";
    bookmarks_ = std::make_unique<player::BookmarkStore>(work_);
    bookmarks_->load();
  }

  void TearDown() override {
    if (player_) {
      // Playback is stopped through the core and waited for, so the engine is idle before the
      // controller is unhooked and destroyed.
      if (player_->playerState() != engine::kStateStopped) {
        player_->core().performStop();
        processEventsUntil([&] { return player_->playerState() == engine::kStateStopped; });
      }
      // The play-list controller and the notification center are shared, so both drop their
      // reference before player_ is reset.
      player::PlayListController::sharedPlayListController().setPlayerController(nullptr);
      platform::NotificationCenter::defaultCenter().removeObserver(recorder_);
      player_.reset();
    }
    platform::setAlertPresenter(nullptr);
    platform::Logger::shared().flush();
    EXPECT_FALSE(logText().contains("mpv API error")) << logText().toStdString();
    platform::Logger::shared().stopFileLogger();
  }

  // The player, made once the test has set its preferences.
  player::PlayerController& player(std::unique_ptr<platform::SleepInhibitor> inhibitor = nullptr) {
    // The inhibitor is used only on the first call; later calls return the existing player and
    // drop whatever they are given.
    if (!player_) {
      // The desktop's power services only where a test brings its own.
      if (!inhibitor) {
        inhibitor = std::make_unique<platform::SleepInhibitor>(
            std::make_unique<platform::NullPowerBackend>());
      }
      player_ =
          std::make_unique<player::PlayerController>(*prefs_, *bookmarks_, std::move(inhibitor));
      player::PlayListController::sharedPlayListController().setPlayerController(player_.get());
      recorder_ = platform::NotificationCenter::defaultCenter().addObserver(
          {}, player_.get(), [this](const platform::Notification& n) {
            // Play-info updates are left out, so counts and names hold only the other
            // notifications.
            if (n.name != QLatin1String(player::kPlayInfoUpdatedNotification)) {
              posted_.push_back({n.name, n.userInfo});
            }
          });
    }
    return *player_;
  }

  QString logText() {
    platform::Logger::shared().flush();
    QFile f(logFile_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  int count(const char* name) const {
    int n = 0;
    for (const Posted& p : posted_) n += p.name == QLatin1String(name);
    return n;
  }
  QStringList names() const {
    QStringList list;
    for (const Posted& p : posted_) list << p.name;
    return list;
  }
  // Searches from the newest entry; the pointer is into posted_ and goes stale once a later
  // notification makes the vector grow.
  const Posted* last(const char* name) const {
    for (auto it = posted_.rbegin(); it != posted_.rend(); ++it) {
      if (it->name == QLatin1String(name)) return &*it;
    }
    return nullptr;
  }
  // `n` is a total, not a number of new posts: with two already recorded, waitFor(name, 3) waits
  // for one more.
  bool waitFor(const char* name, int n = 1, int seconds = 30) {
    return processEventsUntil([&] { return count(name) >= n; }, std::chrono::seconds(seconds));
  }

  // Opens `path` and waits until it plays (the engine opens paused; a window
  // would start it once the picture shows).
  void openAndStart(const QString& path) {
    // Counted before loading, so a start posted by an earlier open can't satisfy the wait.
    const int started = count(player::kPlayStartedNotification);
    player().loadFiles(QStringList{path}, true);
    ASSERT_TRUE(waitFor(player::kPlayStartedNotification, started + 1))
        << names().join(",").toStdString();
    player().start();
  }

  static QString key(const QString& path) {
    return player::absoluteString(QUrl::fromLocalFile(path));
  }

  // A folder of copies of `fixture` under the given names.
  QString folderOf(const QString& fixture, const QStringList& names) {
    const QString folder = home_.path() + "/media";
    QDir().mkpath(folder);
    // QFile::copy leaves an existing file alone, so a name repeated across calls keeps its first
    // copy.
    for (const QString& name : names) QFile::copy(fixture, folder + "/" + name);
    return folder;
  }

  // Declared first, so the temporary home is destroyed last, after everything that wrote into it.
  testsupport::TempHome home_;
  QString logFile_;
  QString work_;
  platform::Preferences* prefs_ = nullptr;
  std::unique_ptr<player::BookmarkStore> bookmarks_;
  RecordingAlerts alerts_;
  std::unique_ptr<player::PlayerController> player_;
  platform::NotificationCenter::ObserverId recorder_{};
  std::vector<Posted> posted_;
};

}  // namespace playertest
