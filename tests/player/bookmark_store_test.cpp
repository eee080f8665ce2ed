/*
 * Exercises BookmarkStore, which keeps a playback position per URL, plus a URL history, in
 * bookmarks.plist, an XML property list inside the folder it is given. Each test builds a store,
 * calls load() before reading or changing it, and calls save() to write. Saves go through a
 * temporary file and a bookmarks.plist.lock file, so after a save the folder should hold only the
 * plist. The fixture sends the shared Logger to a file under a temporary home, so tests can read
 * back what the store logged when it failed. The failure cases check that an unreadable or corrupt
 * file is kept and not overwritten, and that data in memory outlives a failed save.
 */
#include "player/bookmark_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "support/temp_home.h"
#include "support/tiny_file_system.h"
#include "support/unprivileged.h"

namespace {

using player::BookmarkStore;

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate matters when a row rewrites the same path with shorter bytes. An ASSERT here ends only
// this helper, not the test that calls it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Wraps a body in the XML declaration, the DOCTYPE and the plist element, so tests can hand-write
// files the store must read.
QByteArray plistOf(const QByteArray& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

class BookmarkStoreTest : public ::testing::Test {
 protected:
  // The log file is started before each test so logText() can search what the store wrote. The
  // assertion stops the test when file logging did not start.
  void SetUp() override {
    platform::Logger::shared().setConsoleEnabled(false);
    ASSERT_TRUE(QDir().mkpath(folder_));
    log_ = platform::Logger::shared().startFileLogger(home_.stateHome()).value_or(QString());
    ASSERT_FALSE(log_.isEmpty());
  }
  void TearDown() override { platform::Logger::shared().stopFileLogger(); }

  // Flushes first, so lines the logger still buffers reach the file before it is read.
  QByteArray logText() {
    platform::Logger::shared().flush();
    return readAll(log_);
  }
  QString file() const { return folder_ + "/bookmarks.plist"; }
  // QDir::System is included so a named pipe or another special file at the path is still listed.
  // Sorting by name makes the list comparable with a fixed QStringList.
  QStringList folderEntries() const {
    return QDir(folder_).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
  }

  // home_ must be declared before folder_: members are initialised in declaration order, and
  // folder_ reads home_.dataHome().
  testsupport::TempHome home_;
  QString folder_ = home_.dataHome() + "/Solvimedia";
  QString log_;
};

// Round-trips positions for URLs with percent escapes, XML markup characters and non-Latin
// scripts, and a history that includes an empty string. The doubles must come back exactly equal.
TEST_F(BookmarkStoreTest, PositionsAndHistorySurviveASaveAndLoad) {
  struct Row {
    const char* name;
    QString url;
    double seconds;
  };
  // The values test the writer's precision. 1e-7 needs an exponent and 86400.123456789 needs many
  // significant digits, so any rounding in the text form fails the exact comparison below.
  const Row rows[] = {
      {"plain", "file:///home/user/Movies/clip.mkv", 42.5},
      {"percent-encoded space", "file:///home/user/My%20Movies/a%20b.mp4", 0.1},
      {"xml markup characters", "file:///tmp/a&b<c>\"d'.avi", 65.5},
      {"japanese", QString::fromUtf8("file:///ビデオ/映画 第1話.mkv"), 1e-7},
      {"hebrew and arabic", QString::fromUtf8("file:///סרטים/فيلم.mkv"), 86400.123456789},
      {"zero", "file:///zero.mkv", 0.0},
  };
  // The empty last entry must survive as well, so neither save nor load may drop empty history
  // items.
  const QStringList history = {"http://example.com/live.m3u8",
                               QString::fromUtf8("https://例え.jp/ストリーム?a=1&b=2"), ""};
  {
    // The inner scope destroys the first store before the second one loads, so only what reached
    // the file is checked.
    BookmarkStore store(folder_);
    EXPECT_TRUE(store.load());
    for (const Row& row : rows) store.setPosition(row.url, row.seconds);
    store.setUrlHistory(history);
    ASSERT_TRUE(store.save());
  }
  EXPECT_TRUE(readAll(file()).startsWith("<?xml"));
  EXPECT_EQ(folderEntries(), QStringList{"bookmarks.plist"});  // no temporary file left

  BookmarkStore again(folder_);
  ASSERT_TRUE(again.load());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(again.position(row.url).has_value());
    EXPECT_EQ(*again.position(row.url), row.seconds);  // exact, not approximately
  }
  EXPECT_EQ(again.urlHistory(), history);
  // A URL that was never set gives an empty optional, not zero.
  EXPECT_FALSE(again.position("file:///never-played.mkv"));
}

// load() on a folder that does not exist returns true with nothing in the store. The first save()
// must create the whole chain of parent folders.
TEST_F(BookmarkStoreTest, AMissingFileOrFolderStartsEmptyAndTheFirstSaveCreatesThem) {
  const QString folder = home_.path() + "/not/yet/there";
  BookmarkStore store(folder);
  EXPECT_TRUE(store.load());
  EXPECT_TRUE(store.urlHistory().isEmpty());
  EXPECT_FALSE(store.position("file:///a.mkv"));
  store.setPosition("file:///a.mkv", 3.0);
  ASSERT_TRUE(store.save());
  BookmarkStore again(folder);
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.position("file:///a.mkv"), 3.0);
}

