#pragma once
// Moving a file to the desktop's trash (the freedesktop Trash: the home trash
// in $XDG_DATA_HOME/Trash, or the ".Trash-<uid>" folder of another mount).
//
// Threads: main thread (it renames and writes the trash's info file).

#include <QString>
#include <optional>

namespace platform {

struct TrashResult {
  bool moved = false;
  QString pathInTrash;  // when moved
  QString reason;       // when not: why, for the user
};

// Moves `path` to the trash; on failure the file stays where it was.
TrashResult moveToTrash(const QString& path);

}  // namespace platform
