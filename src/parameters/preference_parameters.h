#pragma once
// Filling a playback's parameter set from the user's preferences: the part of
// opening a file that needs no window and no engine.

#include <QUrl>
#include <cstdint>

#include "parameters/parameter_manager.h"
#include "platform/preferences.h"

namespace parameters {

// What the player knows at opening time that the preferences do not say.
struct OpeningContext {
  bool outputIsDigital = false;  // the default audio output takes AC-3/DTS streams
  int autoPlayState = 0;         // 1 while the next episode is being opened automatically
};

// Writes the preference-driven fields: subtitle scale, colours and font, seek
// index, subtitle name rule, pass-through, down-mix, deinterlacing, subtitle
// alignment, pause at start and hidden subtitles. A colour preference that
// cannot be read leaves the parameter's colour as it was.
void fillParametersFromPreferences(ParameterManager& pm, const platform::Preferences& prefs,
                                   const OpeningContext& context);

// "NumberOfThreads" kept within 1..8.
std::uint32_t boundedThreadCount(const platform::Preferences& prefs);

// The cache in kilobytes for `media`: "CacheSize" for network media and files
// on network file systems; for a local file, about "CacheSizeLocalTime"
// seconds of it (its size read as 100 minutes), at least
// "CacheSizeLocalMinLimit".
std::uint32_t cacheSizeForMedia(const QUrl& media, const platform::Preferences& prefs);

}  // namespace parameters
