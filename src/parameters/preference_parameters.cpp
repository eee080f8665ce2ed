/*
 * Translates stored preferences into a ParameterManager's settings at opening time. It also
 * derives a clamped thread count and a cache size that, for local files, grows with the file's
 * size. The functions only read the preferences, and the only writes go to the given manager.
 */
#include "parameters/preference_parameters.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <algorithm>

#include "platform/file_names.h"
#include "platform/paths.h"

namespace parameters {

void fillParametersFromPreferences(ParameterManager& pm, const platform::Preferences& prefs,
                                   const OpeningContext& context) {
  pm.setSubScale(prefs.floatForKey("SubScale"));
  if (auto c = prefs.colorForKey("SubFontColor")) pm.setSubFontColor(*c);
  if (auto c = prefs.colorForKey("SubFontBorderColor")) pm.setSubFontBorderColor(*c);
  // The font name is the last path component without its extension.
  pm.setSubFont(QFileInfo(prefs.stringForKey("SubFontPath")).completeBaseName());
  pm.setForceIndex(prefs.boolForKey("ForceIndex"));
  pm.setSubNameRule(static_cast<std::int32_t>(prefs.integerForKey("SubFileNameRule")));
  // With AutoDetectSPDIF on, both pass-through flags follow whether the output is digital, and the
  // manual DTS and AC-3 preferences are ignored.
  if (prefs.boolForKey("AutoDetectSPDIF")) {
    pm.setDtsPass(context.outputIsDigital);
    pm.setAc3Pass(context.outputIsDigital);
  } else {
    pm.setDtsPass(prefs.boolForKey("DTSPassThrough"));
    pm.setAc3Pass(prefs.boolForKey("AC3PassThrough"));
  }
  pm.setMixToStereo(static_cast<std::uint32_t>(prefs.integerForKey("MixToSterMode")));
  pm.setDeinterlace(static_cast<std::uint32_t>(prefs.integerForKey("DeIntMethod")));
  pm.setSubAlign(static_cast<std::uint32_t>(prefs.integerForKey("SubAlign")));
  // An automatic next-episode open (autoPlayState 1) never pauses. Otherwise playback starts
  // paused only when PlayWhenOpened is off.
  pm.setPauseAtStart(context.autoPlayState == 1 ? false : !prefs.boolForKey("PlayWhenOpened"));
  pm.setNoDispSub(prefs.boolForKey("NoDispSub"));
}

std::uint32_t boundedThreadCount(const platform::Preferences& prefs) {
  const auto n = static_cast<std::uint32_t>(prefs.unsignedForKey("NumberOfThreads"));
  // For example, 0 becomes 1 and 16 becomes 8.
  return std::min(std::max(n, 1u), 8u);
}

std::uint32_t cacheSizeForMedia(const QUrl& media, const platform::Preferences& prefs) {
  const auto networkCache = static_cast<std::uint32_t>(prefs.integerForKey("CacheSize"));
  if (!media.isLocalFile()) return networkCache;
  const QString path = platform::localPathOf(media);
  if (platform::networkFileSystemOf(path)) return networkCache;

  // A failed stat or a non-regular file gives size 0, which leaves the cache at the minimum.
  struct stat st {};
  const std::uint64_t size =
      ::stat(platform::encodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
          ? static_cast<std::uint64_t>(st.st_size)
          : 0;
  const auto seconds = static_cast<std::uint64_t>(prefs.integerForKey("CacheSizeLocalTime"));
  const auto minimum = static_cast<std::uint64_t>(prefs.integerForKey("CacheSizeLocalMinLimit"));
  // With the defaults (20 seconds, minimum 5000), a 3,000,000,000-byte file gives 3e9 × 20 / 6e6 =
  // 10000. A 1,000,000,000-byte file gives 3333, which is raised to 5000.
  std::uint64_t cache = size * seconds / 6000000u;
  if (cache < minimum) cache = minimum;
  return static_cast<std::uint32_t>(cache);
}

}  // namespace parameters
