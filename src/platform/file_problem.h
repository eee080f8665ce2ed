#pragma once
// Why a path cannot be opened as a media or subtitle file, in the words a
// user reads: "does not exist", "permission denied", "is a folder", "is empty",
// "not a media file", "symbolic link loop".

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The reason `path` cannot be read as an ordinary file, or none when it can
// be opened for reading. Never blocks: a FIFO, socket or device is "not a
// media file" without being opened, and a regular file is opened with
// O_NONBLOCK and closed again at once. The path is taken as the file
// system's own bytes, so names that are not UTF-8 are checked as they are.
std::optional<QString> unreadableFileReason(const QByteArray& nativePath);

// The same for a path decoded with decodeFileName (file_names.h).
std::optional<QString> unreadableFileReason(const QString& path);

// The reason an errno value gives, in the same words ("no space left on
// device", "permission denied", ...); strerror's text for anything else.
QString reasonForErrno(int error);

}  // namespace platform
