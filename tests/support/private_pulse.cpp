/*
 * Runs a pulseaudio daemon of the object's own, with HOME, the XDG runtime folder and the config
 * folder all inside the temporary folder, and its socket there too. start() first ends any earlier
 * run, launches the daemon, then polls it with pactl until it answers; stop() ends it and removes
 * the socket so a later start() can bind the same path. pactl() talks to the same socket, and
 * server() stays empty until start() has set running_.
 */
#include "support/private_pulse.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

namespace testsupport {

PrivatePulse::PrivatePulse() { start(); }

PrivatePulse::~PrivatePulse() { stop(); }

bool PrivatePulse::start() {
  // Ending a running daemon first lets a test call start() again to restart the server on the same
  // socket.
  stop();
  QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
  // The runtime folder is made owner-only (0700), as the XDG runtime folder rules ask.
  QFile::setPermissions(dir_.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), dir_.path());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("runtime")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
  // Off the session bus, where another sound server may hold its name.
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  process_.setProcessEnvironment(env);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setStandardOutputFile(QProcess::nullDevice());
  // "-n" skips the default script, so only the modules listed here load; auth-anonymous lets pactl
  // connect without a cookie, and an idle time of -1 keeps the daemon up with no clients.
  process_.start(
      QStringLiteral("pulseaudio"),
      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--log-level=error",
       "-L", QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket()),
       "-L", "module-device-restore", "-L",
       "module-null-sink sink_name=spdif formats=pcm;ac3-iec61937;eac3-iec61937;dts-iec61937", "-L",
       "module-null-sink sink_name=analog"});
  if (!process_.waitForStarted(10000)) {
    ADD_FAILURE() << "pulseaudio did not start";
    return false;
  }
  // Set before probing, because server() returns an empty string until running_ is true.
  running_ = true;
  // Ready once pactl gets an answer.
  for (int i = 0; i < 200; ++i) {
    QProcess probe;
    QProcessEnvironment probeEnv = QProcessEnvironment::systemEnvironment();
    probeEnv.insert(QStringLiteral("PULSE_SERVER"), server());
    probe.setProcessEnvironment(probeEnv);
    probe.start(QStringLiteral("pactl"), {"set-default-sink", "analog"});
    if (probe.waitForFinished(5000) && probe.exitCode() == 0) return true;
    QThread::msleep(50);
  }
  ADD_FAILURE() << "pulseaudio did not answer";
  return false;
}

void PrivatePulse::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  // terminate() first; kill() only if the daemon has not ended within 10 s.
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
  running_ = false;
  QFile::remove(socket());
}

QString PrivatePulse::pactl(const QStringList& args) const {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket());
  process.setProcessEnvironment(env);
  process.start(QStringLiteral("pactl"), args);
  if (!process.waitForFinished(10000) || process.exitCode() != 0) {
    ADD_FAILURE() << "pactl " << args.join(' ').toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace testsupport
