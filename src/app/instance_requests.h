#pragma once
// What a later launch hands to the running player: its items as absolute
// URLs, file names kept as their bytes.

#include <QList>
#include <QStringList>
#include <QUrl>

#include "platform/single_instance.h"

namespace app {

// The absolute URLs of a launch's items as they are handed over: a text with
// a scheme of two or more letters is a URL; anything else is a path, made
// absolute against this launch's folder (its bytes kept, see fileUrl).
// `urls` ("-url") go first.
QList<QUrl> handOverUrls(const QStringList& items, const QStringList& urls);

}  // namespace app
