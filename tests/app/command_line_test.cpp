// The solvimedia binary as a user runs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/solvimedia_process.h"

namespace {

using testsupport::ProcessResult;

// Forwards to the shared runner, so each test passes only its arguments and an optional working
// folder, which is left empty by default.
ProcessResult solvimedia(const QStringList& args, const QString& workingDir = {}) {
  return testsupport::runSolvimedia(args, workingDir);
}

TEST(CommandLine, AnswersHelpAndVersion) {
  const ProcessResult help = solvimedia({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: solvimedia")) << help.out.toStdString();
  const ProcessResult version = solvimedia({"--version"});
  EXPECT_EQ(version.status, 0);
  // The whole of stdout must be a single version line of three dot-separated numbers followed by a
  // newline, such as "Solvimedia 2.0.13".
  EXPECT_TRUE(version.out.contains(QRegularExpression("^Solvimedia \\d+\\.\\d+\\.\\d+\n$")))
      << version.out.toStdString();
}

TEST(CommandLine, UnknownOptionsAreReported) {
  const ProcessResult unknown = solvimedia({"--frobnicate"});
  // An unknown option is a usage error with status 2, and the message quotes the option exactly as
  // it was given.
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.err.contains("unknown option '--frobnicate'"));
}

TEST(CommandLine, NothingToOpenWithoutADisplayIsNotAnError) {
  // With a display, nothing to open is the start window.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Both variables go, so that neither an X11 nor a Wayland display can be found; removing only
  // one would still leave the other.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  // No arguments and no working folder, with the stripped environment as the third argument.
  const ProcessResult run = testsupport::runSolvimedia({}, {}, env);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.contains("nothing to open"));
}

}  // namespace
