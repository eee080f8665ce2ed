#pragma once
// User-visible texts: Qt's translation with the English text as the key, and
// message formats filled the printf way ("%@" takes a text, see format.h).

#include <QString>

#include "platform/format.h"

namespace platform {

// The translation of `english` for the user's language, or `english` itself.
QString localized(const char* english);

template <class... Args>
QString localizedFormat(const char* englishFormat, const Args&... args) {
  return QString::fromStdString(
      formatString(localized(englishFormat).toStdString(), {FormatArg(args)...}));
}

}  // namespace platform
