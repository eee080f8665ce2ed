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
