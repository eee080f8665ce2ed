// The preferences window in the application: the File menu's item opens it,
// and a running playback follows its subtitle-style, OSD and controller
// changes (real engine, real windows).
#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QAction>
#include <QMenu>
#include <memory>
#include <string>

#include "app/app_controller.h"
#include "app/main_menu.h"
#include "controls/control_ui_view.h"
#include "controls/controller_panel.h"
#include "display/root_layer_view.h"
#include "engine/core_controller.h"
#include "parameters/preference_catalogue.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "player/player_controller.h"
#include "preferences_test_support.h"
#include "preferences_ui/preference_rows.h"
#include "preferences_ui/preferences_window.h"
#include "support/media_fixtures.h"
#include "support/recording_alerts.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;
using preferences_ui::Pane;
using preftest::act;
using preftest::Action;
using preftest::byName;
using testsupport::processEventsUntil;

// Launches the whole application on the standard preferences with all defaults registered, alerts
// recorded and its output and error text captured in strings.
class PreferencesInApp : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Logger::shared().setConsoleEnabled(false);
    prefs_ = &platform::Preferences::standard();
    parameters::registerAllDefaults(*prefs_);
    app::AppOptions options;
    options.alerts = &alerts_;
    app_ = std::make_unique<app::AppController>(out_, err_, options);
    app_->applicationDidFinishLaunching({}, {});
  }
  void TearDown() override {
    // Any playback is stopped and waited for before the application is destroyed.
    auto& player = app_->playerController();
    if (player.playerState() != engine::kStateStopped) {
      player.stop();
      processEventsUntil([&] { return player.playerState() == engine::kStateStopped; });
    }
    app_.reset();
  }

  player::PlayerController& player() { return app_->playerController(); }

  void play(const QString& path) {
    // Waits up to 20 seconds for playing, then for the picture on screen; a failure prints every
    // recorded alert joined by '|'.
    ASSERT_TRUE(app_->openFiles({path}));
    ASSERT_TRUE(
        processEventsUntil([&] { return player().playerState() == engine::kStatePlaying; }, 20s))
        << alerts_.texts.join('|').toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return app_->getDisplayViewRoot()->displaying(); }, 20s));
  }

  // An engine property as the engine prints it, once the queued commands ran.
  std::string property(const char* name) {
    // The result stays empty when the core has no handle or the read fails; the string mpv returns
    // is freed with mpv_free, as the client API requires.
    auto value = std::make_shared<std::string>();
    engine::CoreController& core = player().core();
    core.getCommandQueue().sync([&core, name, value] {
      if (mpv_handle* mpv = core.handle()) {
        if (char* text = mpv_get_property_string(mpv, name)) {
          *value = text;
          mpv_free(text);
        }
      }
    });
    return *value;
  }

  preferences_ui::PreferencesWindow& openPreferences(Pane pane) {
    // Shows the window through the application and waits until it is on screen before picking the
    // pane.
    app_->showPreferences();
    preferences_ui::PreferencesWindow* window = app_->preferencesWindow();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return window->isVisible(); }));
    window->showPane(static_cast<int>(pane));
    return *window;
  }

  testsupport::TempHome home_;
  platform::Preferences* prefs_ = nullptr;
  testsupport::RecordingAlerts alerts_;
  QString outText_, errText_;
  // Declared before app_, so the captured streams outlive the application that writes to them.
  QTextStream out_{&outText_}, err_{&errText_};
  std::unique_ptr<app::AppController> app_;
};

TEST_F(PreferencesInApp, TheFileMenuItemAndItsKeyOpenOneWindow) {
  app::MainMenu& menu = app_->mainMenu();
  QAction* item = menu.action("menuPreferences");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "Preferences…");
  EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+,"));
  // The File menu is expected to be the menu bar's first menu.
  EXPECT_TRUE(menu.menus().first()->actions().contains(item)) << "not in the File menu";
  // No window exists before the item is first used.
  EXPECT_EQ(app_->preferencesWindow(), nullptr);

  item->trigger();
  preferences_ui::PreferencesWindow* window = app_->preferencesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(processEventsUntil([&] { return window->isVisible(); }));
  EXPECT_EQ(window->accessibleName(), "Preferences");

  // Closed and asked for again by its key: the same window comes back,
  // showing what was written meanwhile.
  window->close();
  EXPECT_FALSE(window->isVisible());
  // Written while the window is closed; the reopened Network pane is expected to show 4242.
  prefs_->setValue("CacheSize", qint64(4242));
  EXPECT_TRUE(menu.performKeyEquivalent(QKeySequence("Ctrl+,")));
  EXPECT_EQ(app_->preferencesWindow(), window);
  EXPECT_TRUE(processEventsUntil([&] { return window->isVisible(); }));
  window->showPane(static_cast<int>(Pane::Network));
  EXPECT_EQ(preftest::shown(byName(*window, "Network cache (kilobytes)")), "4242");
  // Triggering the item while the window is open keeps the same window.
  item->trigger();
  EXPECT_EQ(app_->preferencesWindow(), window);
}

