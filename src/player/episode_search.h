#pragma once
// Finds the next or previous episode of a file by changing one of the numbers
// in its name and looking in the same folder for a file whose name begins with
// the result (compared case-insensitively).
//
// Terms: the name is the file's last path component without its extension;
// a digit run is a maximal sequence of the ASCII digits 0-9 in the name.
// Runs are tried from the right end of the name to the left; for each run the
// candidates are tried in a fixed order, and for each candidate the folder's
// files in listing order: the first file that matches wins. So when several
// files match, the listing order decides.
//
// Only regular files (symbolic links are followed) that the classifier calls
// playable take part. The folder is listed at most once per search, however
// many candidates are tried (not at all for a name without digits); whether
// an entry is a playable regular file is asked only for entries whose name
// matches a candidate, so a search costs one directory listing plus
// comparisons in memory.
//
// Numbers of any length are handled as digit texts, never as machine integers:
// a 30-digit run is increased and decreased exactly.
//
// Threads: an EpisodeSearch is immutable; its calls may run on any thread at
// the same time as long as the lister and classifier allow it (the platform
// lister and FileClassifier::standard() do). Calls block on the file system.
// Failures (unreadable folder, bad path) give none; nothing is thrown.

#include <QString>
#include <QStringList>
#include <optional>

#include "player/file_classifier.h"
#include "player/folder_lister.h"

namespace player {

class EpisodeSearch {
 public:
  // `classifier` is not owned and must outlive the search.
  explicit EpisodeSearch(FolderLister lister = listFolderInDirectoryOrder,
                         const FileClassifier& classifier = FileClassifier::standard());

  // The path of the next episode of `path`, or none. For every digit run from
  // the right: its value plus one replaces it (keeping the leading zeros the
  // new number does not need, so 05 gives 06 and 09 gives 10); when a run to
  // its right exists, the candidates with that right-hand number reset to 1
  // come first, padded to its width and then unpadded (S01E12 tries S02E01,
  // S02E1, then S02), and the text after the changed run is dropped in the
  // last candidate so trailing tags need not match.
  std::optional<QString> nextEpisode(const QString& path) const;

  // The path of the previous episode of `path`, or none. Runs of value 0 or 1
  // are never decreased. A run is decreased by one (a power of ten also tries
  // the padded form: 10 gives 9, then 09). When the run to its right is
  // exactly 1 (S02E01), the season rolls back: among files beginning with the
  // decreased prefix up to that run (S01E), the one with the largest number
  // right after it wins, the earlier in the listing on a tie.
  std::optional<QString> previousEpisode(const QString& path) const;

  // The playable regular files of `folder` (names relative to it) in listing
  // order, or none when there is none.
  std::optional<QStringList> playableFiles(const QString& folder) const;

 private:
  FolderLister lister_;
  const FileClassifier& classifier_;
};

}  // namespace player
