// The application controller: launch, files handed over, the start window,
// snapshots, the trash and the orderly quit.
#include "app/app_controller.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "app/app_services.h"
#include "app/dragged_window.h"
#include "app/main_menu.h"
#include "app/open_panel.h"
#include "app/playback_printer.h"
#include "app/preference_hooks.h"
#include "app/quit_signals.h"
#include "app/snapshot_path.h"
#include "app/snapshot_writer.h"
#include "app/trash_sound.h"
#include "controls/control_ui_view.h"
#include "display/player_window.h"
#include "input/shortcut_manager.h"
#include "platform/alert.h"
#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/freed_memory.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/paths.h"
#include "platform/start_trace.h"
#include "platform/trash.h"
#include "platform/usage_events.h"
#include "player/bookmark_store.h"
#include "player/file_classifier.h"
#include "player/play_list_controller.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"
#include "preferences_ui/preferences_window.h"
#include "subtitles_ui/charset_query_controller.h"

namespace app {
namespace {

AppController* sharedInstance = nullptr;

constexpr int kCommandOwner = 2;
// How long a quit waits for the engine to stop before it ends anyway.
constexpr int kQuitStopTimeoutMs = 5000;
// How long after a playback starts its opening's work is done.
constexpr int kOpeningSettlesMs = 3000;

// Alerts go on to the presenter in use; each also counts (the exit status)
// and, shown in a window, is written to the terminal too.
class CountingAlerts : public platform::AlertPresenter {
 public:
  CountingAlerts(platform::AlertPresenter* shown, QTextStream& err, bool toTerminal)
      : shown_(shown), err_(err), toTerminal_(toTerminal) {}
  void showAlertPanelModal(const QString& text) override {
    ++count;
    if (toTerminal_) {
      err_ << "solvimedia: " << QString(text).replace(QLatin1Char('\n'), QLatin1String(" - "))
           << '\n';
      err_.flush();
    }
    shown_->showAlertPanelModal(text);
  }
  int count = 0;

 private:
  platform::AlertPresenter* shown_;
  QTextStream& err_;
  bool toTerminal_;
};

// The window's title for the media being opened.
QString titleFor(const QUrl& url) {
  if (url.isEmpty()) return QStringLiteral("Solvimedia");
  if (url.isLocalFile()) return QFileInfo(platform::localPathOf(url)).completeBaseName();
  const QString text = url.toString(QUrl::FullyEncoded);
  return text.section('/', -1, -1, QString::SectionSkipEmpty);
}

// An item handed to the application: a URL when it has a scheme of two
// letters or more (a local one as its path), else a path.
QVariant itemOf(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (url.isValid() && url.scheme().size() > 1) {
    if (url.isLocalFile()) return platform::localPathOf(url);
    return url;
  }
  return platform::expandTilde(text);
}

struct Presenters {
  platform::MessageBoxAlertPresenter messageBox;
  platform::ConsoleAlertPresenter console;
};

Presenters& presenters() {
  static Presenters p;
  return p;
}

}  // namespace

namespace {

// The on-screen controller's own key equivalent: the space bar plays and
// pauses.
class ControllerKeys : public input::KeyEquivalentTarget {
 public:
  explicit ControllerKeys(controls::ControlUIView& controlUI) : controlUI_(controlUI) {}
  bool performKeyEquivalent(const QKeySequence& key) override {
    return key == QKeySequence(Qt::Key_Space) && controlUI_.togglePlayPause();
  }

