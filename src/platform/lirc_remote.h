#pragma once
// An infrared remote control through LIRC: reads the button lines lircd
// writes to its socket ("<code> <repeat> <button> <remote>", the repeat
// count in hexadecimal, one line every ~0.1 s while a button is held) and
// reports the remote's buttons with a pressed/released flag, as a remote
// listener with hold variants does:
//   - a short press: (button, pressed) then (button, released) when the
//     lines stop;
//   - a button held past kHoldDelayMs: (button + kHold, pressed) while it is
//     held, (button + kHold, released) when the lines stop.
// Buttons: KEY_UP 1, KEY_DOWN 2, KEY_LEFT 3, KEY_RIGHT 4, KEY_OK / KEY_ENTER /
// KEY_SELECT 5 (Center), KEY_MENU 6, KEY_PLAY / KEY_PLAYPAUSE / KEY_PAUSE 7;
// other buttons are ignored.
//
// Threads: main thread (a QLocalSocket on the caller's event loop).
// Failures: no lircd socket leaves the listener stopped, with one
// information line; a lircd that goes away stops it.

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

namespace platform {

class LircRemote : public QObject {
  Q_OBJECT
 public:
  static constexpr std::int32_t kHold = 0x10000;
  // The lines stop for this long: the button was released.
  static constexpr int kReleaseGapMs = 250;
  // Held this long: the hold variant.
  static constexpr int kHoldDelayMs = 500;
  // A longer line is dropped: lircd's are a few dozen bytes.
  static constexpr qsizetype kMaxLineBytes = 4096;

  // $LIRC_SOCKET_PATH, else lircd's usual socket.
  static QString defaultSocketPath();

  explicit LircRemote(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
  ~LircRemote() override;

  // Connects to lircd (waits at most one second); true when connected.
  bool startRemoteControl();
  void stopRemoteControl();
  bool isStarted() const;
  // The remote model last seen; LIRC remotes have no model numbers: 0.
  int lastSeenModel() const { return 0; }

 signals:
  void buttonEvent(std::int32_t button, bool pressed);

 private:
  void readLines();
  void line(const QByteArray& text);
  void released();

  QString socketPath_;
  QLocalSocket socket_;
  QByteArray pending_;
  QTimer releaseTimer_;
  std::int32_t button_ = 0;  // the button down, 0 = none
  bool holding_ = false;
  qint64 pressedAtMs_ = 0;
};

}  // namespace platform
