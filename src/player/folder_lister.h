#pragma once
// The names in a folder, in the order a listing yields them. Episode search
// takes the first match in this order, so the order is a parameter: the
// program uses the platform's directory order, tests supply their own.

#include <QString>
#include <QStringList>
#include <functional>

namespace player {

// Returns the names of the entries of `folder` (not "." and ".."; files,
// sub-folders and anything else, hidden ones included), without descending.
// An unreadable or missing folder gives an empty list. May block on the file
// system; may be called from any thread.
using FolderLister = std::function<QStringList(const QString& folder)>;

// The platform's listing: the entries in the order the directory yields them
// (readdir order, unsorted). Names are decoded from the file system's bytes
// as UTF-8, as Qt does on Linux; bytes that are not UTF-8 become U+FFFD, so
// such a name no longer leads back to its file. A read error part-way keeps
// the names read so far.
QStringList listFolderInDirectoryOrder(const QString& folder);

}  // namespace player