 private:
  controls::ControlUIView& controlUI_;
};

// The player window's pointer, trackpad and drop commands: the on-screen
// controller's, the player's and the shortcut manager's.
class ViewInput : public display::ViewInputTarget {
 public:
  ViewInput(AppController& app, input::ShortCutManager& shortcuts)
      : app_(app), shortcuts_(shortcuts) {}
  void togglePlayPause() override { app_.controlUI().togglePlayPause(); }
  void toggleFullScreen() override { app_.controlUI().toggleFullScreen(); }
  void changeVolumeBy(float steps) override { app_.controlUI().changeVolumeBy(steps); }
  void changeTimeBy(float seconds) override { app_.controlUI().changeTimeBy(seconds); }
  void frameStep() override { app_.playerController().frameStep(); }
  bool paused() const override {
    return app_.playerController().playerState() == engine::kStatePaused;
  }
  bool processKeyDown(const QKeyEvent& event) override { return shortcuts_.processKeyDown(event); }
  bool isFileSubtitle(const QString& path) const override { return app_.isFileSubtitle(path); }
  void showDropHint(const QString& text) override {
    // Said even with the OSD line off, which stays as it was.
    controls::OsdText* osd = app_.controlUI().osdText();
    const bool active = osd->isActive();
    osd->setActive(true);
    osd->setStringValue(text, controls::OsdText::kOwnerMessage, true);
    osd->setActive(active);
  }
  void loadFiles(const QStringList& paths) override {
    app_.loadFiles({paths.begin(), paths.end()}, true);
  }

 private:
  AppController& app_;
  input::ShortCutManager& shortcuts_;
};

}  // namespace

AppController* AppController::sharedAppController() { return sharedInstance; }

AppController::AppController(QTextStream& out, QTextStream& err, AppOptions options,
                             platform::Preferences& preferences)
    : ud_(preferences), out_(out), err_(err), options_(std::move(options)) {
  sharedInstance = this;
  platform::AlertPresenter* shown = options_.alerts;
  if (!shown) {
    shown = options_.screenshotFolder.isEmpty()
                ? static_cast<platform::AlertPresenter*>(&presenters().messageBox)
                : &presenters().console;
  }
  alerts_ = std::make_unique<CountingAlerts>(
      shown, err_, !dynamic_cast<platform::ConsoleAlertPresenter*>(shown));
  platform::setAlertPresenter(alerts_.get());

  // Start-up: the bookmarks, or an empty dictionary.
  const std::optional<QString> work = platform::workFolder();
  if (!work) err_ << "solvimedia: the work folder cannot be created; nothing is resumed\n";
  bookmarks_ = std::make_unique<player::BookmarkStore>(work.value_or(QString()));
  if (work) bookmarks_->load();
  if (ud_.boolForKey("DisableLastStopBookmark")) bookmarks_->clearPositions();

  player_ = std::make_unique<player::PlayerController>(ud_, *bookmarks_);
  player_->setAppHooks(this);
  player::PlayListController::sharedPlayListController().setPlayerController(player_.get());
  window_ = std::make_unique<display::PlayerWindow>();
  // An unsure subtitle encoding is asked about over the player window while
  // the file opens; where alerts go to the terminal nobody would answer, and
  // the detected encoding stands.
  charsetQuery_ = std::make_unique<subtitles_ui::CharsetQueryController>(
      [this]() -> QWidget* { return window_.get(); });
  if (!dynamic_cast<platform::ConsoleAlertPresenter*>(shown)) {
    player_->setCharsetQuestion(charsetQuery_.get());
  }
  controlUI_ = std::make_unique<controls::ControlUIView>(window_->rootView());
  printer_ = std::make_unique<PlaybackPrinter>(*player_, out_, options_.events,
                                               PlaybackPrinter::stdoutIsTerminal());
  wirePlayer();

  startWindow_ = std::make_unique<DraggedWindow>();
  menu_ = std::make_unique<MainMenu>(*this);
  services_ = std::make_unique<AppServices>(*this, options_.instance);
  menu_->validate();  // the URL panel is there now
  startWindow_->contentLayout()->setMenuBar(menu_->makeMenuBar(startWindow_.get()));
  menu_->attachTo(window_.get());
  wireShortCuts();
  connect(startWindow_.get(), &DraggedWindow::filesDropped, this, [this](const QStringList& paths) {
    loadFiles({paths.begin(), paths.end()}, true);
  });
  // The button's click completes before the panel opens.
  connect(startWindow_.get(), &DraggedWindow::openRequested, this,
          [this] { QTimer::singleShot(0, this, [this] { showOpenFilePanel(); }); });
  // The start window is the application's last window when nothing plays:
  // closing it quits.
  connect(startWindow_.get(), &DraggedWindow::closed, this, [this] {
    if (!window_->isVisible()) requestQuit();
  });
  connect(window_.get(), &display::PlayerWindow::closing, this, [this] {
    // Closing the window stops the playback; it quits with "QuitOnClose",
    // and a quit that closed the window comes back here, whatever a launch
    // argument says about "QuitOnClose". The quit stops the playback itself:
    // a second stop while the first is under way would read the position of
    // a stopping engine.
    windowClosing_ = true;
    if (quitPending_ || ud_.boolForKey("QuitOnClose")) {
      requestQuit();
    } else {
      player_->stop();
      if (player_->playerState() == engine::kStateStopped) showStartWindow();
    }
    windowClosing_ = false;
  });

  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    gui->setQuitOnLastWindowClosed(false);
    connect(gui, &QGuiApplication::commitDataRequest, this, [this] { commitData(); });
  }
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    if (!quitDone_) finishQuit();
  });
  (new QuitSignals([this] { requestQuit(); }))->setParent(this);
}

