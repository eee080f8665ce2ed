#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "app/application.h"
#include "app/command_line.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  const auto application = app::makeApplication(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Solvimedia"));
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  const int status = app::runCommandLine(args, out, err);
  out.flush();
  err.flush();
  platform::Logger::shared().flush();
  return status;
}