// Covers replacing a position, removing an absent key (which does nothing), and values the store
// refuses to set.
TEST_F(BookmarkStoreTest, SettingRemovingAndClearing) {
  BookmarkStore store(folder_);
  ASSERT_TRUE(store.load());
  store.setUrlHistory({"http://a.example/x"});
  store.setPosition("file:///a.mkv", 10);
  store.setPosition("file:///a.mkv", 20);  // replaces
  EXPECT_EQ(store.position("file:///a.mkv"), 20.0);
  store.remove("file:///a.mkv");
  EXPECT_FALSE(store.position("file:///a.mkv"));
  store.remove("file:///never-there.mkv");

  struct Refused {
    const char* name;
    QString url;
    double seconds;
  };
  // No refused row leaves a position behind. The rows are NaN, infinity, an empty URL, and
  // "Bookmark:URL", the key the history is saved under in the same dictionary, as later file
  // checks show.
  const Refused refused[] = {
      {"not a number", "file:///nan.mkv", std::numeric_limits<double>::quiet_NaN()},
      {"infinite", "file:///inf.mkv", std::numeric_limits<double>::infinity()},
      {"empty url", "", 5.0},
      {"the history key", "Bookmark:URL", 5.0},
  };
  for (const Refused& row : refused) {
    SCOPED_TRACE(row.name);
    store.setPosition(row.url, row.seconds);
    EXPECT_FALSE(store.position(row.url));
  }
  // remove() on the history key is refused as well; the unchanged history below confirms it.
  store.remove("Bookmark:URL");
  EXPECT_EQ(store.urlHistory(), QStringList{"http://a.example/x"});
}

// "DisableLastStopBookmark": the file written at quit holds the history only.
TEST_F(BookmarkStoreTest, ClearingPositionsKeepsTheHistory) {
  BookmarkStore store(folder_);
  ASSERT_TRUE(store.load());
  store.setPosition("file:///a.mkv", 1.5);
  store.setPosition("file:///b.mkv", 2.5);
  store.setUrlHistory({"http://a.example/x"});
  // clearPositions() drops every URL position, but the history set just before it stays and is
  // written out.
  store.clearPositions();
  ASSERT_TRUE(store.save());
  const QByteArray text = readAll(file());
  EXPECT_FALSE(text.contains("file:///")) << text.data();
  EXPECT_TRUE(text.contains("<key>Bookmark:URL</key>"));
  EXPECT_TRUE(text.contains("<string>http://a.example/x</string>"));
}

