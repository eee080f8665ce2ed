#pragma once
// The subtitle steps of the engine session, kept here so
// that the session only calls them and passes their results on:
//
// - opening a file: `prepareSubtitlesForPlayback`;
// - `loadSubFile`: `convertSubtitleForLoading`;
// - `mergeSubtitleToCurrentSub`: `subtitleToLoadForMerge`.
//
// Threads: as SubConverter, synchronously on the caller's thread (the player's
// main thread).

#include <QString>
#include <QStringList>
#include <optional>

#include "subtitles/sub_converter.h"

namespace subtitles {

struct PlaybackSubtitles {
  bool searched = false;  // the search ran (guessSubCP on, not a web or FTP mount)
  QString subCP;          // the parameter subCP after the step: "UTF-8" when searched
  QStringList textSubs;   // the parameter textSubs; empty: leave it as it was
};

// Opening a file, after `clearWorkDirectory`. `search` is the parameter
// guessSubCP and-ed with "the movie's file system can be queried and its type
// name does not begin with web or ftp". `currentSubCP` is the parameter subCP
// before the step, returned unchanged when nothing is searched.
PlaybackSubtitles prepareSubtitlesForPlayback(SubConverter& converter, const QString& moviePath,
                                              int subNameRule, bool search,
                                              const QString& currentSubCP);

// Loading a subtitle file while playing: the path to send with "sub-add", or nothing
// (no charset, no copy). By the extension, compared exactly: "idx" and "sub"
// go as VobSub (the index, when its .sub exists), anything else is detected
// and converted.
std::optional<QString> convertSubtitleForLoading(SubConverter& converter, const QString& path);

// Merging into the current subtitle: `currentTrackLabel` is the label of the current
// subtitle track when the media has one and the current id is valid, nothing
// otherwise. Returns the path to give `loadSubFile:` (the merged file, or
// `path` itself without a current track), or nothing when the merge failed
// (the session returns false and the player shows its alert).
std::optional<QString> subtitleToLoadForMerge(SubConverter& converter, const QString& path,
                                              const std::optional<QString>& currentTrackLabel);

}  // namespace subtitles
