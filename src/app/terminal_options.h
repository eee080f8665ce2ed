#pragma once
// What the terminal is told during a run: "--events" and "--verbose".

#include <QStringList>

namespace app {

struct TerminalOptions {
  bool events = false;   // one line per playback notification
  bool verbose = false;  // the log's lines on standard error too
};

// Takes "--events" and "--verbose" out of `args` (up to a lone "--"),
// wherever they stand.
TerminalOptions takeTerminalOptions(QStringList& args);

}  // namespace app

namespace app {

// The options of this run, set once by the command line.
const TerminalOptions& terminalOptions();
void setTerminalOptions(const TerminalOptions& options);

}  // namespace app
