/*
 * Recovers an argument's original bytes by scanning the process's NUL-separated command line for
 * the first non-empty entry that decodes to the same string, otherwise re-encoding the string.
 */
#include "app/native_argument.h"

#include <QFile>
#include <QList>

namespace app {

QByteArray nativeArgument(const QString& arg) {
  QFile cmdline(QStringLiteral("/proc/self/cmdline"));
  if (cmdline.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> raw = cmdline.readAll().split('\0');
    for (const QByteArray& bytes : raw) {
      if (!bytes.isEmpty() && QFile::decodeName(bytes) == arg) return bytes;
    }
  }
  return QFile::encodeName(arg);
}

}  // namespace app
