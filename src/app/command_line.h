#pragma once
// The command line of the solvimedia binary: options, files and URLs.

#include <QStringList>
#include <QTextStream>
#include <optional>

namespace app {

// Runs the command line `args` (without the program name) and returns the
// process's exit status: 0 success, 1 something given could not be opened,
// 2 a usage error. Normal output goes to `out`, problems to `err`.
int runCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);

// A launch that only opens files and URLs hands them to a running player
// before the application is even created (no window system is loaded for
// it). Its exit status when the running player took them; nothing when the
// full start must decide (no player runs, no bus, options or a command).
std::optional<int> handOverBeforeStart(const QStringList& args, QTextStream& out);

// Whether `option` names a command that does one job ("--probe", ...).
bool isSubcommand(const char* option);

}  // namespace app
