#pragma once
// The media files a folder stands for when it is opened.

#include <QStringList>

namespace player {

class FileClassifier;

// The full paths of the playable regular files directly inside `folder`
// (no sub-folders, no hidden files), in natural name order: "Show 2" before
// "Show 10", letter case ignored. Empty when there is none or the folder
// cannot be read. Blocks on the file system; any thread.
QStringList mediaFilesInFolder(const QString& folder, const FileClassifier& classifier);

}  // namespace player
