#pragma once
// The episode navigator: finds the next or previous episode of the playing
// file in its folder by the numbers in its name (see episode_search.h for the
// rules) and opens it through the player controller.
//
// Threads: the instance and its flags belong to the main thread. The three
// class operations keep no state; they may run on any thread and block on the
// file system (at most one directory listing per call).

#include <QString>
#include <QStringList>
#include <optional>

namespace player {

class ControlUIHooks;
class PlayerController;

class PlayListController {
 public:
  // The one instance, created on first use; lives until exit.
  static PlayListController& sharedPlayListController();

  PlayListController(const PlayListController&) = delete;
  PlayListController& operator=(const PlayListController&) = delete;

  // The path of the next / previous episode of `path` in the same folder, in
  // the platform's listing order; none for an empty path, a name without a
  // usable number, an unreadable folder, or no match.
  static std::optional<QString> SearchNextMoviePathFrom(const QString& path);
  static std::optional<QString> SearchPreviousMoviePathFrom(const QString& path);

  // The names of the playable regular files of `folder`, in the platform's
  // listing order, without descending into sub-folders; none when there is
  // none or the folder cannot be read.
  static std::optional<QStringList> enumerateAllFilesAt(const QString& folder);

  // Wiring (not owned).
  void setPlayerController(PlayerController* player) { playerController_ = player; }
  void setControlUI(ControlUIHooks* controlUI) { controlUI_ = controlUI; }

  // Opens the next / previous episode of the player's file. With the player
  // itself as `sender` (its file ended) "next" is automatic: the episode
  // starts from its beginning and nothing is reported when there is none.
  // Otherwise an episode resumes from its bookmark, and "not found" is
  // reported to the user. Playback pauses while the folder is searched.
  void playNext(const void* sender);
  void playPrevious(const void* sender);

  // Set when a next or previous file is handed to the player and waits for
  // the running playback to stop; cleared by the player's next stop report,
  // which then treats that stop as an episode switch, and by any other open.
  // Never left set by a switch that opens at once or does not open at all.
  bool requestingNextOrPrev() const { return requestingNextOrPrev_; }
  void setRequestingNextOrPrev(bool value) { requestingNextOrPrev_ = value; }

  // True while a next or previous file is being handed to the player.
  bool openingEpisode() const { return openingEpisode_; }

  // Whether the last automatic or manual "next" found a file that opened or
  // waits to open.
  bool playNextOK() const { return playNextOK_; }
  void setPlayNextOK(bool value) { playNextOK_ = value; }

 private:
  PlayListController() = default;

  // The player's file, or none after telling the user that only local
  // media have episodes.
  std::optional<QString> localMediaPath();
  // Hands `path` to the player as an episode switch; `fromBeginning` skips
  // its bookmark. Returns whether it opened or waits to open.
  bool openEpisode(const QString& path, bool fromBeginning);
  // Pauses the player for the search; returns whether it did.
  bool pauseForSearch();
  void resumeAfterSearch(bool paused, bool found);
  void togglePlayPause();
  void showNotFound(const char* message);

  PlayerController* playerController_ = nullptr;
  ControlUIHooks* controlUI_ = nullptr;
  bool requestingNextOrPrev_ = false;
  bool openingEpisode_ = false;
  bool playNextOK_ = false;
};

}  // namespace player
