#pragma once
// The playback notifications the player controller posts (with itself as the
// sender) and the keys of their userInfo. Names and keys are equal to their
// identifiers, so other processes and scripts can rely on the texts.

namespace player {

// The engine accepted the media. URL key: the URL being opened; last-stopped
// key: its bookmark in seconds, present only when there is one.
inline constexpr const char* kPlayOpenedNotification = "kZIDPlayOpenedNotification";
inline constexpr const char* kPlayOpenedURLKey = "kZIDPlayOpenedURLKey";
inline constexpr const char* kPlayLastStoppedTimeKey = "kZIDPlayLastStoppedTimeKey";
// Playback (re)started: the first start of a file and every completed seek.
inline constexpr const char* kPlayStartedNotification = "kZIDPlayStartedNotification";
inline constexpr const char* kPlayStartedAudioOnlyKey = "kZIDPlayStartedAudioOnlyKey";
// Before the engine stops, and after (when something had been played).
inline constexpr const char* kPlayWillStopNotification = "kZIDPlayWillStopNotification";
inline constexpr const char* kPlayStoppedNotification = "kZIDPlayStoppedNotification";
// Nothing follows the stopped playback.
inline constexpr const char* kPlayFinalizedNotification = "kZIDPlayFinalizedNotification";
// A media-model change: its key path and the change record ("new" value and
// "kind" of change).
inline constexpr const char* kPlayInfoUpdatedNotification = "kZIDPlayInfoUpdatedNotification";
inline constexpr const char* kPlayInfoUpdatedKeyPathKey = "kZIDPlayInfoUpdatedKeyPathKey";
inline constexpr const char* kPlayInfoUpdatedChangeDictKey = "kZIDPlayInfoUpdatedChangeDictKey";

// Posted by the URL resolver with the resolved title of a network media.
inline constexpr const char* kRemoteMediaInfoNotification = "ZIDRemoteMediaInfoNotification";
inline constexpr const char* kRemoteMediaInfoTitleKey = "ZIDRemoteMediaInfoTitle";

}  // namespace player
