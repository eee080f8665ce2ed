#include "app/episode_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <optional>

#include "platform/file_names.h"
#include "platform/paths.h"
#include "player/play_list_controller.h"

namespace app {
namespace {

using Search = std::optional<QString> (*)(const QString&);

// The absolute local path named by the one argument, or none after a message.
std::optional<QString> localPathArgument(const char* option, QStringList args, QTextStream& err,
                                         int* status) {
  if (!args.isEmpty() && args.first() == QLatin1String("--")) args.removeFirst();
  if (args.size() != 1 || args.first().isEmpty()) {
    err << "solvimedia: " << option << " takes one FILE\n"
        << "Usage: solvimedia " << option << " FILE\n";
    *status = 2;
    return std::nullopt;
  }
  QString path = args.first();
  // An existing path is a path even with a colon in it; otherwise a scheme of
  // two or more letters makes a URL ("file:", "https:").
  const QUrl url(path);
  if (!QFileInfo::exists(path) && url.isValid() && url.scheme().size() > 1) {
    if (!url.isLocalFile()) {
      err << "solvimedia: Next/Previous is only supported on local media\n";
      *status = 1;
      return std::nullopt;
    }
    path = url.toLocalFile();
  }
  return QFileInfo(QDir::current(), platform::expandTilde(path)).absoluteFilePath();
}

int runEpisodeSearch(const char* option, Search search, const QStringList& args, QTextStream& out,
                     QTextStream& err) {
  int status = 0;
  const std::optional<QString> path = localPathArgument(option, args, err, &status);
  if (!path) return status;
  const std::optional<QString> found = search(*path);
  if (!found) return 1;
  out << *found << '\n';
  return 0;
}

}  // namespace

int runNextEpisodeCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  return runEpisodeSearch("--next-episode", &player::PlayListController::SearchNextMoviePathFrom,
                          args, out, err);
}

int runPreviousEpisodeCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  return runEpisodeSearch("--previous-episode",
                          &player::PlayListController::SearchPreviousMoviePathFrom, args, out, err);
}

}  // namespace app
