/*
 * Builds one QVariantMap of default preference values per owning group, and each map is assembled
 * afresh on every call. Each register function hands its group's map to
 * platform::Preferences::registerDefaults, and registerAllDefaults runs all thirteen of them
 * through a list of function pointers. allDefaults merges the same thirteen maps into one. Values
 * go through small typed wrappers, so integers are stored as qint64, reals as double and colours
 * as platform::Color variants.
 */
#include "parameters/preference_catalogue.h"

#include <QStringList>

#include "parameters/parameter_manager.h"
#include "platform/color.h"

namespace parameters {
namespace {

// Typed wrappers: integer(1) stores a qint64 where a bare 1 would store an int, and real keeps
// whole-looking values such as 50.0 plainly double beside the integer entries.
QVariant color(const platform::Color& c) { return QVariant::fromValue(c); }
QVariant integer(qint64 v) { return QVariant::fromValue(v); }
QVariant real(double v) { return QVariant::fromValue(v); }

}  // namespace

// These are absolute font file paths for the FontFallbackList default. They are returned in this
// order, and nothing here checks that the files exist.
QStringList defaultFontFallbackList() {
  return {
      QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
      QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"),
      QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"),
  };
}

// NumberOfThreads takes logicalProcessorCount() when the map is built, so its default varies by
// machine; boundedThreadCount later keeps the stored value within 1..8. SubFontPath holds a bare
// name because fillParametersFromPreferences takes its completeBaseName: "Arial" stays "Arial",
// while "/fonts/Foo.ttf" would become "Foo".
QVariantMap playerControllerDefaults() {
  return {
      {"AutoPlayNext", true},
      {"SubFontPath", "Arial"},
      {"SubScale", real(1.0)},
      {"SubScaleStepValue", real(0.1)},
      {"SubFontColor", color(platform::Color::white(1.0, 1.0))},
      {"SubFontBorderColor", color(platform::Color::white(0.0, 0.85))},
      {"ForceIndex", false},
      {"SubFileNameRule", integer(1)},
      {"DTSPassThrough", false},
      {"AC3PassThrough", false},
      {"NumberOfThreads", integer(logicalProcessorCount())},
      {"UseEmbeddedFonts", true},
      {"CacheSize", integer(10000)},
      {"CacheSizeLocalMinLimit", integer(5000)},
      {"CacheSizeLocalTime", integer(20)},
      {"PreferIPV6", true},
      {"LetterBoxMode", integer(0)},
      {"LetterBoxModeAlt", integer(3)},
      {"LetterBoxHeight", real(0.1)},
      {"PlayWhenOpened", true},
      {"OverlapSub", true},
      {"RtspOverHttp", true},
      {"MixToSterMode", integer(1)},
      {"AutoResume", true},
      {"ImgEnhMethod", integer(0)},
      {"DeIntMethod", integer(0)},
      {"ExtraOptions", ""},
      {"SubAlign", integer(0)},
      {"SubBorderWidth", integer(2)},
      {"AssSubMarginV", integer(12)},
      {"NoDispSub", false},
      {"AutoDetectSPDIF", false},
      {"EnableOpenRecentMenu", true},
      {"FontFallbackList", defaultFontFallbackList()},
      {"EnableHWAccel2", true},
      {"FFmpegRealCodecThreadFix", true},
      {"UseCompatibleRenderer", false},
      // 0: software where OpenGL runs on the CPU; 1: always; 2: never.
      {"SoftwareVideoOutput", integer(0)},
  };
}

// Only the four ratio keys are reals. OnTopMode is an integer and every other entry is a flag.
QVariantMap rootLayerViewDefaults() {
  return {
      {"OnTopMode", integer(0)},
      {"StartByFullScreen", false},
      {"FullScreenKeepOther", true},
      {"QuitOnClose", false},
      {"PinPMode", false},
      {"AlwaysHideDockInFullScrn", false},
      {"DisableHScrollSeek", true},
      {"DisableVScrollVol", false},
      {"TFPThreshRatio", real(1.5)},
      {"FFPThreshRatio", real(1.8)},
      {"CloseWndOnEsc", false},
      {"DontResizeWhenContinuousPlay", true},
      {"InitialFrameSizeRatio", real(1.0)},
      {"OldFullScreenMethod2", false},
      {"AlwaysUseSecondaryScreen", false},
      {"ClickTogPlayPause", false},
      {"AnimateFullScreenDeprecated", true},
      {"ControlUIDetectMouseExit", true},
      {"TFSThreshRatio", real(0.15)},
  };
}

QVariantMap controlUIViewDefaults() {
  return {
      {"volume", real(50.0)},
      {"CtrlUIAutoHideTime", real(3.0)},
      {"TimeHintPrsOnAbs", false},
      {"TimeTextAltTotal", false},
      {"VolumeStep", real(10.0)},
      {"CtrlUIBackGroundAlpha", real(0.85)},
      {"ShowOSD", true},
      {"ResizeStep", real(0.1)},
      {"CloseOnStopped", true},
      {"HideTitlebar", false},
      {"FrameScaleStep", real(0.001)},
      {"LBAutoHeightInFullScrn", false},
      {"PlayWhenEnterFullScrn", false},
      {"ResizeControlBar", true},
      {"PauseShowTime", false},
      {"ResumedShowTime", true},
      {"ControlUICenterYRatio", real(-1.0)},
      {"ShowRealRemainingTime", false},
      // Off: the controller hides while paused too, like while playing.
      {"CtrlUIStayWhilePaused", false},
  };
}

// Seek steps carry their direction in their sign: L is -10 and B is -60, against R at 10 and U at
// 60.
QVariantMap shortCutManagerDefaults() {
  return {
      {"SpeedStepIncre", real(0.1)},
      {"SeekStepTimeL", real(-10.0)},
      {"SeekStepTimeR", real(10.0)},
      {"SeekStepTimeU", real(60.0)},
      {"SeekStepTimeB", real(-60.0)},
      {"SubDelayStepTime", real(0.1)},
      {"AudioDelayStepTime", real(0.1)},
      {"ARKeyRepeatTimeInterval", real(0.3)},
      {"ARKeyRepeatTimeIntervalLong", real(1.0)},
      {"SupportAppleRemote", false},
      {"ARUseSysVol", false},
      {"ARMenuKeyTogTimeDisp", false},
      {"KBSeekStepPeriod", real(0.5)},
  };
}

QVariantMap openURLControllerDefaults() {
  return {{"FFMpegHandleStream", true},
          // Pages of these hosts are always looked up with yt-dlp.
          {"URLLookupHosts", QStringList{"www.youtube.com", "youtu.be"}},
          // Seconds a yt-dlp lookup may take before it is ended.
          {"URLLookupTimeLimit", integer(60)}};
}

// ThumbnailSize2 is a different key from previewControllerDefaults' ThumbnailSize, so the two
// groups do not overwrite each other in allDefaults.
QVariantMap hintViewControllerDefaults() {
  return {{"ThumbnailSize2", integer(1)}, {"ShowSeekPreview", true}};
}

QVariantMap preferencesWindowDefaults() { return {{"SelectedPrefView", integer(0)}}; }

QVariantMap osdTextDefaults() {
  return {
      {"OSDFontSizeMax", real(48.0)},
      {"OSDFontSizeMin", real(24.0)},
      {"OSDFrontColor", color(platform::Color::white(1.0, 1.0))},
      {"OSDAutoHideTime", real(5.0)},
  };
}

QVariantMap videoTunerDefaults() {
  return {{"VideoTunerStepValue", real(0.01)}, {"ASVTS", integer(1)}};
}

// The fallback needs the qint64 wrapper because 4294967295 does not fit in a 32-bit int.
QVariantMap charsetQueryDefaults() {
  return {
      {"TextSubCharsetConfidenceThresh", real(0.8)},
      {"TextSubCharsetManual", true},
      // The invalid encoding id: no fallback, the detected charset is kept.
      {"TextSubCharsetFallback", integer(4294967295LL)},
  };
}

QVariantMap equalizerDefaults() { return {{"ASEQS", integer(1)}}; }

QVariantMap previewControllerDefaults() {
  return {{"ThumbnailSize", integer(2)}, {"ShowThumbCursor", true}};
}

// SnapshotSavePath keeps its leading tilde, since nothing here expands it to the home directory.
QVariantMap appControllerDefaults() {
  return {
      {"LogMode", true},
      {"SnapshotSavePath", "~/Pictures/Solvimedia"},
      // A text, not a bool, as the desktop's own scrolling setting is.
      {"AppleMomentumScrollSupported", "NO"},
      {"EnableMediaKeyTap", true},
      {"DisableLastStopBookmark", false},
      {"SnapshotFormat", integer(2)},
  };
}

// Each register function builds its group's map anew and passes it straight to the store; none of
// them keeps state between calls.
void registerPlayerControllerDefaults(platform::Preferences& p) {
  p.registerDefaults(playerControllerDefaults());
}
void registerRootLayerViewDefaults(platform::Preferences& p) {
  p.registerDefaults(rootLayerViewDefaults());
}
void registerControlUIViewDefaults(platform::Preferences& p) {
  p.registerDefaults(controlUIViewDefaults());
}
void registerShortCutManagerDefaults(platform::Preferences& p) {
  p.registerDefaults(shortCutManagerDefaults());
}
void registerOpenURLControllerDefaults(platform::Preferences& p) {
  p.registerDefaults(openURLControllerDefaults());
}
void registerHintViewControllerDefaults(platform::Preferences& p) {
  p.registerDefaults(hintViewControllerDefaults());
}
void registerPreferencesWindowDefaults(platform::Preferences& p) {
  p.registerDefaults(preferencesWindowDefaults());
}
void registerOsdTextDefaults(platform::Preferences& p) { p.registerDefaults(osdTextDefaults()); }
void registerVideoTunerDefaults(platform::Preferences& p) {
  p.registerDefaults(videoTunerDefaults());
}
void registerCharsetQueryDefaults(platform::Preferences& p) {
  p.registerDefaults(charsetQueryDefaults());
}
void registerEqualizerDefaults(platform::Preferences& p) {
  p.registerDefaults(equalizerDefaults());
}
void registerPreviewControllerDefaults(platform::Preferences& p) {
  p.registerDefaults(previewControllerDefaults());
}
void registerAppControllerDefaults(platform::Preferences& p) {
  p.registerDefaults(appControllerDefaults());
}

// All thirteen register functions share one signature, so the braced list deduces a
// std::initializer_list of function pointers, and the loop calls them in the listed order.
void registerAllDefaults(platform::Preferences& p) {
  for (auto registerGroup :
       {registerPlayerControllerDefaults, registerRootLayerViewDefaults,
        registerControlUIViewDefaults, registerShortCutManagerDefaults,
        registerOpenURLControllerDefaults, registerHintViewControllerDefaults,
        registerPreferencesWindowDefaults, registerOsdTextDefaults, registerVideoTunerDefaults,
        registerCharsetQueryDefaults, registerEqualizerDefaults, registerPreviewControllerDefaults,
        registerAppControllerDefaults}) {
    registerGroup(p);
  }
}

QVariantMap allDefaults() {
  QVariantMap all;
  // This walks the same thirteen groups as registerAllDefaults, as getter pointers. QMap::insert
  // of a whole map replaces the values of keys already present, so on a duplicate key the later
  // group wins.
  for (auto group :
       {playerControllerDefaults, rootLayerViewDefaults, controlUIViewDefaults,
        shortCutManagerDefaults, openURLControllerDefaults, hintViewControllerDefaults,
        preferencesWindowDefaults, osdTextDefaults, videoTunerDefaults, charsetQueryDefaults,
        equalizerDefaults, previewControllerDefaults, appControllerDefaults}) {
    all.insert(group());
  }
  return all;
}

}  // namespace parameters
