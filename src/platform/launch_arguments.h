#pragma once
// Splits the command line into the preference store's argument domain
// ("-key value" pairs), long options ("--help", "--count=3") and the files or
// URLs to open. A lone "--" makes every later argument a file or URL.

#include <QStringList>
#include <QVariantMap>

namespace platform {

struct LaunchArguments {
  QVariantMap domain;      // "-key value": key → value text
  QStringList options;     // "--name" and "--name=value", as given
  QStringList positional;  // files and URLs
};

// `args` excludes the program name.
LaunchArguments parseLaunchArguments(const QStringList& args);

}  // namespace platform
