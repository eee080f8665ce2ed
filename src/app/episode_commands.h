#pragma once
// "solvimedia --next-episode FILE" and "solvimedia --previous-episode FILE":
// print the path of the episode found and exit 0, or print nothing and exit 1.
// A missing or extra argument is a usage error (exit 2); a remote URL is
// refused with a message (exit 1).

#include <QStringList>
#include <QTextStream>

namespace app {

int runNextEpisodeCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runPreviousEpisodeCommand(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace app
