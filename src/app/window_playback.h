#pragma once
// Playing in the player window, from the command line.

#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

namespace platform {
class SingleInstance;
}

namespace app {

// Plays `urls` or else `items` in the player window (see runPlayback in
// playback_run.h). Closing the window stops the playback and ends the run.
// With "ScreenshotFolder" in `launchArguments`, alerts go to standard error
// and the window is saved there as a PNG every two seconds (a run on a
// screen nobody looks at). With `instance` (this launch owns the session's
// player name) the run serves files handed over by later launches and the
// script commands, and gives the name up when it ends. Needs a QApplication.
int playInWindow(const QStringList& items, const QStringList& urls,
                 const QVariantMap& launchArguments, QTextStream& out, QTextStream& err,
                 platform::SingleInstance* instance = nullptr);

}  // namespace app
