#pragma once
// What the running application does after the user changed a preference in
// the preferences window: the player applies the subtitle style to the
// playback, the controller and the OSD re-read their settings, the thread
// count is kept in bounds, and files from the system wait while the folder
// chooser is open.
//
// Threads: main thread.

#include "preferences_ui/preferences_window.h"

namespace app {

class AppController;

class ApplicationPreferenceHooks final : public preferences_ui::PreferenceHooks {
 public:
  explicit ApplicationPreferenceHooks(AppController& app) : app_(app) {}

  void onSubAlignChanged() override;
  void onFontColorChanged() override;
  void onBorderColorChanged() override;
  void onFontPathChanged() override;
  void refreshController() override;
  void refreshOSDSetting() override;
  void setDeintMethod(qint64 method) override;
  void setMultiThreadMode() override;
  void setPauseOpenFile(bool pause) override;

 private:
  AppController& app_;
};

}  // namespace app
