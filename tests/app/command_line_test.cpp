// The solvimedia binary as a user runs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/solvimedia_process.h"

namespace {

using testsupport::ProcessResult;

ProcessResult solvimedia(const QStringList& args, const QString& workingDir = {}) {
  return testsupport::runSolvimedia(args, workingDir);
}

TEST(CommandLine, AnswersHelpAndVersion) {
  const ProcessResult help = solvimedia({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: solvimedia")) << help.out.toStdString();
  const ProcessResult version = solvimedia({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.contains(QRegularExpression("^Solvimedia \\d+\\.\\d+\\.\\d+\n$")))
      << version.out.toStdString();
}

TEST(CommandLine, SaysWhatItWouldOpen) {
  QTemporaryDir dir;
  QFile clip(dir.path() + "/第02話 clip.mkv");
  ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
  clip.close();
  const ProcessResult run = solvimedia({"第02話 clip.mkv", "https://example.invalid/watch?v=1",
                                        "-url", "rtmp://example.invalid/live", dir.path()},
                                       dir.path());
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out,
            "Would open URL: rtmp://example.invalid/live\n"
            "Would open file: " +
                dir.path() +
                "/第02話 clip.mkv\n"
                "Would open URL: https://example.invalid/watch?v=1\n"
                "Would open folder: " +
                dir.path() + "\n");
}

TEST(CommandLine, MissingFilesAndUnknownOptionsAreReported) {
  const ProcessResult missing = solvimedia({"/nonexistent/clip.mkv"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.contains("no such file or folder: /nonexistent/clip.mkv"));
  const ProcessResult unknown = solvimedia({"--frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.err.contains("unknown option '--frobnicate'"));
}

TEST(CommandLine, NothingToOpenIsNotAnError) {
  const ProcessResult run = solvimedia({});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.contains("nothing to open"));
}

}  // namespace
