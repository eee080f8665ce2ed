#pragma once
// The commands other programs send the player (`solvimedia --script`, or the
// ScriptCommand method on the session bus, see platform/single_instance.h):
// a name, maybe one argument, and a result.
//
//   "seekto" SECONDS        seek there (a number; anything else: no effect)
//   "current time"          -> the position, seconds (a number)
//   "duration"              -> the length, seconds (a number)
//   "url"                   -> the last media's URL text (none before any)
//   "title"                 -> a file's name without its extension; a network
//                              media's title, else its URL's last part
//   "playstatus"            -> "Playing" (opened or playing), "Paused", "Stopped"
//   "pause" / "play"        toggle, only when playing / only when paused
//   "mute", "playpause"     toggle
//   "stop"                  stop (the position is kept)
//   "goto next episode"     the key "." pressed, as by the user
//   "goto previous episode" the key "," pressed
// Names are compared exactly; any other name does nothing and has no result.
//
// Main thread.

#include <QChar>
#include <QString>
#include <QVariant>
#include <optional>

namespace player {
class PlayerController;
class ControlUIHooks;
}  // namespace player

namespace app {

// What the on-screen controller does for a script: the toggles and the seek
// go through it, so that its buttons and messages follow.
class ScriptControls {
 public:
  virtual ~ScriptControls() = default;
  virtual void seekTo(double seconds) = 0;
  virtual void togglePlayPause() = 0;
  virtual void toggleMute() = 0;
  // A key press of `character` without modifiers, dispatched as if typed:
  // the menu's key bindings act on it.
  virtual void pressKey(QChar character) = 0;
};

// The controls of today's window: the player's own seek and toggles (the
// play/pause button of `controlUI` first, when it has one), and keys posted
// with postKeyPress.
class PlayerScriptControls : public ScriptControls {
 public:
  PlayerScriptControls(player::PlayerController& player, player::ControlUIHooks* controlUI)
      : player_(player), controlUI_(controlUI) {}
  void seekTo(double seconds) override;
  void togglePlayPause() override;
  void toggleMute() override;
  void pressKey(QChar character) override;

 private:
  player::PlayerController& player_;
  player::ControlUIHooks* controlUI_;
};

class ScriptCommands {
 public:
  ScriptCommands(player::PlayerController& player, ScriptControls& controls)
      : player_(player), controls_(controls) {}

  // Runs the command `name`; returns no value (an invalid QVariant), a
  // double or a QString. A missing or wrong argument does nothing.
  QVariant process(const QString& name, const std::optional<QVariant>& argument);

 private:
  QVariant title() const;

  player::PlayerController& player_;
  ScriptControls& controls_;
};

// Posts a key press and release of `character` without modifiers to the
// widget with the keyboard focus, else the active window, else the first
// visible window: Qt's shortcut handling sees it as a typed key. Returns
// whether a window was there to take it.
bool postKeyPress(QChar character);

}  // namespace app
