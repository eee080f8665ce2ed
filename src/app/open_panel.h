#pragma once
// The open panel's file-type filters, from the player's extension lists.

#include <QStringList>

namespace player {
class FileClassifier;
}

namespace app {

// "Media Files (*.mkv *.MKV ...)", "Subtitle Files (*.srt ...)" and
// "All Files (*)": each extension in lower and upper case, since file names
// are matched with their case here.
QStringList openPanelNameFilters(const player::FileClassifier& classifier);

}  // namespace app
