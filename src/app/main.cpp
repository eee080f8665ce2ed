#include <sys/prctl.h>

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "app/application.h"
#include "app/command_line.h"
#include "app/early_launch.h"
#include "platform/file_names.h"
#include "platform/log.h"
#include "platform/start_trace.h"

int main(int argc, char** argv) {
  platform::beginStartTrace();
  // The process keeps the name people know it by ("pkill solvimedia"),
  // although the launcher executed this program in its place.
  prctl(PR_SET_NAME, "solvimedia");
  QTextStream out(stdout);
  QTextStream err(stderr);
  // Only a launch that would show windows can find a player to hand over to;
  // the launcher has usually asked already.
  if (!app::takeLauncherHandOver() && app::hasDisplay()) {
    const QStringList args = platform::decodeArguments(argc, argv);
    if (const std::optional<int> status = app::handOverBeforeStart(args, out)) return *status;
  }
  const auto application = app::makeApplication(argc, argv);
  if (app::canShowWindows()) platform::markStart(platform::start_stage::kWindowSystem);
  QCoreApplication::setApplicationName(QStringLiteral("Solvimedia"));
  // File names are bytes: decoded so that every one reaches its file again
  // (QCoreApplication::arguments() would turn bytes that are not UTF-8 into
  // U+FFFD); after the application took its own options.
  const QStringList args = platform::decodeArguments(argc, argv);
  const int status = app::runCommandLine(args, out, err);
  out.flush();
  err.flush();
  platform::Logger::shared().flush();
  return status;
}
