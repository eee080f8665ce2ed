// What the controller puts on the OSD line, driven by the playback
// notifications as the player posts them.
#include "controls/control_ui_view.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "platform/notification_center.h"
#include "player/playback_notifications.h"
#include "support/temp_home.h"

namespace {

using controls::ControlUIView;
using controls::OsdText;

// Each test gets a ControlUIView over an 800 by 600 content widget, with preferences in a
// temporary file, attached to the address of player_.
class ControlUIViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_.resize(800, 600);
    view_.attach(&player_);
  }

  void post(const char* name, const QVariantMap& userInfo = {}) {
    platform::NotificationCenter::defaultCenter().post(name, &player_, userInfo);
  }
  // Posts a play-info update shaped the way the player sends it: the key path, plus a change
  // dictionary whose "new" entry holds the value.
  void report(const QString& keyPath, const QVariant& value) {
    post(player::kPlayInfoUpdatedNotification,
         {{player::kPlayInfoUpdatedKeyPathKey, keyPath},
          {player::kPlayInfoUpdatedChangeDictKey, QVariantMap{{"new", value}, {"kind", 1}}}});
  }
  OsdText& osd() { return *view_.osdText(); }
  // Showing needs an opacity above zero as well as matching text, so a faded line with the right
  // text does not count.
  bool showing(const QString& text) { return osd().opacity() > 0 && osd().text() == text; }

  testsupport::TempHome home_;
  QTemporaryDir dir_;
  platform::Preferences prefs_{dir_.path() + "/Solvimedia.conf"};
  int player_ = 0;  // stands for the player: only its address is used
  QWidget content_;
  // Declared after content_ and prefs_, so both exist when the view is built and are destroyed
  // only after it.
  ControlUIView view_{&content_, prefs_};
};

TEST_F(ControlUIViewTest, AnOpenedPlaybackSwitchesTheLineOnByThePreference) {
  // Both settings run on one view. Each pass opens a playback and stops it again, so the second
  // pass also checks that the stop in the first pass reset the line.
  for (const bool showOsd : {true, false}) {
    SCOPED_TRACE(showOsd ? "ShowOSD on" : "ShowOSD off");
    prefs_.setValue("ShowOSD", showOsd);
    post(player::kPlayOpenedNotification);
    EXPECT_EQ(osd().isActive(), showOsd);
    view_.setStringValue("Buffering", OsdText::kOwnerMessage, true);
    EXPECT_EQ(showing("Buffering"), showOsd);
    post(player::kPlayWillStopNotification);  // empties the line, then switches it off
    EXPECT_FALSE(osd().isActive());
    // With ShowOSD off the line never came up, so there is no emptied text to look for.
    if (showOsd) {
      EXPECT_TRUE(showing(""));
    }
  }
}

TEST_F(ControlUIViewTest, TheRunningTimeRefreshesOnlyWhileItIsTheShownText) {
  post(player::kPlayOpenedNotification);
  report("movieInfo.length", 120.0);
  report("movieInfo.playingInfo.currentTime", 5.0);
  EXPECT_EQ(osd().opacity(), 0) << "a tick alone brings nothing up";

  // updateOSDTime brings up the time line owned by kOwnerTime, and later ticks refresh it only
  // while that owner holds the line. At 65.4 seconds of 120, the fraction is dropped and the line
  // reads 00:01:05 / 00:02:00.
  view_.updateOSDTime(65.4f);
  EXPECT_TRUE(showing("00:01:05 / 00:02:00"));
  EXPECT_EQ(osd().owner(), OsdText::kOwnerTime);
  report("movieInfo.playingInfo.currentTime", 66.0);
  EXPECT_TRUE(showing("00:01:06 / 00:02:00"));

  view_.setStringValue("Speed: 1.5", OsdText::kOwnerMessage, true);
  report("movieInfo.playingInfo.currentTime", 67.0);
  EXPECT_TRUE(showing("Speed: 1.5")) << "a tick never overwrites a message";

  view_.updateOSDTime(-1);  // a seek the player could not make
  EXPECT_TRUE(showing("Speed: 1.5"));

  // With a length of 0, only the position is shown: 3725 seconds is 1 h 2 min 5 s, read as
  // 01:02:05.
  report("movieInfo.length", 0.0);  // a stream without a length
  view_.updateOSDTime(3725);
  EXPECT_TRUE(showing("01:02:05"));
}

// A value of 0.005 is half a percent and brings nothing up; 0.125 is shown as 12.50%, with two
// decimals.
TEST_F(ControlUIViewTest, CachingProgressShowsAboveOnePercent) {
  post(player::kPlayOpenedNotification);
  report("movieInfo.playingInfo.cachingPercent", 0.005);
  EXPECT_EQ(osd().opacity(), 0);
  report("movieInfo.playingInfo.cachingPercent", 0.125);
  EXPECT_TRUE(showing("Caching: 12.50%"));
}

TEST_F(ControlUIViewTest, AResizedWindowMovesTheLineAndRendersItAtTheNewSize) {
  post(player::kPlayOpenedNotification);
  view_.setStringValue("Volume: 50", OsdText::kOwnerMessage, true);
  EXPECT_DOUBLE_EQ(osd().fontSize(), 36);  // 600 high
  // A hidden widget hears of its resizes only once shown; shown off screen,
  // it covers nothing of the window tests' screen.
  content_.setAttribute(Qt::WA_DontShowOnScreen);
  content_.show();
  // At 900 high the font size is 48, against 36 at 600. The line's width is the window's width
  // less 40, which is 1560 here.
  content_.resize(1600, 900);
  EXPECT_DOUBLE_EQ(osd().fontSize(), 48);
  EXPECT_EQ(osd().geometry().width(), 1600 - 40);
  EXPECT_TRUE(showing("Volume: 50"));
}

// Notifications are matched by sender. Those from another object's address are ignored, and after
// detach even those from player_ are ignored.
TEST_F(ControlUIViewTest, NotificationsOfAnotherPlayerOrAfterDetachingAreIgnored) {
  int otherPlayer = 0;
  platform::NotificationCenter::defaultCenter().post(player::kPlayOpenedNotification, &otherPlayer);
  EXPECT_FALSE(osd().isActive());
  view_.detach();
  post(player::kPlayOpenedNotification);
  EXPECT_FALSE(osd().isActive());
}

}  // namespace
