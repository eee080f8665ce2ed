/*
 * Builds the services around the player and wires them to the application controller, the menus,
 * the desktop bus and other launches. The constructor creates the URL, equalizer, tuner, inspector
 * and preview controllers. It then hands callbacks back to the application controller, adds menu
 * commands and starts the MPRIS bridge. When an instance is given, it also answers other launches
 * through InstanceRequests. Two notification observers close the wait panel when play starts and
 * retitle the window; the destructor removes them and detaches the request handler.
 */
#include "app/app_services.h"

#include <QAction>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include "adjust/equalizer_controller.h"
#include "adjust/video_tuner_controller.h"
#include "app/app_controller.h"
#include "app/main_menu.h"
#include "app/mpris_bridge.h"
#include "app/posted_keys.h"
#include "app/script_commands.h"
#include "audio/ao_detector.h"
#include "controls/control_ui_view.h"
#include "display/player_window.h"
#include "inspector/inspector_controller.h"
#include "network/open_url_controller.h"
#include "platform/file_names.h"
#include "platform/localization.h"
#include "platform/preferences.h"
#include "platform/single_instance.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"
#include "thumbnails/preview_controller.h"

namespace app {

namespace {

// The menus' places (MainMenu::menus()).
constexpr int kVideoMenu = 2;
constexpr int kAudioMenu = 3;
constexpr int kWindowMenu = 5;

}  // namespace

// Files and script commands from other launches of the program.
class AppServices::InstanceRequests : public platform::InstanceRequests {
 public:
  // Both references must outlive this object; requests_ is declared after scriptCommands_ in
  // AppServices, so it is destroyed first.
  InstanceRequests(AppController& app, ScriptCommands& commands) : app_(app), commands_(commands) {}

  void openDocuments(const QList<QUrl>& urls) override {
    app_.terminal() << "Open request from another launch: " << urls.size() << " items\n";
    app_.terminal().flush();
    QStringList items;
    for (const QUrl& url : urls) {
      // Local file URLs become paths through platform::localPathOf; any other URL keeps its fully
      // encoded text.
      items << (url.isLocalFile() ? platform::localPathOf(url) : url.toString(QUrl::FullyEncoded));
    }
    // Later, from the event loop: the other launch waits for our answer, and
    // opening may show an alert.
    QTimer::singleShot(0, &app_, [this, items] {
      app_.openHandedItems(items);
      // A hidden player window is not brought forward; only a visible one is raised and focused.
      if (app_.playerWindow().isVisible()) {
        app_.playerWindow().raise();
        app_.playerWindow().activateWindow();
      }
    });
  }

  QVariant runScriptCommand(const QString& name, const std::optional<QVariant>& argument) override {
    // The result goes back unchanged to the launch that sent the command.
    return commands_.process(name, argument);
  }

