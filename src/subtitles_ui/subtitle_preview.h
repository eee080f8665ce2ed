#pragma once
// The first text lines of a subtitle file as they read in a chosen encoding,
// for the encoding question: the user sees at once whether an encoding is
// right.
//
// Only a bounded head of the file is read (a subtitle that is really a huge
// or binary file costs no more than a small one), once per question; each
// change of the encoding decodes that head again with the catalogue's
// converter. Bytes that do not decode show as U+FFFD, so a wrong encoding
// looks wrong instead of showing nothing.
//
// Threads: any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "subtitles/charset_catalogue.h"

namespace subtitles_ui {

// How much of a file the preview reads.
inline constexpr qsizetype kPreviewHeadBytes = 64 * 1024;
// How many text lines it shows, and how long each may be.
inline constexpr int kPreviewMaxLines = 12;
inline constexpr int kPreviewMaxLineLength = 200;

// At most `limit` bytes from the start of the regular file `path` (a file
// system path as the program holds it, see platform/file_names.h); empty when
// it cannot be read or is not a regular file (a pipe is never waited on).
QByteArray readHead(const QString& path, qsizetype limit = kPreviewHeadBytes);

// The text lines of `head` decoded as `encoding`: blank lines, cue numbers
// and timing lines ("-->") are left out, control characters removed, at most
// `maxLines` lines of at most kPreviewMaxLineLength characters.
QStringList previewLines(const QByteArray& head, subtitles::EncodingId encoding,
                         int maxLines = kPreviewMaxLines);

}  // namespace subtitles_ui
