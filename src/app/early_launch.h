#pragma once
// What a launch does before the player starts. A launch that only opens
// files and URLs hands them to a player that already runs, over a bare
// libdbus connection. The small `solvimedia` launcher does this with QtCore
// and libdbus alone, so a hand-over never waits for the player's own
// libraries (the window system, the engine, FFmpeg) to load; anything else
// it leaves to the player, which it then executes in its place.

#include <QStringList>
#include <QTextStream>
#include <optional>

#include "platform/launch_arguments.h"

namespace app {

// Whether a window system is there to connect to ($DISPLAY or
// $WAYLAND_DISPLAY).
bool hasDisplay();

// What a launch opens: its files and folders, and its network URLs ("-url").
struct LaunchItems {
  QStringList items;
  QStringList urls;
};
LaunchItems launchItemsOf(const platform::LaunchArguments& launch);

// A launch that only opens files and URLs (no options, no command) hands
// them to a running player. Its exit status when the running player took
// them; nothing when the full start must decide (no player runs, no bus,
// options or a command).
std::optional<int> handOverBeforeStart(const QStringList& args, QTextStream& out);

// Whether a hand-over before the start met an owner of the instance name
// that never answered: the full start then plays beside it rather than
// asking it again.
bool runningInstanceUnanswered();

// The launcher tells the player it executes what its hand-over found, so
// that the player does not ask again: "undecided" or "unanswered".
inline constexpr char kEarlyHandOverVariable[] = "SOLVIMEDIA_EARLY_HAND_OVER";
// In the player: whether the launcher already tried the hand-over (its
// finding is then taken over). The variable is cleared, so that programs the
// player starts do not inherit it.
bool takeLauncherHandOver();
// In the launcher: passes the finding on to the player.
void passHandOverToPlayer();

}  // namespace app
