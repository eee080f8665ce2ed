// "solvimedia --next-episode FILE" and "--previous-episode FILE" as a script runs them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The status is -1 when the process did not exit normally, so a crash or kill can never pass as
// status 0 or 1.
struct ProcessResult {
  int status;
  QString out;
  QString err;
};

// Runs SOLVIMEDIA_BINARY inside workingDir, so a relative FILE resolves against the test folder.
// It waits at most 30 s; on a timeout the failure is recorded, but whatever output was read is
// still returned.
ProcessResult solvimedia(const QStringList& args, const QString& workingDir) {
  QProcess p;
  p.setWorkingDirectory(workingDir);
  p.start(SOLVIMEDIA_BINARY, args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

class EpisodeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The season folder has a non-ASCII name, which checks that UTF-8 paths reach the program and
    // come back unchanged.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("第1季"));
    // The files stay empty, because only their names matter. The .srt beside S01E10 must not be
    // taken for an episode. S02E01 shares the folder, so going to the next or previous season
    // stays inside one listing.
    for (const char* name : {"第1季/Show S01E09.mkv", "第1季/Show S01E10.mkv",
                             "第1季/Show S01E10.srt", "第1季/Show S02E01.mkv"}) {
      QFile file(dir_.filePath(name));
      // Opening for writing creates the empty file, and QFile closes it when it leaves scope at
      // the end of each pass.
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  // Builds an absolute path inside the temporary folder, decoding the name as UTF-8 so that 第1季
  // survives.
  QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  // Each test gets a fresh folder, which is deleted together with the fixture.
  QTemporaryDir dir_;
};

TEST_F(EpisodeCommands, PrintThePathFoundOrNothing) {
  struct Row {
    const char* name;
    const char* option;
    QString file;
    QString found;  // empty: nothing found
  };
  const Row rows[] = {
      {"next", "--next-episode", path("第1季/Show S01E09.mkv"), path("第1季/Show S01E10.mkv")},
      {"next season", "--next-episode", path("第1季/Show S01E10.mkv"),
       path("第1季/Show S02E01.mkv")},
      {"previous", "--previous-episode", path("第1季/Show S01E10.mkv"),
       path("第1季/Show S01E09.mkv")},
      {"previous season", "--previous-episode", path("第1季/Show S02E01.mkv"),
       path("第1季/Show S01E10.mkv")},
      {"relative to the working folder", "--next-episode", "第1季/Show S01E09.mkv",
       path("第1季/Show S01E10.mkv")},
      {"file URL", "--previous-episode",
       QUrl::fromLocalFile(path("第1季/Show S01E10.mkv")).toString(),
       path("第1季/Show S01E09.mkv")},
      {"last episode", "--next-episode", path("第1季/Show S02E01.mkv"), ""},
      {"first episode", "--previous-episode", path("第1季/Show S01E09.mkv"), ""},
      {"missing folder", "--next-episode", path("missing/Show S01E09.mkv"), ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The working folder is the temporary folder, so the "relative to the working folder" row
    // resolves as 第1季/Show S01E09.mkv inside it.
    const ProcessResult run = solvimedia({row.option, row.file}, dir_.path());
    // A found episode gives status 0 and nothing found gives 1. For example, "last episode" starts
    // from S02E01, has no successor, and so expects status 1.
    EXPECT_EQ(run.status, row.found.isEmpty() ? 1 : 0);
    // The answer is always printed as an absolute path plus a newline, even when FILE was relative
    // or a file URL.
    EXPECT_EQ(run.out, row.found.isEmpty() ? QString() : row.found + '\n');
    // Finding nothing is not reported as an error, so stderr stays empty in every row.
    EXPECT_EQ(run.err, QString());
  }
}

TEST_F(EpisodeCommands, BadArgumentsAreReported) {
  struct Row {
    const char* name;
    QStringList args;
    int status;
    const char* message;
  };
  // Wrong argument counts are usage errors with status 2. A remote URL is well-formed usage that
  // cannot be served, so it gives 1.
  const Row rows[] = {
      {"no file", {"--next-episode"}, 2, "--next-episode takes one FILE"},
      {"two files",
       {"--previous-episode", "a.mkv", "b.mkv"},
       2,
       "--previous-episode takes one FILE"},
      {"remote URL",
       {"--next-episode", "https://example.invalid/Show S01E09.mkv"},
       1,
       "Next/Previous is only supported on local media"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ProcessResult run = solvimedia(row.args, dir_.path());
    EXPECT_EQ(run.status, row.status);
    // On any of these failures the result goes only to stderr, and stdout stays empty.
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.contains(row.message)) << run.err.toStdString();
  }
}

TEST_F(EpisodeCommands, AreListedInTheHelp) {
  const ProcessResult help = solvimedia({"--help"}, dir_.path());
  EXPECT_TRUE(help.out.contains("--next-episode FILE"));
  EXPECT_TRUE(help.out.contains("--previous-episode FILE"));
}

}  // namespace
