#pragma once
// Playing without a window: "solvimedia --headless FILE|URL..." and plain
// "solvimedia FILE|URL...".

#include <QStringList>
#include <QTextStream>

namespace app {

// Opens `urls` (network URLs, from "-url") or else `items` (paths or URLs)
// through the player controller with no window, prints each playback
// notification on its own line as it comes, follows finished files with
// their next episodes when "AutoPlayNext" is on, and returns when nothing
// follows: 0 when everything played, 1 when something could not be opened
// or played. SIGINT and SIGTERM stop the playback (keeping its bookmark)
// and end the run. Main thread; runs the event loop.
int playHeadless(const QStringList& items, const QStringList& urls, QTextStream& out,
                 QTextStream& err);

// The "--headless" subcommand.
int runHeadless(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace app
