/*
 * Runs playback in the player window. playInWindow reports an optional screenshot folder and hands
 * a Window front end to runPlayback. Window's attach wires the player to the window's root view,
 * the control overlay and four notification observers; detach undoes those links, stopping the
 * screenshot timer first. The members are built in declaration order, so hooks_, app_ and
 * controlUI_ can take the already built window's root view.
 */
#include "app/window_playback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "app/playback_run.h"
#include "controls/control_ui_view.h"
#include "display/player_window.h"
#include "platform/alert.h"
#include "platform/notification_center.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"
#include "player/player_hooks.h"

namespace app {
namespace {

// The window's title for the media being opened: a file's name without its
// extension, a URL's last path component, or the program's name.
QString titleFor(const QUrl& url) {
  if (url.isEmpty()) return QStringLiteral("Solvimedia");
  if (url.isLocalFile()) return QFileInfo(url.toLocalFile()).completeBaseName();
  const QString text = url.toString(QUrl::FullyEncoded);
  return text.section('/', -1, -1, QString::SectionSkipEmpty);
}

// The application as the window shows it: the end of the last playback ends
// the run, and a ratio forced by the player reaches the window.
class WindowApp : public player::AppHooks {
 public:
  explicit WindowApp(display::RootLayerView* root) : root_(root) {}
  // Leaves the Qt event loop with exit status 0.
  void terminate() override { QCoreApplication::exit(0); }
  void setExternalAspectRatio(double ratio) override { root_->setExternalAspectRatio(ratio); }

 private:
  display::RootLayerView* root_;
};

class Window : public PlaybackFrontEnd {
 public:
  explicit Window(const QString& screenshotFolder) : screenshotFolder_(screenshotFolder) {}

  void attach(player::PlayerController& player) override {
    player.core().setApplicationHooks(&hooks_);
    window_.rootView()->addOverlay(controlUI_.osdText());
    window_.rootView()->addOverlay(controlUI_.panel());
    player.setControlUI(&controlUI_);
    controlUI_.attach(&player);
    player.setDisplayDelegateForCore(window_.rootView());
    // The root view starts playback and asks about its state through these callbacks, which hold
    // `player` by reference.
    window_.rootView()->setStartPlayback([&player] { player.start(); });
    window_.rootView()->setIsPlaying(
        [&player] { return player.playerState() == engine::kStatePlaying; });
    player.setPauseChanged([this] { window_.rootView()->setPlayerWindowLevel(); });
    // Closing the window while stopped quits with status 0 at once; during a playback this handler
    // only asks the player to stop.
    QObject::connect(&window_, &display::PlayerWindow::closing, [&player] {
      if (player.playerState() == engine::kStateStopped) {
        QCoreApplication::exit(0);
      } else {
        player.stop();  // the end of the playback ends the run
      }
    });
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    // Each observer is registered with `player` as sender and its id kept so detach can remove it;
    // the callbacks capture `this`.
    opened_ = center.addObserver(
        player::kPlayOpenedNotification, &player, [this](const platform::Notification& n) {
          // A notification without the URL key yields an empty URL, which titleFor turns into the
          // program's name.
          window_.setWindowTitle(titleFor(n.userInfo.value(player::kPlayOpenedURLKey).toUrl()));
        });
    started_ = center.addObserver(
        player::kPlayStartedNotification, &player, [this](const platform::Notification& n) {
          window_.rootView()->playBackStarted(
              n.userInfo.value(player::kPlayStartedAudioOnlyKey).toBool());
        });
    stopped_ = center.addObserver(player::kPlayStoppedNotification, &player,
                                  [this](const platform::Notification&) {
                                    window_.rootView()->playBackStopped();
                                    window_.setWindowTitle(QStringLiteral("Solvimedia"));
                                  });
    finalized_ = center.addObserver(
        player::kPlayFinalizedNotification, &player,
        [this](const platform::Notification&) { window_.rootView()->setPlaybackFinalized(); });
    // Screenshots start only when a folder was given.
    if (!screenshotFolder_.isEmpty()) startScreenshots();
  }

  void detach(player::PlayerController& player) override {
    // The timer is stopped first so no grab runs while the window is being unhooked.
    screenshots_.stop();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(opened_);
    center.removeObserver(started_);
    center.removeObserver(stopped_);
    center.removeObserver(finalized_);
    controlUI_.detach();
    player.setControlUI(nullptr);
    player.setPauseChanged({});
    window_.rootView()->setIsPlaying({});
    player.core().setApplicationHooks(nullptr);
    player.setDisplayDelegateForCore(nullptr);
  }

  player::AppHooks* appHooks() override { return &app_; }

  platform::AlertPresenter& alertPresenter() override {
    // With a screenshot folder nobody may be watching the screen, so alerts go to the console
    // rather than a modal message box.
    if (!screenshotFolder_.isEmpty()) return console_;
    return messageBox_;
  }

 private:
  void startScreenshots() {
    QDir().mkpath(screenshotFolder_);
    QObject::connect(&screenshots_, &QTimer::timeout, [this] {
      // Nothing is grabbed while the window is hidden or has no screen, and the counter only
      // advances on a grab.
      if (!window_.isVisible() || !window_.screen()) return;
      const QString path =
          QDir(screenshotFolder_)
              .filePath(QStringLiteral("solvimedia-%1.png").arg(++shots_, 3, 10, QLatin1Char('0')));
      window_.screen()->grabWindow(window_.winId()).save(path);
    });
    // Every 2000 ms, matching the interval printed by playInWindow.
    screenshots_.start(2000);
  }

  display::PlayerWindow window_;
  // These members take window_.rootView(), so window_ must stay declared before them.
  display::WindowApplicationHooks hooks_{window_.rootView()};
  WindowApp app_{window_.rootView()};
  controls::ControlUIView controlUI_{window_.rootView()};
  QString screenshotFolder_;
  QTimer screenshots_;
  int shots_ = 0;
  platform::ConsoleAlertPresenter console_;
  platform::MessageBoxAlertPresenter messageBox_;
  platform::NotificationCenter::ObserverId opened_{}, started_{}, stopped_{}, finalized_{};
};

}  // namespace

int playInWindow(const QStringList& items, const QStringList& urls,
                 const QVariantMap& launchArguments, QTextStream& out, QTextStream& err) {
  const QString folder = launchArguments.value(QStringLiteral("ScreenshotFolder")).toString();
  if (!folder.isEmpty()) {
    // The absolute path is printed so a relative folder is unambiguous; the flush sends it out
    // before playback begins.
    out << "Screenshots every 2 seconds in " << QFileInfo(folder).absoluteFilePath() << '\n';
    out.flush();
  }
  Window window(folder);
  return runPlayback(items, urls, window, out, err);
}

}  // namespace app
