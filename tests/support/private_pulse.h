#pragma once
// A PulseAudio server of the test's own, on a socket in a temporary folder,
// with two null sinks: "spdif" (takes AC-3, E-AC-3 and DTS pass-through) and
// "analog" (PCM only, the default). Stopped when the object dies.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class PrivatePulse {
 public:
  PrivatePulse();
  ~PrivatePulse();
  PrivatePulse(const PrivatePulse&) = delete;
  PrivatePulse& operator=(const PrivatePulse&) = delete;

  // "unix:<socket>"; empty when the server did not start.
  QString server() const { return running_ ? QStringLiteral("unix:") + socket() : QString(); }
  qint64 pid() const { return process_.processId(); }
  // Starts the server (again) on the same socket; waits until it answers.
  bool start();
  // Ends the server and waits for it.
  void stop();
  // Runs `pactl ARGS` against this server; its output, or a test failure.
  QString pactl(const QStringList& args) const;

 private:
  QString socket() const { return dir_.filePath(QStringLiteral("pulse.sock")); }

  QTemporaryDir dir_;
  QProcess process_;
  bool running_ = false;
};

}  // namespace testsupport
