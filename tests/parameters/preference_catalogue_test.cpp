/*
 * Checks the default catalogue that registerAllDefaults writes into a preference store. Each test
 * gets a store backed by a file in its own temporary folder, registers every group in SetUp, and
 * reads values back through the typed getters. The tests cover every registered default, a user
 * value that hides a default until it is removed, that no key is registered by two groups, and
 * that registering a group again keeps the value.
 */
#include "parameters/preference_catalogue.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <thread>
#include <vector>

namespace {

using platform::Color;
using platform::Preferences;

class PreferenceCatalogueTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  // Declared after dir_, because members are built in declaration order and the store needs the
  // folder's path.
  Preferences prefs_{dir_.path() + "/Solvimedia.conf"};
  void SetUp() override { parameters::registerAllDefaults(prefs_); }
};

// Every key with its default, read through the getter of its type.
TEST_F(PreferenceCatalogueTest, AFreshStoreReadsEveryDefault) {
  // The thread default is the machine's processor count, so the expected value is read at run
  // time.
  const auto processors = static_cast<qint64>(std::thread::hardware_concurrency());
  const std::vector<std::pair<const char*, bool>> bools = {
      {"AutoPlayNext", true},
      {"ForceIndex", false},
      {"DTSPassThrough", false},
      {"AC3PassThrough", false},
      {"UseEmbeddedFonts", true},
      {"PreferIPV6", true},
      {"PlayWhenOpened", true},
      {"OverlapSub", true},
      {"RtspOverHttp", true},
      {"AutoResume", true},
      {"NoDispSub", false},
      {"AutoDetectSPDIF", false},
      {"EnableOpenRecentMenu", true},
      {"EnableHWAccel2", true},
      {"FFmpegRealCodecThreadFix", true},
      {"UseCompatibleRenderer", false},
      {"StartByFullScreen", false},
      {"FullScreenKeepOther", true},
      {"QuitOnClose", false},
      {"PinPMode", false},
      {"AlwaysHideDockInFullScrn", false},
      {"DisableHScrollSeek", true},
      {"DisableVScrollVol", false},
      {"CloseWndOnEsc", false},
      {"DontResizeWhenContinuousPlay", true},
      {"OldFullScreenMethod2", false},
      {"AlwaysUseSecondaryScreen", false},
      {"ClickTogPlayPause", false},
      {"AnimateFullScreenDeprecated", true},
      {"ControlUIDetectMouseExit", true},
      {"TimeHintPrsOnAbs", false},
      {"TimeTextAltTotal", false},
      {"ShowOSD", true},
      {"CloseOnStopped", true},
      {"HideTitlebar", false},
      {"LBAutoHeightInFullScrn", false},
      {"PlayWhenEnterFullScrn", false},
      {"ResizeControlBar", true},
      {"PauseShowTime", false},
      {"ResumedShowTime", true},
      {"ShowRealRemainingTime", false},
      {"SupportAppleRemote", false},
      {"ARUseSysVol", false},
      {"ARMenuKeyTogTimeDisp", false},
      {"FFMpegHandleStream", true},
      {"ShowSeekPreview", true},
      {"TextSubCharsetManual", true},
      {"ShowThumbCursor", true},
      {"LogMode", true},
      {"EnableMediaKeyTap", true},
      {"DisableLastStopBookmark", false},
      {"AppleMomentumScrollSupported", false},  // the text "NO" read as a bool
  };
  for (const auto& [key, value] : bools) {
    SCOPED_TRACE(key);
    // isValid() shows the key was registered rather than merely read as false.
    EXPECT_TRUE(prefs_.object(key).isValid());
    EXPECT_EQ(prefs_.boolForKey(key), value);
  }

  const std::vector<std::pair<const char*, qint64>> integers = {
      {"SubFileNameRule", 1},
      {"NumberOfThreads", processors},
      {"CacheSize", 10000},
      {"CacheSizeLocalMinLimit", 5000},
      {"CacheSizeLocalTime", 20},
      {"LetterBoxMode", 0},
      {"LetterBoxModeAlt", 3},
      {"MixToSterMode", 1},
      {"ImgEnhMethod", 0},
      {"DeIntMethod", 0},
      {"SubAlign", 0},
      {"SubBorderWidth", 2},
      {"AssSubMarginV", 12},
      {"OnTopMode", 0},
      {"ThumbnailSize2", 1},
      {"SelectedPrefView", 0},
      {"ASVTS", 1},
      {"TextSubCharsetFallback", 4294967295LL},
      {"ASEQS", 1},
      {"ThumbnailSize", 2},
      {"SnapshotFormat", 2},
  };
  // 4294967295 must come back as that positive value through the 64-bit integer getter.
  for (const auto& [key, value] : integers) {
    SCOPED_TRACE(key);
    EXPECT_EQ(prefs_.integerForKey(key), value);
  }

  const std::vector<std::pair<const char*, double>> reals = {
      {"SubScale", 1.0},
      {"SubScaleStepValue", 0.1},
      {"LetterBoxHeight", 0.1},
      {"TFPThreshRatio", 1.5},
      {"FFPThreshRatio", 1.8},
      {"InitialFrameSizeRatio", 1.0},
      {"TFSThreshRatio", 0.15},
      {"volume", 50.0},
      {"CtrlUIAutoHideTime", 3.0},
      {"VolumeStep", 10.0},
      {"CtrlUIBackGroundAlpha", 0.85},
      {"ResizeStep", 0.1},
      {"FrameScaleStep", 0.001},
      {"ControlUICenterYRatio", -1.0},
      {"SpeedStepIncre", 0.1},
      {"SeekStepTimeL", -10.0},
      {"SeekStepTimeR", 10.0},
      {"SeekStepTimeU", 60.0},
      {"SeekStepTimeB", -60.0},
      {"SubDelayStepTime", 0.1},
      {"AudioDelayStepTime", 0.1},
      {"ARKeyRepeatTimeInterval", 0.3},
      {"ARKeyRepeatTimeIntervalLong", 1.0},
      {"KBSeekStepPeriod", 0.5},
      {"OSDFontSizeMax", 48.0},
      {"OSDFontSizeMin", 24.0},
      {"OSDAutoHideTime", 5.0},
      {"VideoTunerStepValue", 0.01},
      {"TextSubCharsetConfidenceThresh", 0.8},
  };
  for (const auto& [key, value] : reals) {
    SCOPED_TRACE(key);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, since values such as 0.1 and 0.85 are
    // not exact in binary.
    EXPECT_DOUBLE_EQ(prefs_.doubleForKey(key), value);
  }

  // AppleMomentumScrollSupported is stored as the text "NO"; here it is read as text, and above as
  // false.
  const std::vector<std::pair<const char*, const char*>> texts = {
      {"SubFontPath", "Arial"},
      {"ExtraOptions", ""},
      {"SnapshotSavePath", "~/Pictures/Solvimedia"},
      {"AppleMomentumScrollSupported", "NO"},
  };
  for (const auto& [key, value] : texts) {
    SCOPED_TRACE(key);
    EXPECT_EQ(prefs_.stringForKey(key), value);
  }
  // ExtraOptions is registered as an empty string rather than as a null value.
  EXPECT_FALSE(prefs_.object("ExtraOptions").toString().isNull());

  EXPECT_EQ(prefs_.stringListForKey("FontFallbackList"), parameters::defaultFontFallbackList());

  EXPECT_EQ(prefs_.colorForKey("SubFontColor"), Color::white(1.0, 1.0));
  EXPECT_EQ(prefs_.colorForKey("SubFontBorderColor"), Color::white(0.0, 0.85));
  EXPECT_EQ(prefs_.colorForKey("OSDFrontColor"), Color::white(1.0, 1.0));
  // The border default, white level 0 with alpha 0.85, packs to 0x26 in the low byte, the same
  // packing ParameterManager stores.
  EXPECT_EQ(prefs_.colorForKey("SubFontBorderColor")->hexValue(), 0x00000026u);

  // Keys that no group registers read as zero.
  for (const char* key : {"EQSettings", "VTSettings", "AppleMiniaturizeOnDoubleClick"}) {
    SCOPED_TRACE(key);
    // Unregistered keys have no stored object at all.
    EXPECT_FALSE(prefs_.object(key).isValid());
  }
}

