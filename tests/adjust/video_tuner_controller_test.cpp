// The video tuner on the real engine: each slider's step buttons read back
// from the engine (its property, or the filter chain for noise reduction and
// sharpness), the reset policies, and stored values across a restart.

#include "adjust/video_tuner_controller.h"

#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QPushButton>
#include <QTest>

#include "player/player_session.h"

namespace {

using adjust::VideoTunerController;
using playertest::PlayerSession;
using testsupport::processEventsUntil;

class VideoTunerTest : public PlayerSession {
 protected:
  void TearDown() override {
    tuner_.reset();
    PlayerSession::TearDown();
  }
  VideoTunerController& tuner() {
    if (!tuner_) {
      tuner_ = std::make_unique<VideoTunerController>(player(), *prefs_);
      tuner_->awakeFromNib();
    }
    return *tuner_;
  }
  // A property as the engine prints it (filter values as "%len%text").
  std::string property(const char* name) {
    auto value = std::make_shared<std::string>();
    player().core().getCommandQueue().sync([&, value] {
      if (mpv_handle* mpv = player().core().handle()) {
        if (char* text = mpv_get_property_string(mpv, name)) {
          *value = text;
          mpv_free(text);
        }
      }
    });
    return *value;
  }
  std::unique_ptr<VideoTunerController> tuner_;
};

TEST_F(VideoTunerTest, EveryStepButtonChangesThePictureInTheEngine) {
  openAndStart(testsupport::quadrantClip());
  tuner().showUI();
  const struct {
    int index;
    const char* property;
    const char* after;  // the property, or a part of "vf", after one plus click
  } rows[] = {
      {0, "brightness", "2"},
      {1, "saturation", "2"},
      {2, "contrast", "2"},
      {3, "vf", "@svnoise:hqdn3d=luma_spatial=%4%0.10"},
      {4, "vf", "@svsharp:unsharp=la=%4%0.02"},
      {5, "gamma", "2"},
      {6, "hue", "2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(VideoTunerController::controls()[row.index].engineName);
    QTest::mouseClick(tuner().stepButton(row.index, true), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] {
      return property(row.property).find(row.after) != std::string::npos;
    })) << property(row.property);
    QTest::mouseClick(tuner().stepButton(row.index, false), Qt::LeftButton);
    EXPECT_EQ(tuner().value(row.index), 0.0);
  }
  // Back at zero: the filter entries are gone, mirror and flip untouched.
  EXPECT_TRUE(processEventsUntil([&] { return property("vf").empty(); })) << property("vf");
  EXPECT_EQ(property("brightness"), "0");

  // Twice the noise reduction replaces its entry rather than adding one.
  tuner().setValue(3, 0.05);
  tuner().setValue(3, 0.08);
  EXPECT_TRUE(processEventsUntil([&] {
    const std::string vf = property("vf");
    return vf.find("luma_spatial=%4%8.00") != std::string::npos &&
           vf.find("luma_spatial=%4%5.00") == std::string::npos;
  })) << property("vf");
}

TEST_F(VideoTunerTest, TheResetPolicyAndTheNextFile) {
  const struct {
    int policy;
    bool neutralAfterStop;
  } rows[] = {{0, true}, {1, true}, {2, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.policy);
    prefs_->setValue("ASVTS", row.policy);
    openAndStart(testsupport::quadrantClip());
    tuner().setValue(0, 30);
    ASSERT_TRUE(processEventsUntil([&] { return property("brightness") == "30"; }));
    const int finalized = count(player::kPlayFinalizedNotification);
    player().stop();
    ASSERT_TRUE(waitFor(player::kPlayFinalizedNotification, finalized + 1));
    EXPECT_EQ(tuner().value(0) == 0, row.neutralAfterStop);
    // The next file starts with the panel's values.
    openAndStart(testsupport::quadrantClip());
    ASSERT_TRUE(processEventsUntil([&] {
      return property("brightness") == (row.neutralAfterStop ? "0" : "30");
    })) << property("brightness");
    player().stop();
    ASSERT_TRUE(waitFor(player::kPlayFinalizedNotification, finalized + 2));
    tuner_.reset();
    prefs_->removeObject("VTSettings");
  }
}

TEST_F(VideoTunerTest, StoredValuesSurviveARestartKeptInRange) {
  prefs_->setValue("ASVTS", 3);
  prefs_->setValue("VTSettings", QVariantMap{{"filters.colorFilter.inputBrightness", 500},
                                             {"filters.hueFilter.inputAngle", -20},
                                             {"filters.nrFilter.inputSharpness", "sharp"}});
  EXPECT_EQ(tuner().value(0), 100.0);
  EXPECT_EQ(tuner().value(6), -20.0);
  EXPECT_EQ(tuner().value(4), 0.0);
  openAndStart(testsupport::quadrantClip());
  ASSERT_TRUE(processEventsUntil([&] { return property("hue") == "-20"; })) << property("hue");
  EXPECT_EQ(property("brightness"), "100");

  // Any other policy drops them at launch.
  tuner_.reset();
  prefs_->setValue("ASVTS", 1);
  EXPECT_EQ(tuner().value(6), 0.0);
  EXPECT_FALSE(prefs_->hasUserValue("VTSettings"));
}

}  // namespace
