// solvimedia --script COMMAND [ARGUMENT]: runs a script command in the
// running player and prints its result.
#include <QLocale>

#include "app/subcommands.h"
#include "platform/single_instance.h"

namespace app {

// Returns 2 for wrong usage, 1 when the command could not be run (its error text printed), else 0.
int runScriptClient(const QStringList& args, QTextStream& out, QTextStream& err) {
  if (args.isEmpty() || args.size() > 2) {
    err << "Usage: solvimedia --script COMMAND [ARGUMENT]\n"
           "  (a command of several words is one argument: --script \"current time\")\n";
    return 2;
  }
  std::optional<QVariant> argument;
  if (args.size() == 2) {
    bool isNumber = false;
    // The C locale reads '.' as the decimal point whatever the user's locale: "12.5" is sent as
    // the double 12.5, while "1,5" is not a number and goes as text.
    const double number = QLocale::c().toDouble(args[1], &isNumber);
    argument = isNumber ? QVariant(number) : QVariant(args[1]);
  }
  QString error;
  const std::optional<QVariant> result = platform::sendScriptCommand(args[0], argument, &error);
  if (!result) {
    err << "solvimedia: " << error << '\n';
    return 1;
  }
  // Doubles print in their shortest round-trip form, so 30.0 prints "30"; an invalid result, from
  // a command with no value, prints nothing.
  if (result->metaType().id() == QMetaType::Double) {
    out << QString::number(result->toDouble(), 'g', QLocale::FloatingPointShortest) << '\n';
  } else if (result->isValid()) {
    out << result->toString() << '\n';
  }
  return 0;
}

}  // namespace app