TEST_F(PreferenceCatalogueTest, UserValueOverridesAndRemovalRestoresTheDefault) {
  // User values sit above the registered defaults. Removing them brings the default back instead
  // of leaving the key empty.
  prefs_.setValue("CacheSize", 20000);
  prefs_.setColor("SubFontColor", Color{1, 1, 0, 1});
  EXPECT_EQ(prefs_.integerForKey("CacheSize"), 20000);
  EXPECT_EQ(prefs_.colorForKey("SubFontColor")->hexValue(), 0xFFFF0000u);
  prefs_.removeObject("CacheSize");
  prefs_.removeObject("SubFontColor");
  EXPECT_EQ(prefs_.integerForKey("CacheSize"), 10000);
  // 0xFFFFFF00 is the packed form of the registered opaque white.
  EXPECT_EQ(prefs_.colorForKey("SubFontColor")->hexValue(), 0xFFFFFF00u);
}

TEST_F(PreferenceCatalogueTest, GroupsDoNotOverlapAndRegisteringAgainChangesNothing) {
  const std::vector<std::function<QVariantMap()>> groups = {
      parameters::playerControllerDefaults,  parameters::rootLayerViewDefaults,
      parameters::controlUIViewDefaults,     parameters::shortCutManagerDefaults,
      parameters::openURLControllerDefaults, parameters::hintViewControllerDefaults,
      parameters::preferencesWindowDefaults, parameters::osdTextDefaults,
      parameters::videoTunerDefaults,        parameters::charsetQueryDefaults,
      parameters::equalizerDefaults,         parameters::previewControllerDefaults,
      parameters::appControllerDefaults,
  };
  // Collects the keys of every group; a key already seen belongs to two groups.
  QSet<QString> seen;
  for (const auto& group : groups) {
    for (const QString& key : group().keys()) {
      EXPECT_FALSE(seen.contains(key)) << key.toStdString() << " registered by two owners";
      seen.insert(key);
    }
  }
  // Registering the same group again leaves CacheSize at its default of 10000.
  parameters::registerPlayerControllerDefaults(prefs_);
  EXPECT_EQ(prefs_.integerForKey("CacheSize"), 10000);
}

}  // namespace
