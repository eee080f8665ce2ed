#pragma once
// The application's menus: File, Playback, Video, Audio, Subtitles, Window
// and Help, with their key equivalents. The start window shows them as its
// menu bar; the player window (borderless, the video fills it) takes their
// keys and shows them as its context menu. Each command goes to the player
// controller, the window's root view or the application controller.
//
// Threads: main thread.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "input/shortcut_manager.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace app {

class AppController;

class MainMenu : public QObject, public input::KeyEquivalentTarget {
  Q_OBJECT
 public:
  explicit MainMenu(AppController& app);
  ~MainMenu() override;

  // The top-level menus, in order.
  const QList<QMenu*>& menus() const { return menus_; }
  // The playing media's lists and every menu: the window's context menu and
  // its title bar's menu button.
  QMenu* contextMenu() const { return contextMenu_; }
  // A menu bar of these menus for `window`.
  QMenuBar* makeMenuBar(QWidget* window);
  // Lets `window` take every command's keys, and shows the menus as its
  // context menu.
  void attachTo(QWidget* window);
  // Adds a command to the menu at `index` of menus(): the application's
  // panels and services add theirs before the menus are attached.
  QAction* addCommand(int index, const char* name, const QString& text, const QString& keys,
                      std::function<void()> command);
  // The action named `name` ("menuSnapshot", "menuNextEpisode", ...), or null.
  QAction* action(const QString& name) const;
  QList<QAction*> allActions() const { return actions_; }
  // Enables each command by the state of the player (after every change and
  // before a menu shows).
  void validate();
  // Runs the enabled command whose key is `key`, as if the key were pressed
  // (the shortcut manager's media keys and remote buttons). False when no
  // enabled command has that key.
  bool performKeyEquivalent(const QKeySequence& key) override;

 private:
  QMenu* addMenu(const QString& title);
  QAction* add(QMenu* menu, const char* name, const QString& text, const QString& keys,
               std::function<void()> command);
  void buildFile();
  void buildPlayback();
  void buildVideo();
  void buildAudio();
  void buildSubtitles();
  void buildWindow();
  void buildHelp();
  void fillRecentMenu();

  AppController& app_;
  QList<QMenu*> menus_;
  QList<QAction*> actions_;
  QMenu* recentMenu_ = nullptr;
  QMenu* contextMenu_ = nullptr;
};

}  // namespace app
