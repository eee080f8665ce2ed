/*
 * Runs the shared Logger against a throwaway home with console output off, and stops the file
 * logger after each test so the next starts fresh. The tests pin down the file rules. A launch
 * renames the last Solvimedia.log to Solvimedia.1.log and keeps no older file. Files stay at or
 * under 262144 bytes. Error lines are on disk when the call returns and come after earlier info
 * lines. Lines from many threads arrive whole, and an unwritable folder or full disk costs only
 * the file.
 */
#include "platform/log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <thread>
#include <vector>

#include "support/temp_home.h"

namespace {

using platform::Logger;

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty, so a missing log fails the contains checks
  // instead of the helper.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { Logger::shared().setConsoleEnabled(false); }
  void TearDown() override { Logger::shared().stopFileLogger(); }
  testsupport::TempHome home_;
  // home_ is declared first, so it is constructed before this initializer reads its state folder.
  QString folder_ = home_.stateHome() + "/Solvimedia";
};

TEST_F(LogTest, EachLaunchRollsThePreviousFileAsideAndKeepsOneOldFile) {
  ASSERT_TRUE(QDir().mkpath(folder_));
  QFile old(folder_ + "/Solvimedia.log");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("line of the launch before\n");
  old.close();
  QFile older(folder_ + "/Solvimedia.1.log");
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write("line of two launches ago\n");
  older.close();

  // startFileLogger gives the new file's path, or nothing when the folder cannot be used.
  const auto path = Logger::shared().startFileLogger(folder_);
  ASSERT_TRUE(path);
  SV_LOG_INFO("first line of this launch");
  // Info lines are not guaranteed on disk yet, so the file is flushed before it is read.
  Logger::shared().flush();

  EXPECT_TRUE(readAll(*path).contains("first line of this launch"));
  EXPECT_FALSE(readAll(*path).contains("launch before"));
  EXPECT_TRUE(readAll(folder_ + "/Solvimedia.1.log").contains("launch before"));
  // Exactly two files remain: the new log and the one rolled aside; the file from two launches ago
  // was replaced, not kept under a third name.
  EXPECT_EQ(QDir(folder_).entryList(QDir::Files).size(), 2);
  EXPECT_EQ(Logger::shared().logFiles(),
            (QStringList{folder_ + "/Solvimedia.log", folder_ + "/Solvimedia.1.log"}));
}

TEST_F(LogTest, FilesNeverGrowPastTheCap) {
  const auto path = Logger::shared().startFileLogger(folder_);
  ASSERT_TRUE(path);
  const std::string filler(200, 'x');
  // With each line a little over 200 bytes, 4000 of them far exceed the cap within one launch, so
  // the limit must hold while writing, and the newest line must still land in the current file.
  for (int i = 0; i < 4000; ++i) SV_LOG_INFO("line %d %s", i, filler);  // about 1 MB
  SV_LOG_INFO("the very last line");
  Logger::shared().flush();
  const QStringList files = QDir(folder_).entryList(QDir::Files);
  EXPECT_EQ(files.size(), 2);
  for (const QString& f : files) EXPECT_LE(QFileInfo(folder_ + "/" + f).size(), 262144);
  EXPECT_TRUE(readAll(*path).contains("the very last line"));
}

TEST_F(LogTest, ErrorsAreWrittenBeforeTheCallReturnsAndAfterEarlierInfoLines) {
  const auto path = Logger::shared().startFileLogger(folder_);
  ASSERT_TRUE(path);
  for (int i = 0; i < 100; ++i) SV_LOG_INFO("info %d", i);
  SV_LOG_ERROR("an error: %@", "details");
  // No flush: the error call itself waited for the file.
  const QByteArray text = readAll(*path);
  const auto lastInfo = text.indexOf("info 99");
  const auto error = text.indexOf("an error: details");
  ASSERT_GE(lastInfo, 0);
  ASSERT_GE(error, 0);
  EXPECT_LT(lastInfo, error);
  // The level appears as the word error between spaces in the written line.
  EXPECT_TRUE(text.contains(" error "));
}

TEST_F(LogTest, EngineErrorsUseTheCheckErrorLine) {
  const auto path = Logger::shared().startFileLogger(folder_);
  ASSERT_TRUE(path);
  platform::logEngineError("option not found");
  const QByteArray text = readAll(*path);
  // No flush precedes the read, so engine errors are also on disk when the call returns.
  EXPECT_TRUE(text.contains("void check_error(int): mpv API error: option not found"))
      << text.data();
}

TEST_F(LogTest, LinesFromManyThreadsAllArriveWhole) {
  const auto path = Logger::shared().startFileLogger(folder_);
  ASSERT_TRUE(path);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 250; ++i) SV_LOG_INFO("thread %d line %d end", t, i);
    });
  }
  for (auto& t : threads) t.join();
  Logger::shared().flush();
  const QList<QByteArray> lines = readAll(*path).split('\n');
  int whole = 0;
  // A line counts only if it has the thread marker and still ends in " end"; any split or mixed
  // line drops the count below 4 × 250 = 1000.
  for (const QByteArray& line : lines) whole += line.contains("thread ") && line.endsWith(" end");
  EXPECT_EQ(whole, 1000);
}

TEST_F(LogTest, AnUnwritableFolderGivesNoFileAndLoggingGoesOn) {
  QFile blocker(home_.path() + "/blocker");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // blocker is a plain file, so no folder can be made beneath it and no log file is started.
  EXPECT_FALSE(Logger::shared().startFileLogger(home_.path() + "/blocker/logs"));
  SV_LOG_ERROR("still fine");
  // The error above still returned normally, and no file is reported after the failed start.
  EXPECT_TRUE(Logger::shared().logFiles().isEmpty());
}

TEST_F(LogTest, AFailingDiskDoesNotStopTheProgram) {
  const auto path = Logger::shared().startFileLogger(folder_);
  ASSERT_TRUE(path);
  // A file-size limit makes every write past 4 KiB fail (EFBIG), as a full
  // disk would.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Without ignoring SIGXFSZ, passing the size limit kills the process instead of making the write
  // fail with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const std::string filler(300, 'y');
  // 100 lines of over 300 bytes pass 4096 bytes early, so most of these writes and the error below
  // fail.
  for (int i = 0; i < 100; ++i) SV_LOG_INFO("filling %d %s", i, filler);
  SV_LOG_ERROR("an error while the disk is full");
  Logger::shared().flush();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  // Nothing was written past the limit while it held.
  EXPECT_LE(QFileInfo(*path).size(), 4096);
  // Once space is back the logger works again.
  const auto again = Logger::shared().startFileLogger(folder_);
  ASSERT_TRUE(again);
  SV_LOG_ERROR("space is back");
  EXPECT_TRUE(readAll(*again).contains("space is back"));
}

}  // namespace
