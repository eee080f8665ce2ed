/*
 * Builds the application's menus and commands on an AppController. Seven menus (File, Playback,
 * Video, Audio, Subtitles, Window, Help) are created in that order. Each action is kept once in a
 * flat list and found by its object name. The same menu objects feed a menu bar and a context menu
 * that puts the playing media's track and chapter lists first. They also feed a window's actions,
 * so shortcuts work without the bar. validate enables the few playback-dependent commands and runs
 * whenever a menu is about to show, the track lists change or the controller's state changes.
 */
#include "app/main_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QWidget>

#include "app/app_controller.h"
#include "controls/control_ui_view.h"
#include "display/player_window.h"
#include "display/root_layer_view.h"
#include "platform/file_names.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/recent_documents.h"
#include "player/play_list_controller.h"
#include "player/player_controller.h"

namespace app {
namespace {

// Base of the pages the help items open; help appends a path to it.
constexpr const char* kProjectPage = "https://solvimedia.org";
// The most entries Open Recent lists at once.
constexpr int kRecentLimit = 10;

QString loc(const char* text) { return platform::localized(text); }

QString timeText(double seconds) {
  const qint64 s = static_cast<qint64>(seconds < 0 ? 0 : seconds);
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Opens a folder or page with the desktop's own program.
void openWithDesktop(const QUrl& url) {
  // A failure is only logged; the user sees nothing.
  if (!QDesktopServices::openUrl(url)) {
    SV_LOG_ERROR("Can't open %@", url.toString());
  }
}

// Shows the menus as the context menu of a window whose content is all video.
class ContextMenuFilter : public QObject {
 public:
  ContextMenuFilter(QMenu* menu, QObject* parent) : QObject(parent), menu_(menu) {}
  // Swallows every context-menu event on the watched object, so the widget's own handler never
  // sees it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu) return false;
    menu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }

 private:
  QMenu* menu_;
};

}  // namespace

// The build order fixes each menu's index in menus_, which addCommand takes: 0 is File through 6
// Help.
MainMenu::MainMenu(AppController& app) : app_(app) {
  buildFile();
  buildPlayback();
  buildVideo();
  buildAudio();
  buildSubtitles();
  buildWindow();
  buildHelp();
  // Has no parent, so the destructor deletes it.
  contextMenu_ = new QMenu;
  // The lists of the playing media first, then every menu.
  controls::TrackListMenus& lists = app_.controlUI().trackMenus();
  for (QMenu* list : {lists.subtitles(), lists.audio(), lists.video(), lists.chapters()}) {
    contextMenu_->addMenu(list);
  }
  contextMenu_->addSeparator();
  for (QMenu* menu : menus_) contextMenu_->addMenu(menu);
  // Revalidated on list changes because the Next Subtitle, Audio and Video items depend on the
  // lists' contents.
  connect(&lists, &controls::TrackListMenus::listsChanged, this, &MainMenu::validate);
  connect(contextMenu_, &QMenu::aboutToShow, this, &MainMenu::validate);
  QAbstractButton* menuButton = app_.controlUI().titleBar()->menuButton;
  connect(menuButton, &QAbstractButton::clicked, this, [this, menuButton] {
    // Pops up just below the title bar's menu button, at its left edge.
    contextMenu_->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
  });
  connect(&app_, &AppController::stateChanged, this, &MainMenu::validate);
  validate();
}

// The menus have no Qt parent, so they are deleted here; their actions, parented to the menus, go
// with them.
MainMenu::~MainMenu() {
  delete contextMenu_;
  qDeleteAll(menus_);
}

QMenu* MainMenu::addMenu(const QString& title) {
  auto* menu = new QMenu(title);
  // The mnemonic ampersand is stripped for the accessible name, so "&File" becomes "File".
  menu->setAccessibleName(QString(title).remove(QLatin1Char('&')));
  connect(menu, &QMenu::aboutToShow, this, &MainMenu::validate);
  menus_ << menu;
  return menu;
}

QAction* MainMenu::add(QMenu* menu, const char* name, const QString& text, const QString& keys,
                       std::function<void()> command) {
  auto* action = new QAction(text, menu);
  action->setObjectName(QLatin1String(name));
  // Screen readers name a menu item by its text.
  if (!keys.isEmpty()) action->setShortcut(QKeySequence(keys));
  // The command is moved into the lambda, so each action holds its own.
  connect(action, &QAction::triggered, this, [command = std::move(command)] { command(); });
  menu->addAction(action);
  actions_ << action;
  return action;
}

QAction* MainMenu::addCommand(int index, const char* name, const QString& text, const QString& keys,
                              std::function<void()> command) {
  // An index outside the built menus gives null instead of an action.
  if (index < 0 || index >= menus_.size()) return nullptr;
  return add(menus_[index], name, text, keys, std::move(command));
}

QAction* MainMenu::action(const QString& name) const {
  // Linear search in insertion order; if names repeat, the first action wins.
  for (QAction* a : actions_) {
    if (a->objectName() == name) return a;
  }
  return nullptr;
}

QMenuBar* MainMenu::makeMenuBar(QWidget* window) {
  auto* bar = new QMenuBar(window);
  bar->setAccessibleName(loc("Main Menu"));
  for (QMenu* menu : menus_) bar->addMenu(menu);
  return bar;
}

bool MainMenu::performKeyEquivalent(const QKeySequence& key) {
  // Validated first, so enabled states are current before a shortcut is matched.
  validate();
  // Only the first enabled action whose shortcut equals the key runs; false leaves the key to the
  // caller.
  for (QAction* a : actions_) {
    if (a->shortcut() == key && a->isEnabled()) {
      a->trigger();
      return true;
    }
  }
  return false;
}

void MainMenu::attachTo(QWidget* window) {
  // Added to the window, the actions' shortcuts work while it is active, with or without a menu
  // bar.
  window->addActions(actions_);
  // The filter is parented to the window, so it lives as long as the window does.
  window->installEventFilter(new ContextMenuFilter(contextMenu_, window));
}

// --- File ----------------------------------------------------------------------

void MainMenu::buildFile() {
  QMenu* file = addMenu(loc("&File"));
  add(file, "menuOpenFile", loc("Open…"), "Ctrl+O", [this] { app_.showOpenFilePanel(); });
  add(file, "menuOpenURL", loc("Open URL…"), "Ctrl+U", [this] { app_.openUrl(); });
  // Filled again each time it is about to show, and once now so that it is not empty before the
  // first show.
  recentMenu_ = file->addMenu(loc("Open Recent"));
  recentMenu_->setAccessibleName(loc("Open Recent"));
  connect(recentMenu_, &QMenu::aboutToShow, this, &MainMenu::fillRecentMenu);
  fillRecentMenu();
  file->addSeparator();
  QAction* preferences = add(file, "menuPreferences", loc("Preferences…"), "Ctrl+,",
                             [this] { app_.showPreferences(); });
  // The role lets a platform menu bar move the item to where that platform keeps Preferences.
  preferences->setMenuRole(QAction::PreferencesRole);
  file->addSeparator();
  add(file, "menuClose", loc("Close"), "Ctrl+W", [this] { app_.closePlayerWindow(); });
  add(file, "menuMoveToTrash", loc("Move to Trash"), "Ctrl+Backspace",
      [this] { app_.moveToTrash(); });
  file->addSeparator();
  add(file, "menuSnapshot", loc("Snapshot"), "Shift+S", [this] { app_.writeSnapshotToFile(); });
  add(file, "menuGotoSnapshotFolder", loc("Go to Snapshot Folder"), "Ctrl+Shift+G", [this] {
    // The folder is opened only when ensureFolder reports it is there.
    const QString folder =
        platform::expandTilde(platform::Preferences::standard().stringForKey("SnapshotSavePath"));
    if (platform::ensureFolder(folder)) openWithDesktop(platform::fileUrl(folder));
  });
  file->addSeparator();
  QAction* quit =
      add(file, "menuQuit", loc("Quit Solvimedia"), "Ctrl+Q", [this] { app_.requestQuit(); });
  quit->setMenuRole(QAction::QuitRole);
}

void MainMenu::fillRecentMenu() {
  // Cleared first, since the list is rebuilt on every show.
  recentMenu_->clear();
  for (const QUrl& url : platform::recentDocuments(kRecentLimit)) {
    // Each entry shows the file name and keeps the full path as its tooltip; choosing it opens
    // that path.
    const QString path = platform::localPathOf(url);
    QAction* item = recentMenu_->addAction(QFileInfo(path).fileName());
    item->setToolTip(path);
    connect(item, &QAction::triggered, this, [this, path] { app_.openFiles({path}); });
  }
  // An empty list shows one disabled placeholder instead of an empty submenu.
  if (recentMenu_->isEmpty()) recentMenu_->addAction(loc("No Recent Files"))->setEnabled(false);
}

// --- Playback --------------------------------------------------------------------

void MainMenu::buildPlayback() {
  QMenu* playback = addMenu(loc("&Playback"));
  auto& player = app_.playerController();
  auto& prefs = platform::Preferences::standard();
  add(playback, "menuPlayPause", loc("Play/Pause"), "Space", [this, &player] {
    player.togglePlayPause();
    const auto state = player.playerState();
    // Any state other than paused or stopped shows a one-space text.
    app_.showOsd(state == engine::kStatePaused    ? loc("Paused")
                 : state == engine::kStateStopped ? loc("Stopped")
                                                  : QStringLiteral(" "));
    // Emitted here after the toggle so that validate and other listeners see the new state.
    emit app_.stateChanged();
  });
  add(playback, "menuStop", loc("Stop"), "Ctrl+.", [&player] { player.stop(); });
  playback->addSeparator();
  // Unlike the key filter, which passes itself as the sender, these items pass no sender.
  add(playback, "menuNextEpisode", loc("Next Episode"), ".",
      [] { player::PlayListController::sharedPlayListController().playNext(nullptr); });
  add(playback, "menuPrevEpisode", loc("Previous Episode"), ",",
      [] { player::PlayListController::sharedPlayListController().playPrevious(nullptr); });
  playback->addSeparator();
  // Has no shortcut; it is enabled only while canFrameStep holds (see validate).
  add(playback, "menuFrameStep", loc("Step One Frame"), "", [this] { app_.frameStep(); });
  // The arrow keys belong to the shortcut manager, which seeks by them
  // (with its limits on a held key): these items have no keys of their own.
  add(playback, "menuJumpForward", loc("Jump Forward"), "", [this, &player, &prefs] {
    // The OSD shows the time only when changeTimeBy returns 0 or more.
    const float t = player.changeTimeBy(prefs.floatForKey("SeekStepTimeR"));
    if (t >= 0) app_.showOsd(timeText(t));
  });
  add(playback, "menuJumpBackward", loc("Jump Backward"), "", [this, &player, &prefs] {
    const float t = player.changeTimeBy(prefs.floatForKey("SeekStepTimeL"));
    if (t >= 0) app_.showOsd(timeText(t));
  });
  playback->addSeparator();
  auto speed = [this, &player, &prefs](int steps) {
    // Zero steps resets the speed to 1×; otherwise the speed changes by the step preference times
    // steps, e.g. by -0.25 for Speed Down with a step of 0.25.
    const float s = steps == 0 ? player.setSpeed(1.0f)
                               : player.changeSpeedBy(prefs.floatForKey("SpeedStepIncre") * steps);
    app_.showOsd(platform::localizedFormat("Speed: %.1fX", s));
  };
  add(playback, "menuSpeedUp", loc("Speed Up"), "]", [speed] { speed(1); });
  add(playback, "menuSpeedDown", loc("Speed Down"), "[", [speed] { speed(-1); });
  add(playback, "menuSpeedReset", loc("Normal Speed"), "\\", [speed] { speed(0); });
  playback->addSeparator();
  // The loop's points live in the controller, which draws them on its slider.
  controls::ControlUIView& controlUI = app_.controlUI();
  add(playback, "menuABLPSetStart", loc("Set Loop Start"), "B",
      [&controlUI] { controlUI.setABLoopStart(); });
  add(playback, "menuABLPSetReturn", loc("Set Loop Return"), "N",
      [&controlUI] { controlUI.setABLoopReturn(); });
  add(playback, "menuABLPCancel", loc("Cancel Loop"), "H",
      [&controlUI] { controlUI.stopABLoop(); });
  playback->addSeparator();
  // The chapters list is the same QMenu the context menu shows.
  playback->addMenu(controlUI.trackMenus().chapters());
}

// --- Video -----------------------------------------------------------------------

void MainMenu::buildVideo() {
  QMenu* video = addMenu(loc("&Video"));
  auto& player = app_.playerController();
  // Called on every use, so each command acts on the display root current at that moment.
  auto root = [this] { return app_.getDisplayViewRoot(); };
  add(video, "menuToggleFullScreen", loc("Enter Full Screen"), "F",
      [root] { root()->toggleFullScreen(); });
  add(video, "menuToggleFillScreen", loc("Fill Screen"), "Shift+F",
      [root] { root()->toggleFillScreen(); });
  video->addSeparator();
  add(video, "menuZoomToHalfSize", loc("Half Size"), "Ctrl+`",
      [root] { root()->zoomToSize(0.5f); });
  add(video, "menuZoomToOriginSize", loc("Actual Size"), "Ctrl+1",
      [root] { root()->zoomToSize(1.0f); });
  add(video, "menuZoomToDoubleSize", loc("Double Size"), "Ctrl+2",
      [root] { root()->zoomToSize(2.0f); });
  // Grows or shrinks both width and height by the ResizeStep preference; sign is 1 or -1.
  auto step = [root](double sign) {
    const double d = platform::Preferences::standard().doubleForKey("ResizeStep") * sign;
    root()->changeWindowSizeBy(QSizeF(d, d));
  };
  add(video, "menuSizeInc", loc("Bigger"), "Ctrl+Alt+=", [step] { step(1); });
  add(video, "menuSizeDec", loc("Smaller"), "Ctrl+Alt+-", [step] { step(-1); });
  video->addSeparator();
  QMenu* aspect = video->addMenu(loc("Aspect Ratio"));
  aspect->setAccessibleName(loc("Aspect Ratio"));
  // Ratios as the menus carry them: ratio × 900; 0 is the video's own.
  const struct {
    const char* name;
    const char* text;
    int tag;
  } ratios[] = {{"menuAspectDefault", "Default", 0},
                {"menuAspect4x3", "4:3", 1200},
                {"menuAspect16x9", "16:9", 1600},
                {"menuAspect185", "1.85:1", 1665},
                {"menuAspect235", "2.35:1", 2115}};
  for (const auto& r : ratios) {
    QAction* a = add(aspect, r.name, loc(r.text), "", [this, &player, tag = r.tag] {
      if (tag == 0) {
        // Only Default reports on the OSD; the other ratios show nothing.
        player.core().resetAspectRatio();
        app_.showOsd(loc("Aspect Ratio: Restored"));
      } else {
        // The tag is turned back into the ratio, e.g. 1600 / 900 ≈ 1.778 for 16:9.
        player.setAspectRatio(static_cast<float>(tag / 900.0));
      }
    });
    a->setData(r.tag);
  }
  // Resizing the window keeps the picture's shape while locked.
  QAction* lock =
      add(aspect, "menuLockAspectRatio", loc("Keep Shape When Resizing"), "", [root, this] {
        // The lambda is made before the action exists, so it looks the action up by name. A
        // checkable action has already flipped its check when triggered fires.
        QAction* self = action(QStringLiteral("menuLockAspectRatio"));
        root()->setLockAspectRatio(self->isChecked());
      });
  lock->setCheckable(true);
  // setChecked does not fire triggered, so the root view's lock is not set from here.
  lock->setChecked(true);
  // The picture's zoom and place in full screen.
  QMenu* zoom = video->addMenu(loc("Picture in Full Screen"));
  zoom->setAccessibleName(loc("Picture in Full Screen"));
  // Zoom In and Zoom Out change the picture's scale by 0.1 in both directions.
  add(zoom, "menuFrameZoomIn", loc("Zoom In"),
      "Alt+=", [root] { root()->changeFrameScaleRatioBy(QSizeF(0.1, 0.1)); });
  add(zoom, "menuFrameZoomOut", loc("Zoom Out"), "Alt+-",
      [root] { root()->changeFrameScaleRatioBy(QSizeF(-0.1, -0.1)); });
  add(zoom, "menuFrameZoomReset", loc("Actual Zoom"), "Alt+0",
      [root] { root()->resetFrameScaleRatio(); });
  add(zoom, "menuFrameCenter", loc("Center Picture"), "Alt+C",
      [root] { root()->moveFrameToCenter(); });
  add(video, "menuMirror", loc("Mirror"), "Alt+M", [&player] { player.toggleMirror(); });
  add(video, "menuFlip", loc("Flip"), "Alt+F", [&player] { player.toggleFlip(); });
  add(video, "menuSwitchVideo", loc("Next Video Track"), "V",
      [this] { app_.controlUI().trackMenus().stepVideos(); });
  video->addMenu(app_.controlUI().trackMenus().video());
}

// --- Audio -----------------------------------------------------------------------

void MainMenu::buildAudio() {
  QMenu* audio = addMenu(loc("&Audio"));
  auto& player = app_.playerController();
  auto& prefs = platform::Preferences::standard();
  auto volume = [this, &player, &prefs](int steps) {
    // The new volume is the current one plus steps times VolumeStep; the value setVolume returns
    // is saved as the volume preference and shown.
    const float v = player.setVolume(player.mediaInfo().playingInfo().volume() +
                                     steps * prefs.floatForKey("VolumeStep"));
    prefs.setValue("volume", static_cast<double>(v));
    app_.showOsd(platform::localizedFormat("Volume: %.1f", v));
  };
  add(audio, "menuVolInc", loc("Volume Up"), "=", [volume] { volume(1); });
  add(audio, "menuVolDec", loc("Volume Down"), "-", [volume] { volume(-1); });
  add(audio, "menuMute", loc("Mute"), "M", [this, &player] {
    // toggleMute returns the new state, which picks the OSD text.
    const bool muted = player.toggleMute();
    app_.showOsd(muted ? loc("Mute ON") : loc("Mute OFF"));
  });
  add(audio, "menuSwitchAudio", loc("Next Audio Track"), "A",
      [this] { app_.controlUI().trackMenus().stepAudios(); });
  audio->addMenu(app_.controlUI().trackMenus().audio());
  audio->addSeparator();
  auto delay = [this, &player, &prefs](int steps) {
    // Zero steps resets the delay to 0 s; otherwise it moves by AudioDelayStepTime times steps.
    const float d =
        steps == 0 ? player.setAudioDelay(0)
                   : player.changeAudioDelayBy(prefs.floatForKey("AudioDelayStepTime") * steps);
    app_.showOsd(platform::localizedFormat("Audio Delay: %.1f s", d));
  };
  add(audio, "menuAudioDelayInc", loc("Audio Later"), "Alt+]", [delay] { delay(1); });
  add(audio, "menuAudioDelayDec", loc("Audio Earlier"), "Alt+[", [delay] { delay(-1); });
  add(audio, "menuAudioDelayReset", loc("Reset Audio Delay"), "Alt+\\", [delay] { delay(0); });
}

// --- Subtitles -------------------------------------------------------------------

void MainMenu::buildSubtitles() {
  QMenu* subtitles = addMenu(loc("&Subtitles"));
  auto& player = app_.playerController();
  auto& prefs = platform::Preferences::standard();
  add(subtitles, "menuSwitchSub", loc("Next Subtitle"), "S",
      [this] { app_.controlUI().trackMenus().stepSubtitles(); });
  subtitles->addMenu(app_.controlUI().trackMenus().subtitles());
  add(subtitles, "menuAddSubtitle", loc("Add Subtitle File…"), "", [this] {
    // A cancelled dialog gives an empty path and opens nothing; a chosen file goes through
    // openFiles like any other.
    const QString path = QFileDialog::getOpenFileName(nullptr, loc("Add Subtitle File"));
    if (!path.isEmpty()) app_.openFiles({path});
  });
  subtitles->addSeparator();
  auto scale = [this, &player, &prefs](int steps) {
    const float s = player.changeSubScaleBy(prefs.floatForKey("SubScaleStepValue") * steps);
    // The scale is shown as a truncated whole percentage, e.g. 1.25 as 125%.
    app_.showOsd(platform::localizedFormat("Subtitle Size: %d%%", static_cast<int>(s * 100)));
  };
  add(subtitles, "menuSubScaleInc", loc("Bigger Subtitles"), "Ctrl+=", [scale] { scale(1); });
  add(subtitles, "menuSubScaleDec", loc("Smaller Subtitles"), "Ctrl+-", [scale] { scale(-1); });
  auto delay = [this, &player, &prefs](int steps) {
    // Same scheme as the audio delay, with SubDelayStepTime as the step.
    const float d = steps == 0
                        ? player.setSubDelay(0)
                        : player.changeSubDelayBy(prefs.floatForKey("SubDelayStepTime") * steps);
    app_.showOsd(platform::localizedFormat("Sub Delay: %.1f s", d));
  };
  add(subtitles, "menuSubDelayInc", loc("Subtitles Later"), "Ctrl+]", [delay] { delay(1); });
  add(subtitles, "menuSubDelayDec", loc("Subtitles Earlier"), "Ctrl+[", [delay] { delay(-1); });
  add(subtitles, "menuSubDelayReset", loc("Reset Subtitle Delay"), "Ctrl+\\",
      [delay] { delay(0); });
}

// Steps to the next track: 0 subtitles (with "off" after the last), 1 audio,
// 2 video.
// --- Window and Help ---------------------------------------------------------------

void MainMenu::buildWindow() {
  QMenu* window = addMenu(loc("&Window"));
  add(window, "menuMinimize", loc("Minimize"), "Ctrl+M", [this] {
    // Only a visible player window is minimized.
    if (app_.playerWindow().isVisible()) app_.playerWindow().showMinimized();
  });
  add(window, "menuShowStartWindow", loc("Start Window"), "Ctrl+Shift+N",
      [this] { app_.showStartWindow(); });
}

void MainMenu::buildHelp() {
  QMenu* help = addMenu(loc("&Help"));
  // Both this item and Check for Updates open pages of the project site with the desktop's
  // browser.
  add(help, "menuHelp", loc("Solvimedia Help"), "F1",
      [] { openWithDesktop(QUrl(QString::fromLatin1(kProjectPage) + "/help")); });
  add(help, "menuCheckForUpdates", loc("Check for Updates…"), "",
      [] { openWithDesktop(QUrl(QString::fromLatin1(kProjectPage))); });
  // Feedback goes with the log: the folder opens so the files can be attached.
  add(help, "menuSendFeedback", loc("Send Feedback…"), "", [] {
    const QString folder = platform::logFolder();
    if (platform::ensureFolder(folder)) openWithDesktop(platform::fileUrl(folder));
  });
}

// --- validation --------------------------------------------------------------------

void MainMenu::validate() {
  // Only these depend on the playback; every other command is always there
  // and does nothing when there is nothing for it to act on.
  for (QAction* a : actions_) {
    const QString name = a->objectName();
    // An action not named in this chain keeps whatever enabled state it has.
    if (name == "menuMoveToTrash") {
      a->setEnabled(app_.canMoveToTrash());
    } else if (name == "menuSnapshot") {
      a->setEnabled(app_.canSnapshot());
    } else if (name == "menuFrameStep") {
      a->setEnabled(app_.canFrameStep());
    } else if (name == "menuSwitchSub") {
      // More than the separator and "Disable".
      a->setEnabled(app_.controlUI().trackMenus().subtitles()->actions().size() > 2);
    } else if (name == "menuSwitchAudio") {
      // Audio and video can be stepped only when their lists have at least one entry.
      a->setEnabled(!app_.controlUI().trackMenus().audio()->isEmpty());
    } else if (name == "menuSwitchVideo") {
      a->setEnabled(!app_.controlUI().trackMenus().video()->isEmpty());
    } else if (name == "menuOpenURL") {
      a->setEnabled(app_.canOpenUrl());
    }
  }
}

}  // namespace app
