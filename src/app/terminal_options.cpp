/*
 * Pulls the terminal flags out of the argument list and keeps this run's flags in one
 * function-local static. terminalOptions and setTerminalOptions share that static.
 */
#include "app/terminal_options.h"

namespace app {

TerminalOptions takeTerminalOptions(QStringList& args) {
  TerminalOptions options;
  // `i` only advances past kept arguments; after removeAt the same index holds the next one, so
  // "--events --events" are both taken out.
  for (qsizetype i = 0; i < args.size();) {
    if (args[i] == QLatin1String("--")) break;
    if (args[i] == QLatin1String("--events")) {
      options.events = true;
    } else if (args[i] == QLatin1String("--verbose")) {
      options.verbose = true;
    } else {
      ++i;
      continue;
    }
    args.removeAt(i);
  }
  return options;
}

}  // namespace app

namespace app {
namespace {

TerminalOptions& current() {
  static TerminalOptions options;
  return options;
}

}  // namespace

const TerminalOptions& terminalOptions() { return current(); }

void setTerminalOptions(const TerminalOptions& options) { current() = options; }

}  // namespace app
