/*
 * Forwards each preference change from the preferences window to the player controller or the
 * on-screen controller, which re-read the settings themselves; these hooks keep no state beyond
 * the application reference.
 */
#include "app/preference_hooks.h"

#include "app/app_controller.h"
#include "controls/control_ui_view.h"
#include "player/player_controller.h"

namespace app {

void ApplicationPreferenceHooks::onSubAlignChanged() {
  app_.playerController().onSubAlignChanged();
}

void ApplicationPreferenceHooks::onFontColorChanged() {
  app_.playerController().onFontColorChanged();
}

void ApplicationPreferenceHooks::onBorderColorChanged() {
  app_.playerController().onBorderColorChanged();
}

void ApplicationPreferenceHooks::onFontPathChanged() {
  app_.playerController().onFontPathChanged();
}

// The controller re-reads its auto-hide delay and background alpha before it is shown.
void ApplicationPreferenceHooks::refreshController() {
  controls::ControlUIView& controlUI = app_.controlUI();
  controlUI.refreshAutoHideTimer();
  controlUI.refreshBackgroundAlpha();
  controlUI.showUp();
}

void ApplicationPreferenceHooks::refreshOSDSetting() { app_.controlUI().refreshOSDSetting(); }

// The preference arrives as qint64 and is narrowed to the 32-bit type the player takes.
void ApplicationPreferenceHooks::setDeintMethod(qint64 method) {
  app_.playerController().setDeintMethod(static_cast<std::int32_t>(method));
}

void ApplicationPreferenceHooks::setMultiThreadMode() {
  app_.playerController().setMultiThreadMode();
}

// Handled by the application rather than the player, since it concerns files handed in from
// outside.
void ApplicationPreferenceHooks::setPauseOpenFile(bool pause) { app_.setPauseOpenFile(pause); }

}  // namespace app
