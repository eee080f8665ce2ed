#pragma once
// Playing without a window: "solvimedia --headless FILE|URL..." and plain
// "solvimedia FILE|URL...".

#include <QStringList>
#include <QTextStream>

namespace app {

// Plays `urls` or else `items` with no window (see runPlayback in
// playback_run.h); alerts go to standard error.
int playHeadless(const QStringList& items, const QStringList& urls, QTextStream& out,
                 QTextStream& err);

// The "--headless" subcommand.
int runHeadless(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace app
