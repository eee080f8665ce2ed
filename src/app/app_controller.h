#pragma once
// The application: its one controller, created when the program runs with
// windows. It owns the player, its window, the start window and the menus;
// it takes the files handed to the application (launch arguments, the open
// panel, drops, other instances), names and triggers snapshots, moves the
// playing file to the trash, shows the start window whenever nothing plays,
// and quits in order: stop, save the bookmarks, then end.
//
// Threads: main thread, except onPlaybackUnpaused (any thread).

#include <QObject>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core_controller_delegate.h"
#include "platform/notification_center.h"
#include "platform/preferences.h"
#include "player/player_hooks.h"

class QFileDialog;

namespace controls {
class ControlUIView;
}
namespace input {
class KeyEquivalentTarget;
class ShortCutManager;
}  // namespace input
namespace display {
class PlayerWindow;
class RootLayerView;
class ViewInputTarget;
class WindowApplicationHooks;
}  // namespace display
namespace player {
class BookmarkStore;
class PlayerController;
}  // namespace player
namespace subtitles_ui {
class CharsetQueryController;
}
namespace preferences_ui {
class PreferencesWindow;
}
namespace platform {
class AlertPresenter;
class SingleInstance;
}  // namespace platform

namespace app {

class AppServices;
class ApplicationPreferenceHooks;
class DraggedWindow;
class MainMenu;
class PlaybackPrinter;

struct AppOptions {
  bool events = false;       // print one line per playback notification
  QString screenshotFolder;  // save the window there every two seconds
  // Where alerts are shown; none: a message box (the console with a
  // screenshot folder, where nobody looks at the screen).
  platform::AlertPresenter* alerts = nullptr;
  // This launch owns the session's player name: other launches hand their
  // files and script commands here. None: the player runs alone.
  platform::SingleInstance* instance = nullptr;
};

class AppController : public QObject, public player::AppHooks, public engine::ApplicationHooks {
  Q_OBJECT
 public:
  // `out` and `err` are the terminal the program was started from.
  AppController(QTextStream& out, QTextStream& err, AppOptions options = {},
                platform::Preferences& preferences = platform::Preferences::standard());
  ~AppController() override;
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  // The one controller while it exists, else null.
  static AppController* sharedAppController();

  // Launch (file logger, then `urls` or else `items`, else the start
  // window) and the event loop until the application quits. Returns the
  // exit status: 1 when something handed over could not be opened.
  int exec(const QStringList& items, const QStringList& urls);
  void applicationDidFinishLaunching(const QStringList& items, const QStringList& urls);

  // --- files handed to the application ---
  // An open-document request: paths or URLs (a text with a scheme of two
  // letters or more), in order, as one list. The way in for other instances
  // and the desktop. False when nothing could be opened.
  bool openFiles(const QStringList& items);
  // Items another launch or the desktop hands over, as openFiles; but one
  // web address alone is opened as the URL panel would (a web page is
  // looked up with yt-dlp first). False when nothing could be opened.
  bool openHandedItems(const QStringList& items);
  // An http or https address, which the URL panel's way opens.
  static bool isWebAddress(const QString& item);
  // One local path from the system: refused while `pauseOpenFile`; false
  // when nothing is at `path` (an alert says so).
  bool openFile(const QString& path);
  // Straight to the player's list.
  void loadFiles(const QVariantList& items, bool fromLocal);
  // While set, files handed over by the system are refused.
  void setPauseOpenFile(bool pause) { pauseOpenFile_ = pause; }
  bool pauseOpenFile() const { return pauseOpenFile_; }

  // The preferences window, made at the first call; shown and raised.
  void showPreferences();
  // The preferences window once made, else null.
  preferences_ui::PreferencesWindow* preferencesWindow() const { return prefsWindow_.get(); }

  // The open panel: media and subtitle files, one at a time.
  void showOpenFilePanel();
  // The URL panel: empty until the URL panel sets its handler.
  void setOpenUrlHandler(std::function<void()> handler) { openUrlHandler_ = std::move(handler); }
  bool canOpenUrl() const { return static_cast<bool>(openUrlHandler_); }
  void openUrl();
  // The URL panel merges its history into the bookmarks before the quit
  // writes them.
  void setSyncToBookmark(std::function<void(player::BookmarkStore&)> sync) {
    syncToBookmark_ = std::move(sync);
  }

  bool isFilePlayable(const QString& path) const;
  bool isFileSubtitle(const QString& path) const;

