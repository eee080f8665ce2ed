#pragma once
// What the application offers around the player besides its windows and
// menus: the open-URL panel and its lookups, the panels (equalizer, video
// tuner, inspector) with their menu commands, the desktop's media keys and
// widgets (MPRIS), files and script commands from other launches, and the
// sound output's pass-through answer. Made by the application controller
// once its player, window and menus exist, before the menus are attached.
//
// Threads: main thread.

#include <QString>
#include <memory>

#include "platform/notification_center.h"

namespace adjust {
class EqualizerController;
class VideoTunerController;
}  // namespace adjust
namespace inspector {
class InspectorController;
}
namespace network {
class OpenURLController;
}
namespace platform {
class SingleInstance;
}
namespace thumbnails {
class PreviewController;
}

namespace app {

class AppController;
class MprisBridge;
class PostedKeys;
class ScriptCommands;
class ScriptControls;

class AppServices {
 public:
  // `instance`: this launch owns the session's player name (none: it plays
  // alone, without serving other launches).
  AppServices(AppController& app, platform::SingleInstance* instance);
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  // Opens a network address from the command line as the URL panel would
  // (web pages are looked up with yt-dlp).
  void openAddress(const QString& address);
  // The engine's wait panel while a network medium opens.
  void showWaitPanel(const QString& message);
  // Whether the default audio output takes AC-3 and DTS as they are, when
  // "AutoDetectSPDIF" asks.
  bool outputIsDigital() const;
  // Before the bookmarks are written at quit; the instance's name goes.
  void applicationWillTerminate();
  // Hides the floating panels and the preview sheet (another panel takes
  // the screen, or playback stopped); playback the sheet paused stays paused.
  void hideAllPanels();

  network::OpenURLController& urlController() { return *url_; }
  adjust::EqualizerController& equalizer() { return *equalizer_; }
  adjust::VideoTunerController& videoTuner() { return *tuner_; }
  inspector::InspectorController& inspector() { return *inspector_; }
  MprisBridge& mpris() { return *mpris_; }
  thumbnails::PreviewController& previewController() { return *preview_; }

 private:
  class InstanceRequests;
  void addMenuCommands();

  AppController& app_;
  platform::SingleInstance* instance_;
  std::unique_ptr<network::OpenURLController> url_;
  std::unique_ptr<adjust::EqualizerController> equalizer_;
  std::unique_ptr<adjust::VideoTunerController> tuner_;
  std::unique_ptr<inspector::InspectorController> inspector_;
  std::unique_ptr<thumbnails::PreviewController> preview_;
  std::unique_ptr<MprisBridge> mpris_;
  std::unique_ptr<ScriptControls> scriptControls_;
  std::unique_ptr<ScriptCommands> scriptCommands_;
  std::unique_ptr<InstanceRequests> requests_;
  PostedKeys* postedKeys_ = nullptr;
  platform::NotificationCenter::ObserverId started_{}, title_{};
};

}  // namespace app
