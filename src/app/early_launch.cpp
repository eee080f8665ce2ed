/*
 * Decides before the player starts whether a launch's files and URLs go to a running instance, and
 * carries that finding from the launcher to the player through an environment variable.
 * handOverBeforeStart gives up on any option; otherwise it turns the items into URLs and offers
 * them. An unanswered owner is remembered in a file-wide flag, which the remaining functions read
 * or set.
 */
#include "app/early_launch.h"

#include <QUrl>

#include "app/instance_requests.h"
#include "app/terminal_options.h"
#include "platform/early_hand_over.h"
#include "platform/single_instance.h"

namespace app {

namespace {

// Set by an Unanswered hand-over or by the launcher's variable; read by runningInstanceUnanswered
// and passHandOverToPlayer.
bool unanswered = false;

}  // namespace

bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

LaunchItems launchItemsOf(const platform::LaunchArguments& launch) {
  LaunchItems result;
  for (const char* key : {"url", "file"}) {
    const QString value = launch.domain.value(QLatin1String(key)).toString();
    if (!value.isEmpty()) result.items << value;
  }
  result.items << launch.positional;
  const QString url = launch.domain.value(QStringLiteral("url")).toString();
  // The url value is removed from items wherever it came from (the url key or a positional) and
  // kept only in urls, so it is not handed over twice; url "x" with positional "x" leaves no "x"
  // in items.
  result.items.removeAll(url);
  if (!url.isEmpty()) result.urls << url;
  return result;
}

std::optional<int> handOverBeforeStart(const QStringList& arguments, QTextStream& out) {
  QStringList args = arguments;
  takeTerminalOptions(args);
  // Options and commands ("--probe") are the player's to read.
  const platform::LaunchArguments launch = platform::parseLaunchArguments(args);
  if (!launch.options.isEmpty()) return std::nullopt;
  const LaunchItems open = launchItemsOf(launch);
  if (open.items.isEmpty() && open.urls.isEmpty()) return std::nullopt;
  QStringList texts;
  for (const QUrl& url : handOverUrls(open.items, open.urls)) {
    texts << url.toString(QUrl::FullyEncoded);
  }
  switch (platform::handOverToRunningInstance(texts, platform::kHandOverTimeoutMs)) {
    case platform::EarlyHandOver::Taken:
      out << "Handed to the running Solvimedia\n";
      return 0;
    case platform::EarlyHandOver::Unanswered:
      unanswered = true;
      return std::nullopt;
    case platform::EarlyHandOver::Undecided:
      return std::nullopt;
  }
  return std::nullopt;
}

bool runningInstanceUnanswered() { return unanswered; }

bool takeLauncherHandOver() {
  const QByteArray finding = qgetenv(kEarlyHandOverVariable);
  qunsetenv(kEarlyHandOverVariable);
  if (finding.isEmpty()) return false;
  // Any non-empty value other than "unanswered" counts as undecided.
  unanswered = finding == "unanswered";
  return true;
}

void passHandOverToPlayer() {
  qputenv(kEarlyHandOverVariable, unanswered ? "unanswered" : "undecided");
}

}  // namespace app
