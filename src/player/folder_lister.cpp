#include "player/folder_lister.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace player {

QStringList listFolderInDirectoryOrder(const QString& folder) {
  namespace fs = std::filesystem;
  QStringList names;
  std::error_code error;
  fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const fs::path fileName = it->path().filename();
    const std::string& name = fileName.native();
    names.append(QFile::decodeName(QByteArray::fromRawData(name.data(), qsizetype(name.size()))));
  }
  return names;
}

}  // namespace player