// The hand-written file mixes reals, integers including a negative one, a string, a boolean, a
// date, a nested dict, and a history array that holds a non-string item.
TEST_F(BookmarkStoreTest, EntriesOfOtherTypesAreKeptAsTheyWere) {
  writeFile(file(), plistOf("<dict>\n"
                            "<key>file:///a.mkv</key><real>12.5</real>\n"
                            "<key>file:///b.mkv</key><integer>42</integer>\n"
                            "<key>file:///negative.mkv</key><integer>-3</integer>\n"
                            "<key>note</key><string>keep me</string>\n"
                            "<key>flag</key><true/>\n"
                            "<key>when</key><date>2024-05-01T10:20:30Z</date>\n"
                            "<key>nested</key><dict><key>inner</key><real>7</real></dict>\n"
                            "<key>Bookmark:URL</key><array><string>http://x.example/1</string>"
                            "<integer>5</integer><string>http://x.example/2</string></array>\n"
                            "</dict>"));
  BookmarkStore store(folder_);
  ASSERT_TRUE(store.load());
  // Integer entries load as positions too, negative ones included. String and dict entries are not
  // positions.
  EXPECT_EQ(store.position("file:///a.mkv"), 12.5);
  EXPECT_EQ(store.position("file:///b.mkv"), 42.0);
  EXPECT_EQ(store.position("file:///negative.mkv"), -3.0);
  EXPECT_FALSE(store.position("note"));
  EXPECT_FALSE(store.position("nested"));
  // The integer inside the history array is skipped when the history is read, yet the file checks
  // below show it is written back.
  EXPECT_EQ(store.urlHistory(), (QStringList{"http://x.example/1", "http://x.example/2"}));

  store.setPosition("file:///c.mkv", 1.0);
  store.clearPositions();
  ASSERT_TRUE(store.save());
  const QByteArray text = readAll(file());
  for (const char* kept : {"<key>note</key>", "<string>keep me</string>", "<key>flag</key>",
                           "<true/>", "2024-05-01T10:20:30Z", "<key>inner</key>",
                           "<string>http://x.example/1</string>", "<integer>5</integer>"}) {
    SCOPED_TRACE(kept);
    EXPECT_TRUE(text.contains(kept)) << text.data();
  }
  EXPECT_FALSE(text.contains("file:///")) << text.data();
}

// Each row writes a file the store cannot use: half of a valid plist, nothing at all, bytes that
// are not XML, roots other than a dict, a binary property list, and 300000 nested arrays.
TEST_F(BookmarkStoreTest, ABadFileIsKeptAsideAndTheStoreStartsEmpty) {
  const QByteArray good = plistOf("<dict><key>file:///a.mkv</key><real>12.5</real></dict>");
  // Nesting this deep must still end in a plain load failure.
  QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < 300000; ++i) deep += "<array>";
  for (int i = 0; i < 300000; ++i) deep += "</array>";
  deep += "</plist>";
  struct Row {
    const char* name;
    QByteArray bytes;
  };
  const Row rows[] = {
      {"truncated", good.left(good.size() / 2)},
      {"empty", ""},
      {"not xml", "\x01\x02garbage\xff\xfe"},
      {"root is an array", plistOf("<array><real>1</real></array>")},
      {"root is a string", plistOf("<string>file:///a.mkv</string>")},
      {"binary property list", QByteArray("bplist00\xd1\x01\x02", 11)},
      {"nested too deeply", deep},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The folder is rebuilt for each row, so exactly one corrupt-* copy exists when the copies are
    // counted.
    QDir(folder_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder_));
    writeFile(file(), row.bytes);

    BookmarkStore store(folder_);
    // A failed load keeps the bad bytes unchanged in a bookmarks.plist.corrupt-* file and logs
    // that file's full path.
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.position("file:///a.mkv"));
    const QStringList aside = QDir(folder_).entryList({"bookmarks.plist.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(folder_ + "/" + aside[0]), row.bytes);
    EXPECT_TRUE(logText().contains("kept it as " + (folder_ + "/" + aside[0]).toUtf8()));

    // The next save writes a fresh file and leaves the kept one alone.
    store.setPosition("file:///new.mkv", 1.0);
    // The store stays usable after the failed load. save() succeeds, writes a fresh
    // bookmarks.plist, and leaves the kept copy as it was.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(readAll(folder_ + "/" + aside[0]), row.bytes);
    BookmarkStore again(folder_);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.position("file:///new.mkv"), 1.0);
  }
}

