/*
 * Walks the arguments once, sorting each into domain pairs, long options or positional entries; a
 * lone "--" switches every later argument to positional.
 */
#include "platform/launch_arguments.h"

namespace platform {

LaunchArguments parseLaunchArguments(const QStringList& args) {
  LaunchArguments out;
  bool onlyPositional = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (onlyPositional) {
      out.positional << arg;
    } else if (arg == QLatin1String("--")) {
      onlyPositional = true;
    } else if (arg.startsWith(QLatin1String("--"))) {
      out.options << arg;
    } else if (arg.size() > 1 && arg[0] == QLatin1Char('-') && arg[1].isLetter()) {
      // "-key value"; a trailing "-key" without a value sets nothing.
      if (i + 1 < args.size()) out.domain.insert(arg.mid(1), args[++i]);
    } else {
      out.positional << arg;
    }
  }
  return out;
}

}  // namespace platform