  // --- commands of the menus ---
  // A snapshot of the playing video into "SnapshotSavePath"; a folder that
  // cannot be written is said on the OSD.
  void writeSnapshotToFile();
  // The snapshot's path now, or none (with the reason in `problem`).
  std::optional<QString> imageSavePath(qint64 format, QString* problem = nullptr);
  // Stops the playing local file and moves it to the trash, with its sound;
  // a place without a trash gets an alert and the file stays.
  void moveToTrash();
  void frameStep();
  // Stops the playback and hides the player window; the start window shows.
  void closePlayerWindow();
  // The orderly quit: stop, save, end the event loop.
  void requestQuit();
  // Whether the quit may go on now (the quit steps then ran); a visible
  // player window is closed first and the quit comes back through it.
  bool applicationShouldTerminate();
  bool quitting() const { return quitting_; }
  // Saves the playing file's position and the bookmarks without stopping
  // (the desktop session asks before it ends).
  void commitData();

  // What the menu validation asks.
  bool canMoveToTrash() const;
  bool canSnapshot() const;
  bool canFrameStep() const;

  // --- the parts, for the menus, the scripts and the tests ---
  player::PlayerController& playerController() { return *player_; }
  player::BookmarkStore& bookmarks() { return *bookmarks_; }
  controls::ControlUIView& controlUI() { return *controlUI_; }
  display::PlayerWindow& playerWindow() { return *window_; }
  display::RootLayerView* getDisplayViewRoot() const;
  DraggedWindow& startWindow() { return *startWindow_; }
  MainMenu& mainMenu() { return *menu_; }
  input::ShortCutManager& shortCutManager() { return *shortcuts_; }
  AppServices& services() { return *services_; }
  // The terminal the program was started from.
  QTextStream& terminal() { return out_; }
  // Shows a message on the OSD line (owner: every command's message).
  void showOsd(const QString& text);
  void showStartWindow();
  void hideStartWindow();

  // player::AppHooks
  void onPlaybackStopped() override;
  void terminate() override { requestQuit(); }
  void hideAllPanels() override;
  bool outputIsDigital() const override;
  bool controlKeyHeld() const override;

  // engine::ApplicationHooks
  engine::DisplayHost* getDisplayView() override;
  void showWaitPanel(const QString& message) override;
  void onPlaybackUnpaused() override;

 signals:
  // The application's state changed (a playback opened, started, paused or
  // stopped): the menus revalidate.
  void stateChanged();

 private:
  void wirePlayer();
  // The shortcut manager takes the player window's keys before the menus.
  void wireShortCuts();
  void unwirePlayer();
  void finishQuit();
  void startScreenshots();

  platform::Preferences& ud_;
  QTextStream& out_;
  QTextStream& err_;
  AppOptions options_;
  std::unique_ptr<platform::AlertPresenter> alerts_;
  std::unique_ptr<player::BookmarkStore> bookmarks_;
  std::unique_ptr<player::PlayerController> player_;
  std::unique_ptr<display::PlayerWindow> window_;
  std::unique_ptr<subtitles_ui::CharsetQueryController> charsetQuery_;
  std::unique_ptr<display::WindowApplicationHooks> windowHooks_;
  std::unique_ptr<controls::ControlUIView> controlUI_;
  std::unique_ptr<DraggedWindow> startWindow_;
  std::unique_ptr<MainMenu> menu_;
  // The player window's first stop for keys, and the controller's own key
  // equivalents it delivers (the remote's play button).
  std::unique_ptr<input::KeyEquivalentTarget> controlUIKeys_;
  std::unique_ptr<input::ShortCutManager> shortcuts_;
  // Where the player window's clicks, scrolling, gestures and drops go.
  std::unique_ptr<display::ViewInputTarget> viewInput_;
  std::unique_ptr<AppServices> services_;
  std::unique_ptr<PlaybackPrinter> printer_;
  std::vector<platform::NotificationCenter::ObserverId> observers_;
  std::function<void()> openUrlHandler_;
  std::function<void(player::BookmarkStore&)> syncToBookmark_;
  QFileDialog* openPanel_ = nullptr;
  bool pauseOpenFile_ = false;
  bool openFileOnLaunch_ = false;
  bool appLaunched_ = false;
  bool quitPending_ = false;
  bool windowClosing_ = false;  // the player window's close is being handled
  // The user's "QuitOnClose" while a quit closes the window (none: not set).
  std::optional<QVariant> quitOnClose_;
  bool quitting_ = false;
  bool quitDone_ = false;
  int shots_ = 0;
  std::unique_ptr<ApplicationPreferenceHooks> prefsHooks_;
  std::unique_ptr<preferences_ui::PreferencesWindow> prefsWindow_;
  // Work queued elsewhere comes back only while this controller lives.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
