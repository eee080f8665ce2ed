#pragma once
// "--contact-sheet FILE [--count N] [--columns C] [--width W] [-o sheet.png]":
// takes N key-frame thumbnails spread over FILE with a ThumbnailRetriever and
// writes them as a PNG grid, each cell with its time in the bottom-right
// corner, laid out like the preview sheet. A file with fewer distinct key
// frames than N gets one cell per distinct picture, and the command says so.
// The PNG replaces an older one only once it is whole; the video itself is
// never overwritten. Diagnostics of the pipeline go to standard error.

#include <QStringList>
#include <QTextStream>

namespace app {

// Exit status 0 written, 1 the file gave no thumbnails or the PNG could not be
// written, 2 a usage error.
int runContactSheet(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace app
