#pragma once
// Command-line arguments as the file system's bytes. Qt decodes arguments as
// UTF-8 and turns bytes that are not UTF-8 into U+FFFD, so a file named
// "bad\xff\xfe.mp4" cannot be found again from its QString; the process's own
// command line still holds the bytes.

#include <QByteArray>
#include <QString>

namespace app {

// The bytes of the command-line argument that Qt decoded as `arg` (the first
// one that decodes so), or QFile::encodeName(arg) when none does.
QByteArray nativeArgument(const QString& arg);

}  // namespace app