AppController::~AppController() {
  prefsWindow_.reset();
  unwirePlayer();
  player::PlayListController::sharedPlayListController().setPlayerController(nullptr);
  printer_.reset();
  window_->rootView()->setInputTarget(nullptr);
  viewInput_.reset();
  shortcuts_.reset();
  controlUIKeys_.reset();
  services_.reset();
  menu_.reset();
  startWindow_.reset();
  player_.reset();
  controlUI_.reset();
  window_.reset();
  platform::setAlertPresenter(nullptr);
  if (sharedInstance == this) sharedInstance = nullptr;
}

void AppController::showPreferences() {
  if (!prefsWindow_) {
    prefsHooks_ = std::make_unique<ApplicationPreferenceHooks>(*this);
    prefsWindow_ = std::make_unique<preferences_ui::PreferencesWindow>(ud_, prefsHooks_.get());
  }
  prefsWindow_->show();
  prefsWindow_->raise();
  prefsWindow_->activateWindow();
}

void AppController::wireShortCuts() {
  controlUIKeys_ = std::make_unique<ControllerKeys>(*controlUI_);
  shortcuts_ = std::make_unique<input::ShortCutManager>(ud_);
  shortcuts_->setPlayerController(player_.get());
  shortcuts_->setControlUI(controlUI_.get());
  shortcuts_->setDispView(window_->rootView());
  shortcuts_->setMainMenu(menu_.get());
  shortcuts_->setControlUIKeys(controlUIKeys_.get());
  shortcuts_->attachTo(window_.get());
  viewInput_ = std::make_unique<ViewInput>(*this, *shortcuts_);
  window_->rootView()->setInputTarget(viewInput_.get());
}

