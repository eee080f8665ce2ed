#pragma once
// The episode navigator: finds the next or previous episode of the playing
// file in its folder by the numbers in its name (see episode_search.h for the
// rules). Opening the episode found through the player comes with the player
// controller.
//
// Threads: the instance and its flags belong to the main thread. The three
// class operations keep no state; they may run on any thread and block on the
// file system (at most one directory listing per call).

#include <QString>
#include <QStringList>
#include <optional>

namespace player {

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

  // Set when a next or previous file is handed to the player; cleared by the
  // player's next stop report, which then treats that stop as an episode switch.
  bool requestingNextOrPrev() const { return requestingNextOrPrev_; }
  void setRequestingNextOrPrev(bool value) { requestingNextOrPrev_ = value; }

  // Whether the last automatic or manual "next" found and handed over a file.
  bool playNextOK() const { return playNextOK_; }
  void setPlayNextOK(bool value) { playNextOK_ = value; }

 private:
  PlayListController() = default;

  bool requestingNextOrPrev_ = false;
  bool playNextOK_ = false;
};

}  // namespace player