 private:
  AppController& app_;
  ScriptCommands& commands_;
};

AppServices::AppServices(AppController& app, platform::SingleInstance* instance)
    : app_(app), instance_(instance) {
  player::PlayerController& player = app.playerController();
  platform::Preferences& prefs = platform::Preferences::standard();

  url_ = std::make_unique<network::OpenURLController>(player, prefs);
  // The URL list is filled from the bookmarks before any open request can reach the controller.
  url_->initURLList(app.bookmarks());
  url_->setHideStartWindow([this] { app_.hideStartWindow(); });
  app.setOpenUrlHandler([this] { url_->openURL(); });
  app.setSyncToBookmark([this](player::BookmarkStore& store) { url_->syncToBookmark(store); });

  equalizer_ = std::make_unique<adjust::EqualizerController>(player, prefs);
  equalizer_->awakeFromNib();
  tuner_ = std::make_unique<adjust::VideoTunerController>(player, prefs);
  tuner_->awakeFromNib();
  inspector_ = std::make_unique<inspector::InspectorController>(player);
  preview_ = std::make_unique<thumbnails::PreviewController>(player, prefs);
  preview_->setControlUI(&app.controlUI());
  preview_->setPlayerWindow(&app.playerWindow());
  preview_->setHideOtherPanels([this] {
    equalizer_->autoHide();
    tuner_->autoHide();
    inspector_->autoHide();
  });
  app.controlUI().setPreviewController(preview_.get());
  // Runs after every controller exists, because the menu actions and the preview item's enabled
  // check call into them.
  addMenuCommands();

  // The media keys (PlayPause, Next, Previous) are posted as notifications
  // that the shortcut manager answers.
  MprisBridge::Actions actions;
  // Opening is deferred to the event loop as for other launches; the empty string is the value
  // handed back to the bridge.
  actions.open = [this](const QString& uri) {
    const QUrl url(uri);
    const QString item = url.isLocalFile() ? platform::localPathOf(url) : uri;
    QTimer::singleShot(0, &app_, [this, item] { app_.openHandedItems({item}); });
    return QString();
  };
  // With no player window showing, the start window is shown instead of raising anything.
  actions.raise = [this] {
    QWidget& window = app_.playerWindow();
    if (!window.isVisible()) {
      app_.showStartWindow();
      return;
    }
    window.raise();
    window.activateWindow();
  };
  actions.quit = [this] { app_.requestQuit(); };
  // The actions are moved into the bridge, which is started only once they are in place.
  mpris_ = std::make_unique<MprisBridge>(player, std::move(actions));
  mpris_->start();

  // Other launches hand their files and script commands here.
  postedKeys_ = new PostedKeys(&app.playerWindow());
  app.playerWindow().installEventFilter(postedKeys_);
  // Only the launch that owns the instance name builds the script objects and serves other
  // launches; without it, the three members stay null.
  if (instance_) {
    scriptControls_ = std::make_unique<PlayerScriptControls>(player, &app.controlUI());
    scriptCommands_ = std::make_unique<ScriptCommands>(player, *scriptControls_);
    requests_ = std::make_unique<InstanceRequests>(app, *scriptCommands_);
    instance_->setRequests(requests_.get());
  }

  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The engine's wait panel goes once the medium plays.
  started_ = center.addObserver(player::kPlayStartedNotification, &player,
                                [this](const platform::Notification&) { url_->hideWaitPanel(); });
  // A looked-up page's title names the window.
  title_ = center.addObserver(
      player::kRemoteMediaInfoNotification, nullptr, [this](const platform::Notification& n) {
        const QString title = n.userInfo.value(player::kRemoteMediaInfoTitleKey).toString();
        // An empty title leaves the current window title in place.
        if (!title.isEmpty()) app_.playerWindow().setWindowTitle(title);
      });
}

AppServices::~AppServices() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(started_);
  center.removeObserver(title_);
  // Detaches the handler before requests_ is destroyed with the members, so the instance cannot
  // call into a freed object.
  if (instance_) instance_->setRequests(nullptr);
}

void AppServices::addMenuCommands() {
  MainMenu& menu = app_.mainMenu();
  menu.addCommand(kVideoMenu, "menuVideoTuner", platform::localized("Video Tuner"), "D",
                  [this] { tuner_->showUI(); });
  menu.addCommand(kAudioMenu, "menuEqualizer", platform::localized("Equalizer"), "E",
                  [this] { equalizer_->showUI(); });
  menu.addCommand(kWindowMenu, "menuInspector", platform::localized("Inspector"), "Ctrl+I",
                  [this] { inspector_->toggleUI(); });
  // The preview sheet of the whole file: only for a local file with a picture
  // that plays or is paused.
  QAction* preview =
      menu.addCommand(kVideoMenu, "menuShowPreviewWnd", platform::localized("Preview Sheet"), "P",
                      [this] { preview_->showPreviewWnd(); });
  // addCommand may return null; the command then has no enabled-state wiring.
  if (preview) {
    auto enable = [this, preview] { preview->setEnabled(preview_->canShowPreview()); };
    enable();
    // The enabled state is recomputed on each state change; the preview controller is the context,
    // so the connection ends when it is destroyed.
    QObject::connect(&app_, &AppController::stateChanged, preview_.get(), enable);
  }
}

void AppServices::hideAllPanels() { preview_->hideAllPanels(); }

void AppServices::openAddress(const QString& address) { url_->openAddress(address); }

void AppServices::showWaitPanel(const QString& message) { url_->showWaitPanel(message); }

bool AppServices::outputIsDigital() const {
  // Without the preference set, the answer is false and the detector is never asked.
  if (!platform::Preferences::standard().boolForKey(QStringLiteral("AutoDetectSPDIF"))) {
    return false;
  }
  return audio::AODetector::defaultDetector().isDigital();
}

void AppServices::applicationWillTerminate() {
  if (instance_) {
    // The handler is detached before the instance is released, so no request arrives during
    // shutdown.
    instance_->setRequests(nullptr);
    instance_->release();
  }
}

}  // namespace app
