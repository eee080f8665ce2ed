#pragma once
// Runs the real solvimedia binary and collects what it printed.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProcessResult {
  int status;  // exit code, or -1 when it crashed or hung
  QString out;
  QString err;
};

inline ProcessResult runSolvimedia(
    const QStringList& args, const QString& workingDir = {},
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
  p.setProcessEnvironment(env);
  p.start(SOLVIMEDIA_BINARY, args);
  const bool finished = p.waitForFinished(60000);
  EXPECT_TRUE(finished) << "solvimedia " << args.join(' ').toStdString() << " did not finish";
  if (!finished) p.kill();
  return {finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace testsupport

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArrayList>
#include <chrono>
#include <vector>

namespace testsupport {

// Runs the binary with arguments given as raw bytes (file names that are not
// UTF-8 cannot go through QProcess, which encodes its arguments as text).
// `prefix` runs first (e.g. setpriv); the binary and `args` follow it.
// Times out after `timeout` (status -1).
inline ProcessResult runSolvimediaBytes(
    const QByteArrayList& args, std::chrono::milliseconds timeout = std::chrono::seconds(60),
    const QByteArrayList& prefix = {}) {
  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {-1, {}, {}};
  QByteArrayList all = prefix;
  all << QByteArray(SOLVIMEDIA_BINARY);
  all << args;
  std::vector<char*> argv;
  for (QByteArray& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  QByteArray out, err;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool outOpen = true, errOpen = true, timedOut = false;
  while (outOpen || errOpen) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                     {errOpen ? errPipe[0] : -1, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : err).append(buffer, n);
      } else {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
  }
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  EXPECT_FALSE(timedOut) << "solvimedia " << args.join(' ').toStdString() << " did not finish";
  const int code = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return {code, QString::fromUtf8(out), QString::fromUtf8(err)};
}

}  // namespace testsupport
