#pragma once
// The folders the program keeps its files in, and the locality of a path.

#include <QString>
#include <optional>

namespace platform {

// $XDG_CONFIG_HOME/Solvimedia (~/.config/Solvimedia): the preference file. Not created.
QString configFolder();

// $XDG_STATE_HOME/Solvimedia (~/.local/state/Solvimedia): the log files. Not created.
QString logFolder();

// $XDG_DATA_HOME/Solvimedia (~/.local/share/Solvimedia): the work folder for
// subtitle copies and bookmarks, made by ensureFolder. None when that fails.
std::optional<QString> workFolder();

// Makes sure a folder stands at `path` (created with its parents). Anything
// else standing there (a file, a pipe, a dangling link) is moved aside with
// moveAside, never deleted. False when no folder could be made.
bool ensureFolder(const QString& path);

// Renames what stands at `path` to "<path>.moved-<UTC time>" (never over
// something that exists) and logs it; none (also logged) when that fails.
std::optional<QString> moveAside(const QString& path);

// The snapshot folder's default, "~/Pictures/Solvimedia" (a preference value,
// so the tilde stays; expand it with expandTilde, file_names.h).
QString defaultSnapshotFolder();

// The folder for temporary files (merged subtitles and the like).
QString temporaryFolder();

// A path is local unless the file system holding it cannot be queried (a URL,
// a missing path) or is a network file system: nfs, nfs4; cifs, smb3, smbfs;
// davfs, fuse.davfs2; fuse.curlftpfs; afpfs; fuse.sshfs. For a network file
// system logs "Actually a network path:%s" with the file-system type.
bool isLocalPath(const QString& path);

// The same, reading the mount table from `mountInfoFile` (the format of
// /proc/self/mountinfo) instead of the process's own.
bool isLocalPath(const QString& path, const QString& mountInfoFile);

// The file-system type of `path` when it is a network file system (logging
// "Actually a network path:%s"); none for a local file system and for a path
// whose file system cannot be queried.
std::optional<QString> networkFileSystemOf(const QString& path);

// The Linux file-system type holding `path` ("ext4", "nfs4", ...; empty when
// it cannot be named); none when the file system cannot be queried.
std::optional<QString> fileSystemTypeOf(const QString& path);

// The network class of a Linux file-system type: "nfs", "smb", "web", "ftp",
// "afp" or "ssh"; empty for a local type.
QString networkClassOfFileSystem(const QString& type);

}  // namespace platform
