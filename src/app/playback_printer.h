#pragma once
// What a playback run tells the terminal it was started from. By default a
// few plain lines: the file's name and length when it starts, one progress
// line rewritten in place while it plays (only on a terminal), and how it
// ended. With "--events", one line per playback notification instead, with
// its userInfo (for scripts and tests). Failures are said by the alerts.
//
// Threads: main thread.

#include <QString>
#include <QTextStream>

#include "platform/notification_center.h"

namespace player {
class PlayerController;
}

namespace app {

// "hh:mm:ss" of whole seconds.
QString terminalTime(double seconds);

class PlaybackPrinter {
 public:
  // `tty`: `out` is a terminal, where the progress line is rewritten in place.
  PlaybackPrinter(player::PlayerController& player, QTextStream& out, bool events, bool tty);
  ~PlaybackPrinter();
  PlaybackPrinter(const PlaybackPrinter&) = delete;
  PlaybackPrinter& operator=(const PlaybackPrinter&) = delete;

  // Whether standard output is a terminal.
  static bool stdoutIsTerminal();

 private:
  void onNotification(const platform::Notification& n);
  void endProgressLine();

  player::PlayerController& player_;
  QTextStream& out_;
  bool events_;
  bool tty_;
  platform::NotificationCenter::ObserverId observer_{};
  QString name_;          // of the media being played
  double length_ = 0;     // seconds, 0 when not known
  double time_ = 0;       // the last position shown
  bool started_ = false;  // the playback started (a failure never does)
  bool progressShown_ = false;
  qint64 lastSecond_ = -1;
};

}  // namespace app
