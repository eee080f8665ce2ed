#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/log.h"

namespace platform {

TrashResult moveToTrash(const QString& path) {
  TrashResult result;
  // Qt's file calls cannot reach a name whose bytes are not UTF-8.
  if (decodeFileName(QFile::encodeName(path)) != path) {
    result.reason = QStringLiteral("its name cannot be handed to the trash");
    return result;
  }
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) {
    result.reason = QStringLiteral("does not exist");
    return result;
  }
  // Qt 6.4 "succeeds" into "./files/" of the working folder when the data
  // folder that holds the home trash does not exist yet.
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) {
    result.reason = QStringLiteral("the trash folder cannot be made");
    return result;
  }
  QFile file(path);
  if (!file.moveToTrash()) {
    result.reason = file.errorString().isEmpty() || file.error() == QFile::NoError
                        ? QStringLiteral("this place has no trash")
                        : file.errorString();
    if (QFileInfo::exists(path)) {
      SV_LOG_ERROR("Can't move %@ to the trash: %@", path, result.reason);
      return result;
    }
  }
  result.pathInTrash = file.fileName();
  // Anything but a folder "files" of a trash is not the trash.
  const QDir filesFolder = QFileInfo(result.pathInTrash).dir();
  QDir trashFolder = filesFolder;
  trashFolder.cdUp();
  const QString trashName = trashFolder.dirName();
  const bool inTrash =
      filesFolder.dirName() == QLatin1String("files") &&
      (trashName == QLatin1String("Trash") || trashName.startsWith(QLatin1String(".Trash")) ||
       QDir(trashFolder).dirName().toInt() > 0);
  if (!inTrash) SV_LOG_ERROR("Moved %@ to %@, which is not a trash", path, result.pathInTrash);
  result.moved = true;
  return result;
}

}  // namespace platform
