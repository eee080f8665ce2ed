#pragma once
// The command line of the solvimedia binary: options, files and URLs.

#include <QStringList>
#include <QTextStream>

namespace app {

// Runs the command line `args` (without the program name) and returns the
// process's exit status: 0 success, 1 something given could not be opened,
// 2 a usage error. Normal output goes to `out`, problems to `err`.
int runCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);

// Whether `option` names a command that does one job ("--probe", ...).
bool isSubcommand(const char* option);

}  // namespace app
