// The equalizer panel on the real engine: its sliders and presets read back
// from the engine's audio filter chain, a dragged band's pace of sending, the reset policies at a
// stop and at the end of the playback, and the stored bands across a restart.

#include "adjust/equalizer_controller.h"

#include <gtest/gtest.h>
#include <mpv/client.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>

#include "adjust/equalizer_presets.h"
#include "player/player_session.h"

namespace {

using playertest::PlayerSession;
using testsupport::processEventsUntil;

class EqualizerTest : public PlayerSession {
 protected:
  void TearDown() override {
    equalizer_.reset();
    PlayerSession::TearDown();
  }
  adjust::EqualizerController& equalizer() {
    if (!equalizer_) {
      equalizer_ = std::make_unique<adjust::EqualizerController>(player(), *prefs_);
      equalizer_->awakeFromNib();
    }
    return *equalizer_;
  }
  // The engine's audio filter chain, read on its queue after what was sent.
  std::string audioFilters() {
    auto value = std::make_shared<std::string>();
    player().core().getCommandQueue().sync([&, value] {
      if (mpv_handle* mpv = player().core().handle()) {
        if (char* text = mpv_get_property_string(mpv, "af")) {
          *value = text;
          mpv_free(text);
        }
      }
    });
    return *value;
  }
  // The gain the engine's chain has for the band at `frequency`.
  int engineGain(const std::string& frequency) {
    const std::string chain = audioFilters();
    const std::string key = "equalizer=f=" + frequency + ":t=o:w=1:g=";
    const size_t at = chain.find(key);
    if (at == std::string::npos) return INT32_MIN;
    return std::stoi(chain.substr(at + key.size()));
  }
  std::unique_ptr<adjust::EqualizerController> equalizer_;
};

TEST_F(EqualizerTest, SlidersAndPresetsReachTheEngineAndAreStored) {
  openAndStart(testsupport::whiteNoise());
  equalizer().showUI();
  ASSERT_TRUE(equalizer().isPanelVisible());
  // The slider moved as a user would, with the keyboard's page step.
  QSlider* band1k = equalizer().bars()[5];
  band1k->setValue(9);
  ASSERT_TRUE(processEventsUntil([&] { return engineGain("1000") == 9; })) << audioFilters();
  EXPECT_EQ(prefs_->numberListForKey("EQSettings").value(5), 9.0);

  const QList<adjust::EqualizerPreset>& presets = adjust::equalizerPresets();
  for (int index = 0; index < presets.size(); ++index) {
    SCOPED_TRACE(presets[index].name);
    equalizer().presetBox()->activated(index);
    for (int band = 0; band < 10; ++band) {
      EXPECT_EQ(equalizer().bars()[band]->value(), presets[index].gains[band]);
    }
    EXPECT_EQ(engineGain("16000"), presets[index].gains[9]) << audioFilters();
    EXPECT_EQ(engineGain("31.25"), presets[index].gains[0]) << audioFilters();
  }

  equalizer().showUI();
  EXPECT_FALSE(equalizer().isPanelVisible());
}

TEST_F(EqualizerTest, ADraggedBandRebuildsTheEngineFilterAtMostTenTimesASecond) {
  openAndStart(testsupport::whiteNoise());
  equalizer().showUI();
  QSlider* band = equalizer().bars()[5];
  auto settings = [&] { return static_cast<int>(logText().count("set audio filter: ")); };
  const int before = settings();
  // Dragged up and down its whole range, a position every 4 ms.
  QElapsedTimer dragging;
  dragging.start();
  band->setSliderDown(true);
  int moves = 0;
  for (int round = 0; round < 2; ++round) {
    for (int v = -adjust::EqualizerController::kMaxGain; v <= adjust::EqualizerController::kMaxGain;
         ++v, ++moves) {
      band->setSliderPosition(round == 0 ? v : -v);
      processEventsUntil([] { return false; }, std::chrono::milliseconds(4));
    }
  }
  band->setSliderPosition(5);
  const qint64 elapsed = dragging.elapsed();
  // The first position went at once, then one every interval at most.
  const int whileDragging = settings() - before;
  EXPECT_GE(whileDragging, 1);
  EXPECT_LE(whileDragging, 2 + elapsed / adjust::EqualizerController::kDragSendInterval)
      << moves << " moves in " << elapsed << " ms";
  // Let go, its last position is in the engine and stored at once.
  band->setSliderDown(false);
  EXPECT_EQ(engineGain("1000"), 5) << audioFilters();
  EXPECT_EQ(prefs_->numberListForKey("EQSettings").value(5), 5.0);
}

TEST_F(EqualizerTest, TheResetPolicyDecidesWhenTheBandsGoFlat) {
  const struct {
    int policy;
    bool flatAfterStop;
  } rows[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.policy);
    prefs_->setValue("ASEQS", row.policy);
    openAndStart(testsupport::whiteNoise());
    equalizer().applyPreset(1);  // bass boost
    ASSERT_TRUE(processEventsUntil([&] { return engineGain("31.25") == 7; }));
    const int finalized = count(player::kPlayFinalizedNotification);
    player().stop();
    ASSERT_TRUE(waitFor(player::kPlayFinalizedNotification, finalized + 1));
    EXPECT_EQ(equalizer().bars()[0]->value() == 0, row.flatAfterStop);
    // The next file starts with what the panel shows.
    openAndStart(testsupport::whiteNoise());
    ASSERT_TRUE(processEventsUntil([&] { return engineGain("31.25") != INT32_MIN; }));
    EXPECT_EQ(engineGain("31.25"), row.flatAfterStop ? 0 : 7) << audioFilters();
    player().stop();
    ASSERT_TRUE(waitFor(player::kPlayFinalizedNotification, finalized + 2));
    equalizer_.reset();
  }
}