TEST_F(PreferencesInApp, TheRunningPlaybackFollowsStyleOsdAndControllerChanges) {
  play(testsupport::longClip());

  // Subtitle style: to the engine at once.
  auto& window = openPreferences(Pane::Subtitles);
  // One choice sets two engine properties: "Top Left" gives sub-align-y "top" and sub-align-x
  // "left".
  act(byName(window, "Subtitle position"), Action::Choose, "Top Left");
  EXPECT_EQ(property("sub-align-y"), "top");
  EXPECT_EQ(property("sub-align-x"), "left");
  act(byName(window, "Subtitle colour"), Action::PickColour, "#ffff0000");
  // The engine prints the colour it was given in capital hex digits: "#ffff0000" comes back as
  // "#FFFF0000".
  EXPECT_EQ(property("sub-color"), "#FFFF0000");
  act(byName(window, "Subtitle border colour"), Action::PickColour, "#ff0000ff");
  EXPECT_EQ(property("sub-border-color"), "#FF0000FF");
  // The engine is given the font file's name, which is the font's
  // PostScript name for the DejaVu files.
  act(byName(window, "Subtitle font"), Action::Choose, "DejaVu Serif");
  EXPECT_EQ(property("sub-font"), "DejaVuSerif");

  // The OSD: off at once during the playback, and back with the message.
  controls::OsdText* osd = app_->controlUI().osdText();
  window.showPane(static_cast<int>(Pane::Controller));
  // The first click turns messages off and the OSD goes inactive at once; the second turns them
  // back on and shows the change message.
  act(byName(window, "Show on-screen messages"), Action::Click, {});
  EXPECT_FALSE(osd->isActive());
  act(byName(window, "Show on-screen messages"), Action::Click, {});
  EXPECT_TRUE(osd->isActive());
  EXPECT_EQ(osd->text(), "OSD settings changed");
  act(byName(window, "Message colour"), Action::PickColour, "#ff00ff00");
  // "#ff00ff00" is opaque green, so the front colour compares equal to QColor(0, 255, 0).
  EXPECT_EQ(osd->frontColor(), QColor(0, 255, 0));

  // The controller shows itself at the new opacity.
  act(byName(window, "Controller opacity"), Action::Type, "0.5");
  controls::ControllerPanel* panel = app_->controlUI().panel();
  // Polled within 0.01 of 0.5, since the panel may not reach the new alpha at once.
  EXPECT_TRUE(processEventsUntil([&] { return std::abs(panel->alphaValue() - 0.5) < 0.01; }))
      << panel->alphaValue();
}

// While the snapshot folder chooser is modal, the application pauses file opening: an open is
// refused during the dialog, and afterwards the flag is cleared, nothing has played, and the same
// file opens.
TEST_F(PreferencesInApp, TheFolderChooserHoldsBackFilesFromTheSystem) {
  auto& window = openPreferences(Pane::General);
  bool refused = false;
  // Runs while the chooser is open, before the click below returns.
  testsupport::whenModalDialogShows([&](QDialog& dialog) {
    EXPECT_TRUE(app_->pauseOpenFile());
    refused = !app_->openFile(testsupport::longClip());
    dialog.reject();
  });
  QTest::mouseClick(byName(window, "Choose Snapshot folder"), Qt::LeftButton);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(app_->pauseOpenFile());
  EXPECT_EQ(player().playerState(), engine::kStateStopped);
  EXPECT_TRUE(app_->openFile(testsupport::longClip()));
}

}  // namespace
