/*
 * Runs the solvimedia command line and returns its exit status. Terminal options are taken first.
 * The first subcommand before a lone "--" then splits the arguments: those before it set this
 * run's preference domain, and those after it go to the subcommand unparsed. Without a subcommand,
 * --help and --version print and return, and any other option is a usage error. Files and URLs
 * then go to a window player, after a single-instance check that may hand them to a running
 * launch, or to headless playback. kSubcommands serves both the usage text and the lookup.
 */
#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/application.h"
#include "app/contact_sheet_command.h"
#include "app/early_launch.h"
#include "app/episode_commands.h"
#include "app/headless_command.h"
#include "app/instance_requests.h"
#include "app/subcommands.h"
#include "app/terminal_options.h"
#include "app/version.h"
#include "app/window_playback.h"
#include "parameters/preference_catalogue.h"
#include "platform/launch_arguments.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/single_instance.h"
#include "platform/start_trace.h"

namespace app {

namespace {

// One line each; keep them sorted by option.
const Subcommand kSubcommands[] = {
    {"--contact-sheet",
     "--contact-sheet FILE [OPTIONS]  write a PNG grid of thumbnails "
     "(--count N, --columns C, --width W, -o sheet.png)",
     runContactSheet},
    {"--find-subtitles",
     "--find-subtitles MOVIE           list MOVIE's subtitles with their charsets",
     runFindSubtitles},
    {"--headless", "--headless FILE|URL...          play without a window, then exit", runHeadless},
    {"--next-episode", "--next-episode FILE             print the next episode of FILE",
     runNextEpisodeCommand},
    {"--previous-episode", "--previous-episode FILE         print the previous episode of FILE",
     runPreviousEpisodeCommand},
    {"--print-engine-options", "--print-engine-options [FILE]   print the engine options for FILE",
     printEngineOptions},
    {"--probe", "--probe FILE                    print what FILE holds (tracks, chapters, length)",
     probe},
    {"--script",
     "--script COMMAND [ARGUMENT]     run a script command in the running player, print its result",
     runScriptClient},
};

// Fixed options first, then one usage line per subcommand in table order.
void printUsage(QTextStream& out) {
  out << "Usage: solvimedia [OPTION...] [FILE|URL...]\n"
         "Plays video and audio files and network streams.\n"
         "\n"
         "Options:\n"
         "  --help            show this help and exit\n"
         "  --version         show the version and exit\n"
         "  -url URL          open URL at launch\n"
         "  -file FILE        open FILE at launch\n"
         "  --events          print one line per playback event\n"
         "  --verbose         print the log on the terminal too\n"
         "  -KEY VALUE        use VALUE for the preference KEY during this run\n"
         "                    (before a command below)\n";
  for (const Subcommand& command : kSubcommands) out << "  " << command.usage << '\n';
}

// Exact match only; anything else, "--" included, gives null.
const Subcommand* findSubcommand(const QString& option) {
  for (const Subcommand& command : kSubcommands) {
    if (option == QLatin1String(command.option)) return &command;
  }
  return nullptr;
}

// Where the first subcommand stands in `args` (before a lone "--"), or
// args.size() when there is none.
qsizetype subcommandIndex(const QStringList& args, const Subcommand** found) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    // Past a lone "--", no argument is taken as a subcommand.
    if (args[i] == QLatin1String("--")) break;
    if (const Subcommand* command = findSubcommand(args[i])) {
      if (found) *found = command;
      return i;
    }
  }
  // For {"-Volume", "50"} this returns 2, so args.mid(0, 2) keeps every argument as a launch
  // argument.
  return args.size();
}

}  // namespace

// Called on raw argv before any Qt application exists; the bytes are read as UTF-8.
bool isSubcommand(const char* option) { return findSubcommand(QString::fromUtf8(option)); }

int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  QStringList args = arguments;
  const TerminalOptions terminal = takeTerminalOptions(args);
  setTerminalOptions(terminal);
  // A subcommand takes every argument after it as its own ("-o sheet.png" is
  // its option, not a preference); preferences are set before it.
  const Subcommand* subcommand = nullptr;
  // For {"-Volume", "50", "--probe", "a.mkv"} the index is 2: the preference comes from the first
  // two arguments and the probe gets {"a.mkv"}.
  const qsizetype subcommandAt = subcommandIndex(args, &subcommand);

  const platform::LaunchArguments launch =
      platform::parseLaunchArguments(args.mid(0, subcommandAt));
  platform::Preferences& prefs = platform::Preferences::standard();
  // The argument domain is set before the defaults are registered.
  prefs.setArgumentDomain(launch.domain);
  parameters::registerAllDefaults(prefs);
  // The terminal gets the log's lines only when asked: "--verbose", or
  // "LogMode" set by the user (its registered default is on, for the engine's
  // debug lines in the log file).
  const QString logMode = QStringLiteral("LogMode");
  // The registered default alone does not turn on terminal logging; the key must come from the
  // command line or the user.
  const bool logModeSet = launch.domain.contains(logMode) || prefs.hasUserValue(logMode);
  platform::Logger::shared().setConsoleEnabled(terminal.verbose ||
                                               (logModeSet && prefs.boolForKey(logMode)));

  // The subcommand's status is the process's; --help and --version are not looked at.
  if (subcommand) return subcommand->run(args.mid(subcommandAt + 1), out, err);

  // Only the first leftover option is acted on: --help or --version returns 0, and any other
  // returns 2.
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

  const LaunchItems open = launchItemsOf(launch);
  const QStringList& items = open.items;
  const QStringList& urls = open.urls;
  // With windows, nothing to open is the start window.
  if (items.isEmpty() && urls.isEmpty() && !canShowWindows()) {
    out << "Solvimedia " << SOLVIMEDIA_VERSION
        << ": nothing to open. Run 'solvimedia --help' for usage.\n";
    return 0;
  }

  if (canShowWindows()) {
    // One player per session: a later launch hands its files to the first.
    platform::SingleInstance instance;
    // If a running instance did not answer, this launch claims the name or plays beside it without
    // handing items over; otherwise the items are offered to the running instance.
    const auto outcome = runningInstanceUnanswered()
                             ? instance.claimOrPlayBeside()
                             : instance.claimOrHandOver(handOverUrls(items, urls));
    platform::markStart(platform::start_stage::kInstance);
    if (outcome == platform::SingleInstance::Outcome::HandedOver) {
      out << "Handed to the running Solvimedia\n";
      return 0;
    }
    // The instance lives on this stack frame, so the pointer given to window playback is valid
    // only until playInWindow returns; a launch that is not primary passes null.
    return playInWindow(items, urls, launch.domain, terminal, out, err,
                        instance.isPrimary() ? &instance : nullptr);
  }
  // Reached only when no window can be shown.
  return playHeadless(items, urls, out, err);
}

}  // namespace app
