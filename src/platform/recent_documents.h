#pragma once
// The desktop's list of recently used files: the freedesktop
// "recently-used.xbel" in $XDG_DATA_HOME, which file choosers and desktop
// shells show. Other applications' entries are kept as they are.
//
// Threads: main thread (the file is read and written whole).
// Failures are logged and returned: a file that cannot be parsed is left
// alone (never overwritten), and a failed write leaves the old file.

#include <QList>
#include <QString>
#include <QUrl>

namespace platform {

// Records that this program opened `url` now: a new entry, or the existing
// one's visit time and this program's count updated. `mimeType` describes
// the file. Returns false when the list could not be read or written.
bool addRecentDocument(const QUrl& url, const QString& mimeType);

// This program's entries of the list, the one it opened last first, at
// most `limit`; empty when the list cannot be read.
QList<QUrl> recentDocuments(int limit);

// The path of the list.
QString recentDocumentsPath();

}  // namespace platform
