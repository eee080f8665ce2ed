#include "app/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>

#include "app/command_line.h"
#include "app/early_launch.h"

namespace app {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
  const char* command = nullptr;
  for (int i = 1; i < argc && !command; ++i) {
    if (!std::strcmp(argv[i], "--")) break;
    if (isSubcommand(argv[i])) command = argv[i];
  }
  if (command && !std::strcmp(command, "--contact-sheet")) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay()) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return std::make_unique<QGuiApplication>(argc, argv);
  }
  if (command || !hasDisplay()) return std::make_unique<QCoreApplication>(argc, argv);
  // No GL share context is asked for here: a playback drawn in memory never
  // loads the GL driver, and one drawn through OpenGL makes its own.
  return std::make_unique<QApplication>(argc, argv);
}

bool canShowWindows() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

}  // namespace app