void AppController::wirePlayer() {
  player::PlayerController& player = *player_;
  display::RootLayerView* root = window_->rootView();
  player.core().setApplicationHooks(this);
  root->addOverlay(controlUI_->osdText());
  root->addOverlay(controlUI_->panel());
  player.setControlUI(controlUI_.get());
  controlUI_->attach(&player);
  player.setDisplayDelegateForCore(root);
  root->setStartPlayback([&player] { player.start(); });
  root->setIsPlaying([&player] { return player.playerState() == engine::kStatePlaying; });
  player.setPauseChanged([this, root] {
    root->setPlayerWindowLevel();
    emit stateChanged();
  });
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(
      player::kPlayOpenedNotification, &player, [this](const platform::Notification& n) {
        window_->setWindowTitle(titleFor(n.userInfo.value(player::kPlayOpenedURLKey).toUrl()));
        emit stateChanged();
      }));
  observers_.push_back(center.addObserver(
      player::kPlayStartedNotification, &player, [this, root](const platform::Notification& n) {
        hideStartWindow();
        root->playBackStarted(n.userInfo.value(player::kPlayStartedAudioOnlyKey).toBool());
        emit stateChanged();
        // By then the opening's bursts (the engine's probing, the thumbnail
        // reader's) are over; what they freed goes back to the system.
        QTimer::singleShot(kOpeningSettlesMs, this, &platform::releaseFreedMemory);
      }));
  observers_.push_back(center.addObserver(player::kPlayStoppedNotification, &player,
                                          [this, root](const platform::Notification&) {
                                            root->playBackStopped();
                                            window_->setWindowTitle(QStringLiteral("Solvimedia"));
                                            emit stateChanged();
                                          }));
  observers_.push_back(center.addObserver(
      player::kPlayFinalizedNotification, &player, [this, root](const platform::Notification&) {
        root->setPlaybackFinalized();
        // The playback's decoders and buffers are gone.
        platform::releaseFreedMemory();
        emit stateChanged();
        if (quitting_) {
          finishQuit();
          return;
        }
        if (ud_.boolForKey("CloseOnStopped")) {
          window_->hide();
        } else {
          window_->raise();
        }
        // Nothing plays: the start window, unless the player window stays or
        // the end of the playback quits the application (right after this).
        QTimer::singleShot(0, this, [this] {
          if (!window_->isVisible() && player_->playerState() == engine::kStateStopped &&
              !player_->core().pendingMediaPath()) {
            showStartWindow();
          }
        });
      }));
  player.setupKVO();
  if (!options_.screenshotFolder.isEmpty()) startScreenshots();
}

void AppController::unwirePlayer() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (auto id : observers_) center.removeObserver(id);
  observers_.clear();
  controlUI_->detach();
  player_->setControlUI(nullptr);
  player_->setPauseChanged({});
  window_->rootView()->setIsPlaying({});
  player_->core().setApplicationHooks(nullptr);
  player_->setDisplayDelegateForCore(nullptr);
  player_->setAppHooks(nullptr);
  player_->setCharsetQuestion(nullptr);
}

void AppController::startScreenshots() {
  QDir().mkpath(options_.screenshotFolder);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this] {
    QWidget* shown = window_->isVisible()        ? static_cast<QWidget*>(window_.get())
                     : startWindow_->isVisible() ? startWindow_.get()
                                                 : nullptr;
    if (!shown || !shown->screen()) return;
    const QString path =
        QDir(options_.screenshotFolder)
            .filePath(QStringLiteral("solvimedia-%1.png").arg(++shots_, 3, 10, QLatin1Char('0')));
    // The player window's picture is on its GL surface, read from the screen;
    // the start window paints itself.
    const QPixmap picture =
        shown == window_.get() ? shown->screen()->grabWindow(shown->winId()) : shown->grab();
    picture.save(path);
  });
  timer->start(2000);
}

// --- launch --------------------------------------------------------------------

int AppController::exec(const QStringList& items, const QStringList& urls) {
  applicationDidFinishLaunching(items, urls);
  const int status = quitDone_ ? 0 : QCoreApplication::exec();
  return static_cast<CountingAlerts*>(alerts_.get())->count > 0 ? 1 : status;
}

void AppController::applicationDidFinishLaunching(const QStringList& items,
                                                  const QStringList& urls) {
  if (const auto log = platform::Logger::shared().startFileLogger(platform::logFolder())) {
    SV_LOG_INFO("Log file: %@", *log);
  }
  platform::markStart(platform::start_stage::kApplication);
  const QString url = ud_.argumentDomain().value(QStringLiteral("url")).toString();
  const QString file = ud_.argumentDomain().value(QStringLiteral("file")).toString();
  if (!url.isEmpty()) SV_LOG_INFO("url:%@", url);
  if (!file.isEmpty()) SV_LOG_INFO("file:%@", file);
  // Web addresses go the URL panel's way: a page is looked up with yt-dlp.
  QStringList files;
  QStringList web;
  for (const QString& item : items) (isWebAddress(item) ? web : files) << item;
  if (!urls.isEmpty()) {
    QVariantList list;
    for (const QString& u : urls) {
      if (isWebAddress(u)) {
        services_->openAddress(u);
      } else {
        list << QUrl(u);
      }
    }
    if (!list.isEmpty()) loadFiles(list, false);
    openFileOnLaunch_ = true;
  } else if (!files.isEmpty()) {
    openFiles(files);
  } else if (!web.isEmpty()) {
    services_->openAddress(web.first());
    openFileOnLaunch_ = true;
  }
  appLaunched_ = true;
  const bool playing = player_->playerState() != engine::kStateStopped ||
                       player_->core().pendingMediaPath().has_value();
  if (openFileOnLaunch_ && playing) {
    platform::reportEvent(QStringLiteral("app_launched"), {{"Target", "Open file"}});
  } else {
    platform::reportEvent(QStringLiteral("app_launched"), {{"Target", "Show start"}});
    showStartWindow();
  }
}

