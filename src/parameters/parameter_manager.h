#pragma once
// The parameter set of one playback, and the engine option list made from it.
//
// The player controller writes the user's preferences into it before every
// playback; the engine session adds the subtitle files and code page it finds,
// then applies `mpvOptionArray()` entry by entry, in order, before the engine
// starts. Main thread only; no lock.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "parameters/mpv_option.h"
#include "platform/color.h"

namespace parameters {

// The number of logical processors of this machine.
int logicalProcessorCount();

// The engine's colour text of a packed 0xRRGGBBAA colour: "r/g/b" with each
// component in 0..1 and one decimal; the lowest byte is not used.
QString engineColorText(std::uint32_t rgba);

class ParameterManager {
 public:
  // `processorCount` decides "vd-lavc-threads" (at most 4).
  explicit ParameterManager(int processorCount = logicalProcessorCount());

  // Builds the option list afresh (see the .cpp for the order and rules),
  // keeps it as `mpvOptions()` and returns it. A non-zero cache is clamped to
  // 2000..10000 and written back, so a second call gives the same list.
  QList<MpvOption> mpvOptionArray();

  // Appends one option to the kept list.
  void addOption(const QString& name, const std::optional<QString>& params);

  // Forgets the per-file fields (`textSubs`, `audioFilePath`), so one file's
  // subtitles and external audio never reach the next file.
  void reset();

  void setSubFontColor(const platform::Color& color) { frontColor_ = color.hexValue(); }
  void setSubFontBorderColor(const platform::Color& color) { borderColor_ = color.hexValue(); }

  // Read-only fields.
  const QString& subPreferedLanguage() const { return subPreferedLanguage_; }
  std::uint32_t frontColor() const { return frontColor_; }
  std::uint32_t borderColor() const { return borderColor_; }
  bool frameDrop() const { return frameDrop_; }
  const std::optional<QList<MpvOption>>& mpvOptions() const { return mpvOptions_; }

  // Read-write fields.
  bool debug() const { return debug_; }
  void setDebug(bool v) { debug_ = v; }
  std::int32_t subNameRule() const { return subNameRule_; }
  void setSubNameRule(std::int32_t v) { subNameRule_ = v; }
  std::int64_t assSubMarginV() const { return assSubMarginV_; }
  void setAssSubMarginV(std::int64_t v) { assSubMarginV_ = v; }
  const std::optional<QStringList>& textSubs() const { return textSubs_; }
  void setTextSubs(std::optional<QStringList> v) { textSubs_ = std::move(v); }
  const std::optional<QString>& subFont() const { return subFont_; }
  void setSubFont(std::optional<QString> v) { subFont_ = std::move(v); }
  const std::optional<QString>& subCP() const { return subCP_; }
  void setSubCP(std::optional<QString> v) { subCP_ = std::move(v); }
  std::uint32_t subBorderWidth() const { return subBorderWidth_; }
  void setSubBorderWidth(std::uint32_t v) { subBorderWidth_ = v; }
  float startTime() const { return startTime_; }
  void setStartTime(float v) { startTime_ = v; }
  float volume() const { return volume_; }
  void setVolume(float v) { volume_ = v; }
  float subPos() const { return subPos_; }
  void setSubPos(float v) { subPos_ = v; }
  float subScale() const { return subScale_; }
  void setSubScale(float v) { subScale_ = v; }
  std::uint32_t threads() const { return threads_; }
  void setThreads(std::uint32_t v) { threads_ = v; }
  std::uint32_t cache() const { return cache_; }
  void setCache(std::uint32_t v) { cache_ = v; }
  std::uint32_t letterBoxMode() const { return letterBoxMode_; }
  void setLetterBoxMode(std::uint32_t v) { letterBoxMode_ = v; }
  float letterBoxHeight() const { return letterBoxHeight_; }
  void setLetterBoxHeight(float v) { letterBoxHeight_ = v; }
  std::uint32_t subAlign() const { return subAlign_; }
  void setSubAlign(std::uint32_t v) { subAlign_ = v; }
  bool guessSubCP() const { return guessSubCP_; }
  void setGuessSubCP(bool v) { guessSubCP_ = v; }
  bool forceIndex() const { return forceIndex_; }
  void setForceIndex(bool v) { forceIndex_ = v; }
  bool dtsPass() const { return dtsPass_; }
  void setDtsPass(bool v) { dtsPass_ = v; }
  bool ac3Pass() const { return ac3Pass_; }
  void setAc3Pass(bool v) { ac3Pass_ = v; }
  bool useEmbeddedFonts() const { return useEmbeddedFonts_; }
  void setUseEmbeddedFonts(bool v) { useEmbeddedFonts_ = v; }
  bool pauseAtStart() const { return pauseAtStart_; }
  void setPauseAtStart(bool v) { pauseAtStart_ = v; }
  bool overlapSub() const { return overlapSub_; }
  void setOverlapSub(bool v) { overlapSub_ = v; }
  std::uint32_t mixToStereo() const { return mixToStereo_; }
  void setMixToStereo(std::uint32_t v) { mixToStereo_ = v; }
  const std::optional<QString>& demuxer() const { return demuxer_; }
  void setDemuxer(std::optional<QString> v) { demuxer_ = std::move(v); }
  std::uint32_t deinterlace() const { return deinterlace_; }
  void setDeinterlace(std::uint32_t v) { deinterlace_ = v; }
  std::uint32_t imgEnhance() const { return imgEnhance_; }
  void setImgEnhance(std::uint32_t v) { imgEnhance_ = v; }
  const std::optional<QString>& extraOptions() const { return extraOptions_; }
  void setExtraOptions(std::optional<QString> v) { extraOptions_ = std::move(v); }
  const std::optional<QList<double>>& equalizer() const { return equalizer_; }
  void setEqualizer(std::optional<QList<double>> v) { equalizer_ = std::move(v); }
  bool noDispSub() const { return noDispSub_; }
  void setNoDispSub(bool v) { noDispSub_ = v; }
  std::int64_t playDisk() const { return playDisk_; }
  void setPlayDisk(std::int64_t v) { playDisk_ = v; }
  const std::optional<QString>& audioFilePath() const { return audioFilePath_; }
  void setAudioFilePath(std::optional<QString> v) { audioFilePath_ = std::move(v); }
  const std::optional<QStringList>& fontFallbackList() const { return fontFallbackList_; }
  void setFontFallbackList(std::optional<QStringList> v) { fontFallbackList_ = std::move(v); }
  bool hwAccel() const { return hwAccel_; }
  void setHwAccel(bool v) { hwAccel_ = v; }
  bool disableMjpegPngCodec() const { return disableMjpegPngCodec_; }
  void setDisableMjpegPngCodec(bool v) { disableMjpegPngCodec_ = v; }
  bool flip() const { return flip_; }
  void setFlip(bool v) { flip_ = v; }
  bool mirror() const { return mirror_; }
  void setMirror(bool v) { mirror_ = v; }

