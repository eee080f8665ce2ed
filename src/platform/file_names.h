#pragma once
// File names kept as the bytes the file system gives.
//
// Linux file names are bytes, not text: a name need not be valid UTF-8
// ("bad\xff\xfe.mp4"). Qt 6 decodes such bytes to U+FFFD, so QFile,
// QFileInfo and QUrl::fromLocalFile cannot reach the file again. Here a byte
// that is not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF
// in the QString, and turns back into the same byte on the way out, so
// encodeFileName(decodeFileName(bytes)) == bytes for every name. Text
// without such bytes is plain UTF-8 both ways.
//
// Paths decoded here must reach the system through encodeFileName (or the
// URL helpers below), never through Qt's file classes, which would lose the
// bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace platform {

QString decodeFileName(const QByteArray& bytes);
QByteArray encodeFileName(const QString& name);

// The command line's arguments after the program name, decoded as file names.
QStringList decodeArguments(int argc, char** argv);

// The file URL of an absolute path, equal to QUrl::fromLocalFile for names
// that are valid UTF-8; other bytes are percent-encoded as they are
// ("file:///bad%FF%FE.mp4").
QUrl fileUrl(const QString& absolutePath);

// The path of a file URL, undoing fileUrl (and QUrl::fromLocalFile).
QString localPathOf(const QUrl& url);

// The local files a drag carries, in order: its file URLs' paths. Empty
// when it carries none (text, network addresses, nothing).
QStringList localPathsOf(const QMimeData* data);

// Absolute form of `path` against the current folder, without touching the
// file system (no symbolic links resolved). "." and ".." are removed.
QString absolutePath(const QString& path);

// Replaces a leading "~" or "~/" by the home folder.
QString expandTilde(const QString& path);

}  // namespace platform