// Two bad files found one after the other, even within the same second, must get separate
// kept-aside names, so neither overwrites the other.
TEST_F(BookmarkStoreTest, BadFilesMetTwiceInOneSecondAreBothKept) {
  writeFile(file(), "first bad file");
  BookmarkStore first(folder_);
  EXPECT_FALSE(first.load());
  writeFile(file(), "second bad file");
  BookmarkStore second(folder_);
  EXPECT_FALSE(second.load());
  QList<QByteArray> kept;
  for (const QString& name : QDir(folder_).entryList({"bookmarks.plist.corrupt-*"})) {
    kept << readAll(folder_ + "/" + name);
  }
  // Two distinct names even when both loads fell within the same second.
  EXPECT_EQ(kept.size(), 2);
  EXPECT_TRUE(kept.contains("first bad file"));
  EXPECT_TRUE(kept.contains("second bad file"));
}

// Three things that cannot be read as a file are placed at the file's path: a plist with mode 0, a
// folder, and a named pipe.
TEST_F(BookmarkStoreTest, AFileThatCannotBeReadIsNeverOverwritten) {
  struct Row {
    const char* name;
    std::function<bool()> make;  // puts the unreadable thing at the file's path
    // Set only for the permission row, because root ignores mode bits.
    bool needsNonRoot;
  };
  const QByteArray bytes = plistOf("<dict><key>file:///a.mkv</key><real>12.5</real></dict>");
  const Row rows[] = {
      {"no read permission",
       [&] {
         writeFile(file(), bytes);
         return ::chmod(QFile::encodeName(file()).constData(), 0) == 0;
       },
       true},
      {"a folder", [&] { return QDir().mkpath(file()); }, false},
      // Opening a pipe for reading would wait for a writer: the load must not hang.
      {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(file()).constData(), 0600) == 0; },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QDir(folder_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder_));
    ASSERT_TRUE(row.make());
    const QFileInfo before(file());

    // Both load() and save() fail, the log says the file was left untouched, and the path keeps
    // its type, size and modification time. No extra bookmarks.plist* entry appears beside it.
    const auto check = [&] {
      BookmarkStore store(folder_);
      EXPECT_FALSE(store.load());
      EXPECT_FALSE(store.position("file:///a.mkv"));
      store.setPosition("file:///b.mkv", 2.0);
      EXPECT_FALSE(store.save());
      EXPECT_TRUE(logText().contains("left untouched"));

      const QFileInfo after(file());
      EXPECT_EQ(after.isDir(), before.isDir());
      EXPECT_EQ(after.size(), before.size());
      EXPECT_EQ(after.lastModified(), before.lastModified());
      EXPECT_EQ(
          QDir(folder_).entryList({"bookmarks.plist*"}, QDir::AllEntries | QDir::System).size(), 1);
    };
    // As root the mode-0 file would be readable, so check() runs in a child process that switches
    // to nobody. The threadsafe style re-executes the test binary for the child instead of forking
    // this process directly.
    if (row.needsNonRoot && ::geteuid() == 0) {
      // Root reads files whatever their permission bits say: the row runs
      // as "nobody", in a process of its own.
      GTEST_FLAG_SET(death_test_style, "threadsafe");
      EXPECT_EXIT(testsupport::runAsNobody(folder_, check), ::testing::ExitedWithCode(0), "");
    } else {
      check();
    }
    ::chmod(QFile::encodeName(file()).constData(), 0600);
  }
}

