// solvimedia --print-engine-options [FILE|URL]: the engine options that the
// current preferences give, after the steps of opening FILE that need no
// window. For users and support: "why does my subtitle look like this?"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/subcommands.h"
#include "parameters/parameter_manager.h"
#include "parameters/preference_parameters.h"
#include "platform/file_names.h"
#include "platform/paths.h"
#include "platform/preferences.h"

namespace app {

int printEngineOptions(const QStringList& args, QTextStream& out, QTextStream& err) {
  if (args.size() > 1) {
    err << "solvimedia: --print-engine-options takes at most one file or URL\n";
    return 2;
  }
  platform::Preferences& prefs = platform::Preferences::standard();

  parameters::ParameterManager pm;
  pm.setDebug(prefs.boolForKey("LogMode"));
  pm.setThreads(parameters::boundedThreadCount(prefs));
  parameters::fillParametersFromPreferences(pm, prefs, {});

  if (!args.isEmpty()) {
    const QString item = args.first();
    QUrl media = QUrl(item, QUrl::StrictMode);
    if (!media.isValid() || media.scheme().size() < 2) {
      const QFileInfo info(QDir::current(), platform::expandTilde(item));
      if (!info.exists()) {
        err << "solvimedia: no such file or folder: " << item << '\n';
        return 1;
      }
      media = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    pm.setCache(parameters::cacheSizeForMedia(media, prefs));
  }

  for (const parameters::MpvOption& option : pm.mpvOptionArray()) out << option.toText() << '\n';
  return 0;
}

}  // namespace app
