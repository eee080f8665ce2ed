#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/subcommands.h"
#include "app/version.h"
#include "platform/launch_arguments.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/preferences.h"

namespace app {

int runFindSubtitles(const QStringList& args, QTextStream& out, QTextStream& err);

namespace {

// One line each; keep them sorted by option.
const Subcommand kSubcommands[] = {
    {"--find-subtitles", "--find-subtitles MOVIE  list the movie's subtitles with their charsets",
     runFindSubtitles},
    {nullptr, nullptr, nullptr},
};

void printUsage(QTextStream& out) {
  out << "Usage: solvimedia [OPTION...] [FILE|URL...]\n"
         "Plays video and audio files and network streams.\n"
         "\n"
         "Options:\n"
         "  --help            show this help and exit\n"
         "  --version         show the version and exit\n"
         "  -url URL          open URL at launch\n"
         "  -file FILE        open FILE at launch\n"
         "  -KEY VALUE        use VALUE for the preference KEY during this run\n";
  for (const Subcommand& command : kSubcommands) {
    if (command.option) out << "  " << command.usage << '\n';
  }
}

const Subcommand* findSubcommand(const QString& option) {
  for (const Subcommand& command : kSubcommands) {
    if (command.option && option == QLatin1String(command.option)) return &command;
  }
  return nullptr;
}

// A URL has a scheme of two or more letters ("http:", "file:"); "C:" style
// one-letter prefixes and plain paths are files.
bool looksLikeUrl(const QString& item) {
  const QUrl url(item, QUrl::StrictMode);
  return url.isValid() && url.scheme().size() > 1;
}

// Prints what would be opened; false when `item` names a missing file.
bool describeItem(const QString& item, QTextStream& out, QTextStream& err) {
  QString path = item;
  if (looksLikeUrl(item)) {
    const QUrl url(item);
    if (!url.isLocalFile()) {
      out << "Would open URL: " << url.toString() << '\n';
      return true;
    }
    path = url.toLocalFile();
  }
  const QFileInfo info(QDir::current(), platform::expandTilde(path));
  if (!info.exists()) {
    err << "solvimedia: no such file or folder: " << path << '\n';
    return false;
  }
  out << (info.isDir() ? "Would open folder: " : "Would open file: ") << info.absoluteFilePath()
      << '\n';
  return true;
}

}  // namespace

int runCommandLine(const QStringList& args, QTextStream& out, QTextStream& err) {
  const platform::LaunchArguments launch = platform::parseLaunchArguments(args);
  platform::Preferences::standard().setArgumentDomain(launch.domain);
  platform::Logger::shared().setConsoleEnabled(
      platform::Preferences::standard().boolForKey(QStringLiteral("LogMode")));

  // A subcommand takes every argument after it as its own.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--")) break;
    if (const Subcommand* command = findSubcommand(args[i])) {
      return command->run(args.mid(i + 1), out, err);
    }
  }

  for (const QString& option : launch.options) {
    if (option == QLatin1String("--help")) {
      printUsage(out);
      return 0;
    }
    if (option == QLatin1String("--version")) {
      out << "Solvimedia " << SOLVIMEDIA_VERSION << '\n';
      return 0;
    }
    err << "solvimedia: unknown option '" << option << "'\n"
        << "Try 'solvimedia --help' for more information.\n";
    return 2;
  }

  QStringList items;
  for (const char* key : {"url", "file"}) {
    const QString value = launch.domain.value(QLatin1String(key)).toString();
    if (!value.isEmpty()) items << value;
  }
  items << launch.positional;
  if (items.isEmpty()) {
    out << "Solvimedia " << SOLVIMEDIA_VERSION
        << ": nothing to open. Run 'solvimedia --help' for usage.\n";
    return 0;
  }

  bool allFound = true;
  for (const QString& item : items) allFound = describeItem(item, out, err) && allFound;
  return allFound ? 0 : 1;
}

}  // namespace app
