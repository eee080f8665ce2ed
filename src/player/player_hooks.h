#pragma once
// What the player controller needs from the parts above it: the on-screen
// controller and the application (start window, preview sheet, display view,
// keyboard). Each has a default that does nothing, so the player runs without
// a window (`solvimedia --headless`) and in tests. Main thread.

#include <QString>

namespace player {

// The on-screen controller.
class ControlUIHooks {
 public:
  virtual ~ControlUIHooks() = default;
  // Shows a message in the on-screen text field; `owner` says who set it and
  // `updateTimer` restarts its hide timer.
  virtual void setStringValue(const QString& text, int owner, bool updateTimer) = 0;
  virtual void setSuppressOSD(bool suppress) = 0;
  // The play/pause button: false when there is no controller to press it,
  // and the caller toggles the player itself.
  virtual bool togglePlayPause() = 0;
};

// The application around the player.
class AppHooks {
 public:
  virtual ~AppHooks() = default;
  // Nothing plays any more after a natural end: show the start window.
  virtual void onPlaybackStopped() {}
  // Quit the application.
  virtual void terminate() {}
  // Hide the preview sheet's panels.
  virtual void hideAllPanels() {}
  // The display view's forced aspect; -1 clears it.
  virtual void setExternalAspectRatio(double) {}
  // Whether the Control key is held down now (opens unsupported files anyway).
  virtual bool controlKeyHeld() const { return false; }
  // Whether the current audio output takes AC-3/DTS streams as they are.
  virtual bool outputIsDigital() const { return false; }
};

}  // namespace player
