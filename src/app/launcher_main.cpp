// The `solvimedia` command. A launch that only opens files while a player
// runs hands them over and exits, having loaded QtCore and libdbus alone;
// any other launch executes the player (solvimedia-player) in this process,
// with the same arguments.
#include <time.h>
#include <unistd.h>

#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/early_launch.h"
#include "platform/file_names.h"
#include "platform/start_trace.h"

namespace {

// The player next to the launcher (a build folder), or where an install
// puts it (bin/../libexec).
std::string playerPath() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path folder = error ? fs::path(".") : self.parent_path();
  for (const fs::path& candidate :
       {folder / "solvimedia-player", folder / ".." / "libexec" / "solvimedia-player"}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal();
  }
  return (folder / "solvimedia-player").string();
}

}  // namespace

int main(int argc, char** argv) {
  // The player's start trace counts from here.
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const std::string startNs =
      std::to_string(static_cast<long long>(start.tv_sec) * 1'000'000'000LL + start.tv_nsec);
  ::setenv(platform::kStartTimeVariable, startNs.c_str(), 1);
  if (app::hasDisplay()) {
    QTextStream out(stdout);
    const QStringList args = platform::decodeArguments(argc, argv);
    if (const std::optional<int> status = app::handOverBeforeStart(args, out)) return *status;
    app::passHandOverToPlayer();
  }
  const std::string player = playerPath();
  ::execv(player.c_str(), argv);
  std::fprintf(stderr, "solvimedia: cannot start the player %s: %s\n", player.c_str(),
               std::strerror(errno));
  return 127;
}
