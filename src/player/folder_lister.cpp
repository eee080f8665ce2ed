#include "player/folder_lister.h"

#include <dirent.h>

#include <QFile>
#include <cstring>

namespace player {

// readdir directly: std::filesystem builds a full path object per entry,
// which made listing a folder of 100 000 files three times slower.
QStringList listFolderInDirectoryOrder(const QString& folder) {
  QStringList names;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    names.append(QString::fromUtf8(name));
  }
  ::closedir(dir);
  return names;
}

}  // namespace player
