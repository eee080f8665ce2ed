#pragma once
// Where a snapshot of the playing video goes: "<folder>/<name>_<time>.<ext>".

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

namespace app {

// The file extension of a "SnapshotFormat" index: 2 jpg, 3 ppm, 4 tga, any
// other png.
QString snapshotExtension(qint64 format);

// `now` in the user's locale, medium date and medium time, with every ":"
// and "/" turned into ".", so it can stand in a file name.
QString snapshotTimeStamp(const QDateTime& now);

// The name a snapshot of `media` starts with: a local file's name without its
// extension; for a network media its `title` when there is one, else its URL,
// each by its last path component without extension.
QString snapshotBaseName(const QUrl& media, const QString& title);

struct SnapshotPath {
  std::optional<QString> path;  // none: no snapshot can be written
  QString problem;              // why, for the user, when there is no path
};

// The path for a snapshot of `media` taken at `now` into `folderSetting`
// ("SnapshotSavePath", a leading "~" expanded). The folder is made when
// missing; whatever stands in its place is moved aside, never deleted. No
// path when the setting is empty or the folder cannot be made or written.
SnapshotPath imageSavePath(qint64 format, const QString& folderSetting, const QUrl& media,
                           const QString& title, const QDateTime& now);

}  // namespace app
