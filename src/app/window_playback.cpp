#include "app/window_playback.h"

#include <QFileInfo>

#include "app/app_controller.h"
#include "app/terminal_options.h"

namespace app {

int playInWindow(const QStringList& items, const QStringList& urls,
                 const QVariantMap& launchArguments, const TerminalOptions& terminal,
                 QTextStream& out, QTextStream& err, platform::SingleInstance* instance) {
  AppOptions options;
  options.instance = instance;
  options.events = terminal.events;
  options.screenshotFolder = launchArguments.value(QStringLiteral("ScreenshotFolder")).toString();
  if (!options.screenshotFolder.isEmpty()) {
    out << "Screenshots every 2 seconds in "
        << QFileInfo(options.screenshotFolder).absoluteFilePath() << '\n';
    out.flush();
  }
  AppController controller(out, err, options);
  return controller.exec(items, urls);
}

}  // namespace app
