#include "player/folder_media.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "player/file_classifier.h"

namespace player {

QStringList mediaFilesInFolder(const QString& folder, const FileClassifier& classifier) {
  QStringList files;
  for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files)) {
    if (classifier.isFilePlayable(entry.filePath())) files << entry.absoluteFilePath();
  }
  // The C locale's collation knows no numbers: fall back to English there.
  QLocale locale = QLocale::system();
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  QCollator collator(locale);
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
    return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
  });
  return files;
}

}  // namespace player
