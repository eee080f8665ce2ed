#pragma once
// Commands of the solvimedia binary that do one job and exit ("--probe FILE",
// "--next-episode FILE", ...). Each lives in its own file and is listed once
// in kSubcommands (command_line.cpp).

#include <QStringList>
#include <QTextStream>

namespace app {

struct Subcommand {
  const char* option;  // "--next-episode"
  const char* usage;   // one help line: "--next-episode FILE   print the next episode"
  // `args` are the arguments after the option. Returns the exit status.
  int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

int printEngineOptions(const QStringList& args, QTextStream& out, QTextStream& err);
int probe(const QStringList& args, QTextStream& out, QTextStream& err);
int runFindSubtitles(const QStringList& args, QTextStream& out, QTextStream& err);
int runScriptClient(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace app
