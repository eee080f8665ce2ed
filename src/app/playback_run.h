#pragma once
// A run of the player from the command line, with or without a window.

#include <QStringList>
#include <QTextStream>

namespace platform {
class AlertPresenter;
}
namespace player {
class AppHooks;
class PlayerController;
}  // namespace player

namespace app {

// What a run shows the player through: a window, or nothing.
class PlaybackFrontEnd {
 public:
  virtual ~PlaybackFrontEnd() = default;
  // Wires the front end to the player, before anything is opened; undone by
  // `detach` before the player goes.
  virtual void attach(player::PlayerController& player) = 0;
  virtual void detach(player::PlayerController& player) = 0;
  // Where alerts are shown.
  virtual platform::AlertPresenter& alertPresenter() = 0;
  // The application side of the player; none: the run ends with the playback.
  virtual player::AppHooks* appHooks() { return nullptr; }
};

// Opens `urls` (network URLs, from "-url") or else `items` (paths or URLs)
// through the player controller's list, each in turn (a folder is its media
// files), tells the terminal how each playback goes (playback_printer.h),
// follows a finished single file with its next episode when "AutoPlayNext"
// is on, and returns when nothing follows: 0 when everything
// played, 1 when something could not be opened or played. SIGINT and SIGTERM
// stop the playback (keeping its bookmark) and end the run. Main thread; runs
// the event loop.
int runPlayback(const QStringList& items, const QStringList& urls, PlaybackFrontEnd& frontEnd,
                QTextStream& out, QTextStream& err);

}  // namespace app