// --- files handed over ---------------------------------------------------------------

bool AppController::openFile(const QString& path) {
  if (pauseOpenFile_) return false;
  return openFiles({path});
}

bool AppController::isWebAddress(const QString& item) {
  return item.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         item.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool AppController::openHandedItems(const QStringList& items) {
  if (items.size() != 1 || !isWebAddress(items.first())) return openFiles(items);
  if (pauseOpenFile_) return false;
  services_->openAddress(items.first());
  return true;
}

bool AppController::openFiles(const QStringList& items) {
  if (pauseOpenFile_ || items.isEmpty()) return false;
  // An open panel gives way to the files, which come back once it is gone.
  if (openPanel_ && openPanel_->isVisible()) {
    openPanel_->reject();
    QTimer::singleShot(0, this, [this, items] { openFiles(items); });
    return false;
  }
  QVariantList list;
  for (const QString& item : items) list << itemOf(item);
  // The first item decides: a path where nothing is gets an alert and nothing opens.
  const QVariant& first = list.first();
  if (first.metaType().id() == QMetaType::QString) {
    const QString path = platform::absolutePath(first.toString());
    struct stat st {};
    if (::lstat(platform::encodeFileName(path).constData(), &st) != 0) {
      const std::optional<QString> reason = platform::unreadableFileReason(path);
      SV_LOG_ERROR("Can't open %@: %@", path, reason.value_or("does not exist"));
      platform::showAlertPanelModal(platform::localized("The file does not exist") + "\n" + path +
                                    ": " + reason.value_or("does not exist"));
      if (!appLaunched_) openFileOnLaunch_ = false;
      if (appLaunched_ && !window_->isVisible()) showStartWindow();
      return false;
    }
  }
  loadFiles(list, true);
  if (!appLaunched_) openFileOnLaunch_ = true;
  const bool playing = player_->playerState() != engine::kStateStopped ||
                       player_->core().pendingMediaPath().has_value();
  if (!playing && appLaunched_ && !window_->isVisible()) showStartWindow();
  return playing;
}

void AppController::loadFiles(const QVariantList& items, bool fromLocal) {
  // Files that arrive while the encoding question runs (from another launch,
  // over the bus) wait for its answer: the opening that asked is not finished
  // and holds the subtitle detector.
  if (charsetQuery_->isAsking()) {
    QTimer::singleShot(100, this, [this, items, fromLocal] { loadFiles(items, fromLocal); });
    return;
  }
  player_->loadFiles(items, fromLocal);
}

void AppController::showOpenFilePanel() {
  hideAllPanels();
  hideStartWindow();
  if (!openPanel_) {
    openPanel_ = new QFileDialog(nullptr, platform::localized("Open Media Files"));
    openPanel_->setFileMode(QFileDialog::ExistingFile);
    openPanel_->setAcceptMode(QFileDialog::AcceptOpen);
    openPanel_->setOption(QFileDialog::DontResolveSymlinks);
    openPanel_->setOption(QFileDialog::ReadOnly);
    openPanel_->setNameFilters(openPanelNameFilters(player::FileClassifier::standard()));
    openPanel_->setAccessibleName(platform::localized("Open Media Files"));
    connect(openPanel_, &QFileDialog::filesSelected, this, [this](const QStringList& paths) {
      QVariantList list;
      for (const QString& p : paths) list << p;
      loadFiles(list, true);
    });
    connect(openPanel_, &QFileDialog::finished, this, [this] {
      const bool playing = player_->playerState() != engine::kStateStopped ||
                           player_->core().pendingMediaPath().has_value();
      if (!playing && !window_->isVisible()) showStartWindow();
    });
    connect(this, &QObject::destroyed, openPanel_, &QObject::deleteLater);
  }
  openPanel_->open();
}

void AppController::openUrl() {
  if (openUrlHandler_) openUrlHandler_();
}

bool AppController::isFilePlayable(const QString& path) const {
  return player::FileClassifier::standard().isFilePlayable(path);
}

bool AppController::isFileSubtitle(const QString& path) const {
  return player::FileClassifier::standard().isFileSubtitle(path);
}

// --- menu commands -----------------------------------------------------------------

bool AppController::canMoveToTrash() const {
  const auto last = player_->lastPlayedPath();
  return last && last->isLocalFile() && player_->playerState() != engine::kStateStopped;
}

bool AppController::canSnapshot() const {
  const auto state = player_->playerState();
  return state == engine::kStatePlaying || state == engine::kStatePaused;
}

bool AppController::canFrameStep() const {
  return player_->playerState() == engine::kStatePaused &&
         !player_->mediaInfo().videoInfo().isEmpty();
}

std::optional<QString> AppController::imageSavePath(qint64 format, QString* problem) {
  const QUrl media = player_->lastPlayedPath().value_or(QUrl());
  const QString title = player_->mediaInfo().metaData().value("title").toString();
  const SnapshotPath target = app::imageSavePath(format, ud_.stringForKey("SnapshotSavePath"),
                                                 media, title, QDateTime::currentDateTime());
  if (problem) *problem = target.problem;
  return target.path;
}

void AppController::writeSnapshotToFile() {
  if (!canSnapshot()) return;
  QString problem;
  const std::optional<QString> path = imageSavePath(ud_.integerForKey("SnapshotFormat"), &problem);
  if (!path) {
    SV_LOG_ERROR("Snapshot not saved: %@", problem);
    showOsd(platform::localizedFormat("Snapshot not saved: %@", problem));
    return;
  }
  const QString extension = QFileInfo(*path).suffix();
  const bool direct = engineWritesSnapshotFormat(extension);
  // Other formats are taken as PNG beside the target, then converted.
  const QString written =
      direct ? *path
             : QFileInfo(*path).path() + "/." + QFileInfo(*path).completeBaseName() + ".part.png";
  player_->writeSnapshotToFile(written);
  // Queued after the engine's command: the file is written (or not) by then.
  std::weak_ptr<int> alive = alive_;
  player_->core().getCommandQueue().async([this, alive, path = *path, written, extension, direct] {
    platform::runOnMain([this, alive, path, written, extension, direct] {
      if (!alive.lock()) return;
      QString problem;
      bool ok = true;
      if (!direct) {
        ok = convertSnapshot(written, path, extension, &problem);
      } else if (!QFileInfo::exists(path)) {
        ok = false;
        problem = path + ": " + platform::localized("the engine wrote no picture");
      }
      if (!ok) {
        SV_LOG_ERROR("Snapshot not saved: %@", problem);
        showOsd(platform::localizedFormat("Snapshot not saved: %@", problem));
        return;
      }
      SV_LOG_INFO("Snapshot saved: %@", path);
      showOsd(platform::localizedFormat("Snapshot: %@", QFileInfo(path).fileName()));
    });
  });
}

void AppController::moveToTrash() {
  const auto last = player_->lastPlayedPath();
  if (!last || !last->isLocalFile()) return;
  const QString path = platform::localPathOf(*last);
  player_->stop();  // the bookmark is written first
  const platform::TrashResult result = platform::moveToTrash(path);
  if (!result.moved) {
    platform::showAlertPanelModal(platform::localized("The file could not be moved to the trash.") +
                                  "\n" + path + ": " + result.reason);
    return;
  }
  SV_LOG_INFO("Moved %@ to the trash", path);
  playTrashSound();
}

void AppController::frameStep() {
  if (canFrameStep()) player_->frameStep();
}

void AppController::closePlayerWindow() {
  if (window_->isVisible()) {
    window_->close();  // its closing stops the playback
  } else {
    player_->stop();
  }
}

void AppController::showOsd(const QString& text) {
  controlUI_->setStringValue(text, kCommandOwner, true);
}

void AppController::showStartWindow() {
  if (quitting_) return;
  if (!startWindow_->isVisible()) {
    startWindow_->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = startWindow_->frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      startWindow_->move(frame.topLeft());
    }
  }
  startWindow_->show();
  startWindow_->raise();
  startWindow_->activateWindow();
}