TEST_F(EqualizerTest, StoredBandsSurviveARestartOnlyWhenAskedAndAreKeptInRange) {
  // "ASEQS" 3: a stored curve is there at launch and plays from the first file.
  prefs_->setValue("ASEQS", 3);
  prefs_->setValue("EQSettings", QVariantList{99, -40, 3.6, 2, 1});
  equalizer();
  EXPECT_EQ(equalizer().bars()[0]->value(), 12);
  EXPECT_EQ(equalizer().bars()[1]->value(), -12);
  EXPECT_EQ(equalizer().bars()[2]->value(), 4);
  EXPECT_EQ(equalizer().bars()[4]->value(), 1);
  for (int band = 5; band < 10; ++band) EXPECT_EQ(equalizer().bars()[band]->value(), 0);

  prefs_->setValue("EQSettings", QVariantList{5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  equalizer_.reset();
  equalizer();
  openAndStart(testsupport::whiteNoise());
  ASSERT_TRUE(processEventsUntil([&] { return engineGain("4000") == 5; })) << audioFilters();
  player().stop();
  ASSERT_TRUE(waitFor(player::kPlayFinalizedNotification));
  equalizer_.reset();

  // Any other policy: the stored curve is dropped at launch.
  prefs_->setValue("ASEQS", 1);
  equalizer();
  EXPECT_TRUE(prefs_->numberListForKey("EQSettings").isEmpty());
  EXPECT_EQ(equalizer().bars()[0]->value(), 0);

  // A setting of the wrong type is no curve at all.
  equalizer_.reset();
  prefs_->setValue("ASEQS", 3);
  prefs_->setValue("EQSettings", QStringLiteral("loud"));
  EXPECT_EQ(equalizer().bars()[0]->value(), 0);
}

TEST_F(EqualizerTest, ThePanelsMenuItemIsOnlyEnabledWhileSomethingPlays) {
  EXPECT_FALSE(equalizer().validateShowUI());
  openAndStart(testsupport::whiteNoise());
  EXPECT_TRUE(equalizer().validateShowUI());
}

}  // namespace
