#pragma once
// The application with its windows, from the command line.

#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

namespace platform {
class SingleInstance;
}

namespace app {

struct TerminalOptions;

// Runs the application: plays `urls` or else `items` in the player window,
// or shows the start window; it goes on after a playback ends, until the
// user quits. With "ScreenshotFolder" in `launchArguments`, alerts go to
// standard error and the window shown is saved there as a PNG every two
// seconds (a run on a screen nobody looks at). Needs a QApplication.
// With `instance` (this launch owns the session's player name) the
// application serves files handed over by later launches and the script
// commands, and gives the name up when it quits.
int playInWindow(const QStringList& items, const QStringList& urls,
                 const QVariantMap& launchArguments, const TerminalOptions& terminal,
                 QTextStream& out, QTextStream& err, platform::SingleInstance* instance = nullptr);

}  // namespace app