void AppController::hideStartWindow() {
  if (startWindow_->isVisible()) startWindow_->hide();
}

display::RootLayerView* AppController::getDisplayViewRoot() const { return window_->rootView(); }

// --- hooks --------------------------------------------------------------------------

void AppController::onPlaybackStopped() {
  if (!window_->isVisible()) showStartWindow();
}

bool AppController::controlKeyHeld() const {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

engine::DisplayHost* AppController::getDisplayView() { return window_->rootView(); }

void AppController::showWaitPanel(const QString& message) { services_->showWaitPanel(message); }

void AppController::hideAllPanels() { services_->hideAllPanels(); }

bool AppController::outputIsDigital() const { return services_->outputIsDigital(); }

void AppController::onPlaybackUnpaused() {
  platform::runOnMain([] {
    if (AppController* app = sharedAppController()) app->hideStartWindow();
  });
}

// --- quit -----------------------------------------------------------------------------

void AppController::requestQuit() {
  if (quitDone_) return;
  applicationShouldTerminate();
}

bool AppController::applicationShouldTerminate() {
  // The first request closes a visible window, whose closing asks again.
  if (!quitPending_ && window_->isVisible() && !windowClosing_) {
    quitPending_ = true;
    // The user's own value (none when only the default or a launch argument
    // gives one) comes back once the quit is through.
    quitOnClose_ = ud_.hasUserValue("QuitOnClose")
                       ? std::optional<QVariant>(ud_.object("QuitOnClose"))
                       : std::nullopt;
    ud_.setValue("QuitOnClose", true);
    window_->close();
    return false;
  }
  if (quitPending_) {
    if (quitOnClose_) {
      ud_.setValue("QuitOnClose", *quitOnClose_);
    } else {
      ud_.removeObject("QuitOnClose");
    }
    quitPending_ = false;
  }
  if (quitting_) return false;
  quitting_ = true;
  hideStartWindow();
  if (openPanel_) openPanel_->reject();
  // Stop (the bookmark is written now), then end once the engine is stopped.
  player_->stop();
  if (player_->playerState() == engine::kStateStopped) {
    finishQuit();
  } else {
    QTimer::singleShot(kQuitStopTimeoutMs, this, [this] {
      if (!quitDone_) finishQuit();
    });
  }
  return true;
}

void AppController::finishQuit() {
  if (quitDone_) return;
  quitDone_ = true;
  // Later launches play on their own from now on.
  services_->applicationWillTerminate();
  // Where the controller stands is kept for the next launch.
  controlUI_->appWillTerminate();
  ud_.synchronize();
  // The URL panel's list joins the bookmarks before they are written.
  if (syncToBookmark_) syncToBookmark_(*bookmarks_);
  if (!bookmarks_->save()) SV_LOG_ERROR("The bookmarks could not be saved at quit");
  platform::reportEvent(QStringLiteral("app_will_quit"));
  platform::Logger::shared().flush();
  QCoreApplication::exit(0);
}

void AppController::commitData() {
  // The desktop session ends: keep where the playback is, as a stop would.
  if (player_->couldAcceptCommand() && !ud_.boolForKey("DisableLastStopBookmark")) {
    if (const auto last = player_->lastPlayedPath(); last && last->isLocalFile()) {
      const float now = player_->getCurrentTime();
      if (now > 0) bookmarks_->setPosition(player::absoluteString(*last), now);
    }
  }
  bookmarks_->save();
  ud_.synchronize();
}

}  // namespace app