// A save that runs out of file space fails, keeps the last good file and the positions in memory,
// and logs once. A later save then writes everything.
TEST_F(BookmarkStoreTest, AFullDiskKeepsThePreviousFileAndTheDictionary) {
  BookmarkStore store(folder_);
  ASSERT_TRUE(store.load());
  store.setPosition("file:///before.mkv", 5.0);
  ASSERT_TRUE(store.save());
  const QByteArray previous = readAll(file());

  for (int i = 0; i < 2000; ++i) {
    // 2000 entries make the new file far larger than the 16384-byte limit set below, so the write
    // fails partway.
    store.setPosition(QString("file:///media/episode%1.mkv").arg(i), i + 0.5);  // about 100 KB
  }
  // Writes past the limit fail with EFBIG, as on a full disk.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over RLIMIT_FSIZE also raises SIGXFSZ, whose default action ends the process. Ignoring
  // the signal leaves only the failing write.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 16384;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool savedOnFullDisk = store.save();
  // The limit is restored right after save() and before any assertion; an ASSERT failing earlier
  // would return with the low limit still in force for the tests that follow.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

  EXPECT_FALSE(savedOnFullDisk);
  EXPECT_EQ(readAll(file()), previous);
  EXPECT_EQ(folderEntries(), QStringList{"bookmarks.plist"});  // the temporary file is gone
  // Exactly one log line is expected for the failed save.
  EXPECT_EQ(logText().count("Can't save bookmarks to"), 1);
  EXPECT_EQ(store.position("file:///media/episode7.mkv"), 7.5);

  // Space is back: the same store saves everything it held.
  ASSERT_TRUE(store.save());
  BookmarkStore again(folder_);
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.position("file:///before.mkv"), 5.0);
  EXPECT_EQ(again.position("file:///media/episode1999.mkv"), 1999.5);
}

}  // namespace

namespace {

// Two stores load the same file and each saves its own changes. Each save combines its changes
// with what is on disk: the second keeps the first's addition and its removal of gone.mkv, and its
// own value for both.mkv wins because it saved last.
TEST_F(BookmarkStoreTest, TwoInstancesKeepEachOthersPositions) {
  {
    BookmarkStore seed(folder_);
    ASSERT_TRUE(seed.load());
    seed.setPosition("file:///old.mkv", 1.0);
    seed.setPosition("file:///both.mkv", 2.0);
    seed.setPosition("file:///gone.mkv", 3.0);
    ASSERT_TRUE(seed.save());
  }
  // Both load at their start, then each stops its own file.
  BookmarkStore first(folder_), second(folder_);
  ASSERT_TRUE(first.load());
  ASSERT_TRUE(second.load());
  first.setPosition("file:///first.mkv", 11.0);
  first.remove("file:///gone.mkv");  // watched to its end
  ASSERT_TRUE(first.save());
  second.setPosition("file:///second.mkv", 22.0);
  second.setPosition("file:///both.mkv", 25.0);
  ASSERT_TRUE(second.save());
  // The second store now also sees what the first one saved.
  EXPECT_EQ(second.position("file:///first.mkv"), 11.0);

  BookmarkStore after(folder_);
  ASSERT_TRUE(after.load());
  EXPECT_EQ(after.position("file:///old.mkv"), 1.0);
  EXPECT_EQ(after.position("file:///first.mkv"), 11.0);
  EXPECT_EQ(after.position("file:///second.mkv"), 22.0);
  EXPECT_EQ(after.position("file:///both.mkv"), 25.0);
  EXPECT_FALSE(after.position("file:///gone.mkv"));            // the second did not bring it back
  EXPECT_EQ(folderEntries(), QStringList{"bookmarks.plist"});  // lock file gone too
}

// While another lock holds bookmarks.plist.lock, save() waits about kLockWaitMs, then fails and
// logs. Once the lock is free, the same store saves.
TEST_F(BookmarkStoreTest, ASaveWaitsForAnotherInstancesLockAndFailsWithoutIt) {
  BookmarkStore store(folder_);
  ASSERT_TRUE(store.load());
  store.setPosition("file:///a.mkv", 4.0);
  QLockFile other(file() + ".lock");
  ASSERT_TRUE(other.tryLock(0));
  // Another process would hold it: QLockFile in the same process is the same owner
  // only for the same object, so this stands in for it.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(store.save());
  // The lower bound leaves 100 ms of slack under kLockWaitMs.
  EXPECT_GE(std::chrono::steady_clock::now() - started,
            std::chrono::milliseconds(BookmarkStore::kLockWaitMs - 100));
  EXPECT_TRUE(logText().contains("another instance holds its lock"));
  other.unlock();
  ASSERT_TRUE(store.save());
  BookmarkStore again(folder_);
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.position("file:///a.mkv"), 4.0);
}