 private:
  int processorCount_;

  bool debug_ = false;
  std::int32_t subNameRule_ = 1;  // 0 exact, 1 fuzzy, 2 all
  QString subPreferedLanguage_ = QStringLiteral("en,eng,ch,chs,cht,ja,jpn");
  std::uint32_t frontColor_ = 0xFFFFFF00;  // 0xRRGGBBAA, AA = transparency
  std::uint32_t borderColor_ = 0x0000000F;
  std::int64_t assSubMarginV_ = 12;
  bool frameDrop_ = true;
  std::optional<QStringList> textSubs_;
  std::optional<QString> subFont_;
  std::optional<QString> subCP_;
  std::uint32_t subBorderWidth_ = 2;
  float startTime_ = -1.0f;  // seconds; 0 or below: from the start
  float volume_ = 100.0f;
  float subPos_ = 100.0f;
  float subScale_ = 1.5f;
  std::uint32_t threads_ = 1;
  std::uint32_t cache_ = 1000;  // kilobytes; 0 = no cache
  std::uint32_t letterBoxMode_ = 0;
  float letterBoxHeight_ = 0.1f;
  std::uint32_t subAlign_ = 0;
  bool guessSubCP_ = true;
  bool forceIndex_ = false;
  bool dtsPass_ = false;
  bool ac3Pass_ = false;
  bool useEmbeddedFonts_ = false;
  bool pauseAtStart_ = false;
  bool overlapSub_ = false;
  std::uint32_t mixToStereo_ = 1;
  std::optional<QString> demuxer_;
  std::uint32_t deinterlace_ = 0;
  std::uint32_t imgEnhance_ = 0;
  std::optional<QString> extraOptions_;
  std::optional<QList<double>> equalizer_;
  bool noDispSub_ = false;
  std::int64_t playDisk_ = 0;
  std::optional<QString> audioFilePath_;
  std::optional<QStringList> fontFallbackList_;
  bool hwAccel_ = true;
  bool disableMjpegPngCodec_ = false;
  std::optional<QList<MpvOption>> mpvOptions_;
  bool flip_ = false;
  bool mirror_ = false;
};

}  // namespace parameters
