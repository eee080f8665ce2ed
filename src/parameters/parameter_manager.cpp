/*
 * Formats numbers the way the engine reads them and builds the ordered option list from the
 * parameter fields. mpvOptionArray starts a fresh kept list on each call and appends to it through
 * addOption, so options added before the call are dropped, while ones added after it extend the
 * kept list.
 */
#include "parameters/parameter_manager.h"

#include <algorithm>
#include <thread>

#include "platform/format.h"

namespace parameters {
namespace {

// C printf formatting (Qt's own rounds ties differently: "%.1f" of 2.25).
template <class... Args>
QString printfText(const char* format, const Args&... args) {
  return QString::fromStdString(platform::format(format, args...));
}

constexpr std::uint32_t kMinCache = 2000;
constexpr std::uint32_t kMaxCache = 10000;

// "HH:MM:SS.hh"; the hundredths are truncated, in single precision as the
// start time itself is kept.
QString startTimeText(float startTime) {
  // 3725.5 s gives t = 3725: 1 hour, (3725 - 3600) / 60 = 2 minutes, 3725 - 62 * 60 = 5 seconds,
  // and 50 hundredths, so the text is "01:02:05.50".
  const int t = static_cast<int>(startTime);
  const int hours = t / 3600;
  const int minutes = (t - hours * 3600) / 60;
  const int seconds = t - (t / 60) * 60;
  const int hundredths = static_cast<int>((startTime - static_cast<float>(t)) * 100.0f);
  return printfText("%02d:%02d:%02d.%02d", hours, minutes, seconds, hundredths);
}

}  // namespace

QString engineColorText(std::uint32_t rgba) {
  // The components are taken from the top bytes: 0xFFFFFF00 gives "1.0/1.0/1.0" and 0x0000000F
  // gives "0.0/0.0/0.0".
  auto component = [rgba](int shift) { return ((rgba >> shift) & 0xFF) / 255.0; };
  return printfText("%.1f/%.1f/%.1f", component(24), component(16), component(8));
}

int logicalProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when the count is unknown; one processor is assumed then.
  return n > 0 ? static_cast<int>(n) : 1;
}

ParameterManager::ParameterManager(int processorCount) : processorCount_(processorCount) {}

void ParameterManager::addOption(const QString& name, const std::optional<QString>& params) {
  // The kept list is created on first use, so an option can be added before any mpvOptionArray
  // call.
  if (!mpvOptions_) mpvOptions_.emplace();
  mpvOptions_->append(MpvOption{name, params});
}

void ParameterManager::reset() {
  textSubs_.reset();
  audioFilePath_.reset();
}

QList<MpvOption> ParameterManager::mpvOptionArray() {
  mpvOptions_.emplace();
  mpvOptions_->reserve(80);
  auto add = [this](const char* name, std::optional<QString> value) {
    addOption(QLatin1String(name), value);
  };

  add("msg-level", debug_ ? "all=debug" : "all=no");
  add("framedrop", frameDrop_ ? "vo" : "no");
  add("index", forceIndex_ ? "recreate" : "default");
  if (cache_ == 0) {
    add("cache", "no");
  } else {
    // The default of 1000 is raised to 2000 here and stays 2000 in the field.
    cache_ = std::clamp(cache_, kMinCache, kMaxCache);
    add("cache", QString::number(cache_));
    add("cache-backbuffer", QString::number(5000));
  }
  add("osd-level", "0");
  // A rule outside 0..2 adds no "sub-auto" option here.
  switch (subNameRule_) {
    case 0:
      add("sub-auto", "exact");
      break;
    case 1:
      add("sub-auto", "fuzzy");
      break;
    case 2:
      add("sub-auto", "all");
      break;
    default:
      break;
  }
  add("vo", "opengl-cb");
  add("slang", subPreferedLanguage_);
  // Whole seconds are counted in an int: a start beyond that is no position.
  if (startTime_ > 0 && startTime_ < 2147483520.0f) add("start", startTimeText(startTime_));
  add("sub-pos", QString::number(static_cast<int>(subPos_)));
  add("sub-scale", printfText("%.1f", static_cast<double>(subScale_)));
  add("sub-color", engineColorText(frontColor_));
  add("sub-border-color", engineColorText(borderColor_));
  if (subFont_ && !subFont_->isEmpty()) add("sub-font", *subFont_);
  if (subCP_ && !subCP_->isEmpty()) add("sub-codepage", *subCP_);
  // 8 processors give 4 decoder threads, and 2 give 2.
  add("vd-lavc-threads", QString::number(std::min(processorCount_, 4)));
  // After the "sub-auto" above: the engine applies options in order, so this
  // later "no" wins and the program finds and converts subtitles itself.
  if (guessSubCP_) add("sub-auto", "no");
  if (textSubs_) {
    for (const QString& path : *textSubs_) add("sub-file", path);
  }
  // Volume and the stereo down-mix are set only without pass-through; with both DTS and AC3 passed
  // through, the value is "dts,ac3".
  if (!dtsPass_ && !ac3Pass_) {
    add("volume", printfText("%.1f", static_cast<double>(volume_)));
    if (mixToStereo_ == 1) add("audio-channels", "stereo");
  } else {
    QString spdif;
    if (dtsPass_) spdif = QStringLiteral("dts");
    if (ac3Pass_) spdif += spdif.isEmpty() ? QStringLiteral("ac3") : QStringLiteral(",ac3");
    add("audio-spdif", spdif);
  }
  // "pause" goes with no value, which toText writes as the bare name.
  if (pauseAtStart_) add("pause", std::nullopt);
  if (noDispSub_) add("sid", "no");
  if (audioFilePath_) add("audio-file", *audioFilePath_);
  // Returned by value; mpvOptions() still gives the kept list.
  return *mpvOptions_;
}

}  // namespace parameters
