#include "player/folder_media.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <memory>

#include "platform/file_names.h"
#include "player/file_classifier.h"

namespace player {

QStringList mediaFilesInFolder(const QString& folder, const FileClassifier& classifier) {
  // Read through the file system's own bytes, so names that are not UTF-8
  // are listed and can be opened again.
  QStringList files;
  const QByteArray folderBytes = platform::encodeFileName(folder);
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folderBytes.constData()), ::closedir);
  if (!dir) return files;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;  // hidden, "." and ".."
    const QByteArray path = folderBytes + '/' + entry->d_name;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const QString name = platform::decodeFileName(path);
    if (classifier.isFilePlayable(name)) files << name;
  }
  // The C locale's collation knows no numbers: fall back to English there.
  QLocale locale = QLocale::system();
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  QCollator collator(locale);
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const auto fileName = [](const QString& path) { return path.mid(path.lastIndexOf('/') + 1); };
  std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
    return collator.compare(fileName(a), fileName(b)) < 0;
  });
  return files;
}

}  // namespace player
