#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "app/application.h"
#include "app/command_line.h"
#include "platform/file_names.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  const auto application = app::makeApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Solvimedia"));
  QTextStream out(stdout);
  QTextStream err(stderr);
  // File names are bytes: decoded so that every one reaches its file again
  // (QCoreApplication::arguments() would turn bytes that are not UTF-8 into U+FFFD).
  const QStringList args = platform::decodeArguments(argc, argv);
  const int status = app::runCommandLine(args, out, err);
  out.flush();
  err.flush();
  platform::Logger::shared().flush();
  return status;
}
