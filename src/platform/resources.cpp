/*
 * Picks the first existing of two places for a resource, preferring the installed layout over the
 * source tree.
 */
#include "platform/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

QString resourcePath(const QString& relative) {
  const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                            QStringLiteral("/../share/solvimedia/") + relative);
  if (QFileInfo::exists(installed)) return installed;
  const QString source = QStringLiteral(SOLVIMEDIA_SOURCE_RESOURCES "/") + relative;
  if (QFileInfo::exists(source)) return source;
  // When neither exists, the installed path is returned anyway.
  return installed;
}

}  // namespace platform