TEST_F(BookmarkStoreTest, ConcurrentSavesLoseNoPosition) {
  // Four stores at once (as four instances would be), each saving 25
  // positions of its own one by one. The lock file is what keeps them apart.
  constexpr int kProcesses = 4, kEach = 25;
  std::vector<std::thread> instances;
  std::atomic<int> failures{0};
  for (int p = 0; p < kProcesses; ++p) {
    instances.emplace_back([&, p] {
      BookmarkStore store(folder_);
      store.load();
      for (int i = 0; i < kEach; ++i) {
        store.setPosition(QString("file:///p%1/e%2.mkv").arg(p).arg(i), i + 0.5);
        // Every save must succeed within the lock wait. failures is atomic because all four
        // threads increment it.
        if (!store.save()) ++failures;
      }
    });
  }
  for (std::thread& t : instances) t.join();
  EXPECT_EQ(failures, 0);
  BookmarkStore after(folder_);
  ASSERT_TRUE(after.load());
  int kept = 0;
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kEach; ++i) {
      // Comparing the optional with a double is true only when a value is present and equal, so
      // kept counts exact survivals only.
      kept += after.position(QString("file:///p%1/e%2.mkv").arg(p).arg(i)) == i + 0.5;
    }
  }
  EXPECT_EQ(kept, kProcesses * kEach);
}

// The full-disk case again, on a small real file system that fill() leaves with no free space,
// instead of a size limit.
TEST_F(BookmarkStoreTest, ARealFullDiskLosesNothing) {
  testsupport::TinyFileSystem disk(64);
  REQUIRE_TINY_FILE_SYSTEM(disk);
  const QString folder = disk.path() + "/Solvimedia";
  BookmarkStore store(folder);
  ASSERT_TRUE(store.load());
  store.setPosition("file:///before.mkv", 5.0);
  ASSERT_TRUE(store.save());
  const QByteArray previous = readAll(folder + "/bookmarks.plist");

  disk.fill();
  for (int i = 0; i < 200; ++i) store.setPosition(QString("file:///e%1.mkv").arg(i), i);
  EXPECT_FALSE(store.save());
  EXPECT_EQ(readAll(folder + "/bookmarks.plist"), previous);
  // QDir::Hidden is included so a leftover temporary or lock file whose name starts with a dot
  // would also be counted.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"bookmarks.plist"});
  EXPECT_TRUE(logText().contains("Can't save bookmarks to"));
  EXPECT_EQ(store.position("file:///e7.mkv"), 7.0);

  QFile::remove(disk.path() + "/filler");  // space is back
  ASSERT_TRUE(store.save());
  BookmarkStore again(folder);
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.position("file:///before.mkv"), 5.0);
  EXPECT_EQ(again.position("file:///e199.mkv"), 199.0);
}

}  // namespace
