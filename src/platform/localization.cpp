/*
 * Looks up `english` under the fixed translation context "Solvimedia".
 */
#include "platform/localization.h"

#include <QCoreApplication>

namespace platform {

QString localized(const char* english) {
  return QCoreApplication::translate("Solvimedia", english);
}

}  // namespace platform
