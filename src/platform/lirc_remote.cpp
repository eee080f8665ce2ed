/*
 * Turns lircd's socket lines into button press, release and hold events. readLines splits the
 * stream into lines for line(), which starts a press on a zero repeat count or a different button,
 * emits the hold variant once a press has lasted kHoldDelayMs, and restarts the single-shot
 * release timer on each line. released() runs when that timer runs out, when the socket
 * disconnects, or when another button arrives, and emits either the hold's release or a press and
 * release pair.
 */
#include "platform/lirc_remote.h"

#include <QDateTime>
#include <QList>

#include "platform/log.h"

namespace platform {
namespace {

std::int32_t buttonCode(const QByteArray& name) {
  if (name == "KEY_UP") return 1;
  if (name == "KEY_DOWN") return 2;
  if (name == "KEY_LEFT") return 3;
  if (name == "KEY_RIGHT") return 4;
  if (name == "KEY_OK" || name == "KEY_ENTER" || name == "KEY_SELECT") return 5;
  if (name == "KEY_MENU") return 6;
  if (name == "KEY_PLAY" || name == "KEY_PLAYPAUSE" || name == "KEY_PAUSE") return 7;
  return 0;
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

QString LircRemote::defaultSocketPath() {
  const QString path = qEnvironmentVariable("LIRC_SOCKET_PATH");
  return path.isEmpty() ? QStringLiteral("/var/run/lirc/lircd") : path;
}

LircRemote::LircRemote(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
  releaseTimer_.setSingleShot(true);
  releaseTimer_.setInterval(kReleaseGapMs);
  connect(&releaseTimer_, &QTimer::timeout, this, &LircRemote::released);
  connect(&socket_, &QLocalSocket::readyRead, this, &LircRemote::readLines);
  connect(&socket_, &QLocalSocket::disconnected, this, [this] {
    // A lost connection ends the current press as if its lines had stopped.
    if (button_ != 0) released();
  });
}

LircRemote::~LircRemote() { stopRemoteControl(); }

bool LircRemote::startRemoteControl() {
  if (isStarted()) return true;
  socket_.connectToServer(socketPath_, QIODevice::ReadOnly);
  if (!socket_.waitForConnected(1000)) {
    SV_LOG_INFO("The remote control is not reachable at %@: %@", socketPath_,
                socket_.errorString());
    socket_.abort();
    return false;
  }
  return true;
}

// Clears the held button without emitting its release.
void LircRemote::stopRemoteControl() {
  releaseTimer_.stop();
  button_ = 0;
  holding_ = false;
  pending_.clear();
  socket_.abort();
}

bool LircRemote::isStarted() const { return socket_.state() == QLocalSocket::ConnectedState; }

void LircRemote::readLines() {
  pending_ += socket_.readAll();
  qsizetype end;
  while ((end = pending_.indexOf('\n')) >= 0) {
    line(pending_.left(end));
    // An unfinished last line stays in pending_ until the rest arrives.
    pending_.remove(0, end + 1);
  }
  // lircd's lines are short; a peer that never ends one is not kept.
  if (pending_.size() > kMaxLineBytes) pending_.clear();
}

void LircRemote::line(const QByteArray& text) {
  const QList<QByteArray> fields = text.simplified().split(' ');
  if (fields.size() < 3) return;
  bool ok = false;
  // E.g. "<code> 01 KEY_UP <remote>" gives repeat 1 and button 1: a repeat of the press already
  // down.
  const int repeat = fields[1].toInt(&ok, 16);
  const std::int32_t button = buttonCode(fields[2]);
  if (!ok || button == 0) return;
  // A new press (or another button before the last one's release).
  if (repeat == 0 || button != button_) {
    if (button_ != 0) released();
    button_ = button;
    holding_ = false;
    pressedAtMs_ = nowMs();
  } else if (!holding_ && nowMs() - pressedAtMs_ >= kHoldDelayMs) {
    holding_ = true;
    emit buttonEvent(button_ | kHold, true);
  }
  releaseTimer_.start();
}

void LircRemote::released() {
  releaseTimer_.stop();
  const std::int32_t button = button_;
  if (button == 0) return;
  button_ = 0;
  if (holding_) {
    holding_ = false;
    emit buttonEvent(button | kHold, false);
    return;
  }
  emit buttonEvent(button, true);
  emit buttonEvent(button, false);
}

}  // namespace platform
