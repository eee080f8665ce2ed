// What the player, the headless player and --probe do with files they cannot
// play: each says why at once, exits with an error, and loses no bookmark.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QUrl>
#include <chrono>
#include <functional>

#include "app/solvimedia_process.h"
#include "platform/file_names.h"
#include "player/bookmark_store.h"
#include "player/player_controller.h"
#include "support/media_fixtures.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ProcessResult;

QByteArray nativeOf(const QString& path) { return platform::encodeFileName(path); }

// Opens the raw byte name with POSIX calls, so a name that is not valid UTF-8 reaches the file
// system unchanged. O_TRUNC makes an existing file start over, and an empty `bytes` leaves a file
// of size zero. The gtest assertions here return from this helper only, so the calling test goes
// on after a failure recorded here.
void writeBytes(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path.toStdString();
  ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
  ::close(fd);
}

// Gives an empty array when the file cannot be opened, so an unreadable fixture becomes an empty
// written file instead of failing at this point.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the key the bookmark store files positions under: the byte name is decoded, turned into a
// file URL and written as its absolute string. Setting and reading a bookmark must both go through
// here. For bytes that are not UTF-8 the key carries percent escapes, as the last test checks.
QString bookmarkKey(const QByteArray& native) {
  return player::absoluteString(platform::fileUrl(platform::decodeFileName(native)));
}

// One hostile input: made in `folder`, with the reason the program must give.
struct Hostile {
  // Label for SCOPED_TRACE, so a failing row is named in the output.
  const char* name;
  // Joined to folder_ with a slash; all rows of a test share one folder, so each row needs a name
  // of its own.
  QByteArray file;  // under the folder
  // Creates the input at the full byte path it is given; the "missing" row creates nothing.
  std::function<void(const QByteArray&)> make;
  // Text the program must print on standard error right after the path and ": ".
  const char* reason;
};

// Built anew on each call, so a test can add rows to its own copy. The pipe row is a FIFO with no
// writer, where a blocking open for reading would wait forever, which is why the tests bound the
// run time. The link row points at its own name, resolved relative to its folder, so following it
// never ends.
std::vector<Hostile> hostileFiles() {
  return {
      {"missing", "missing.mkv", [](const QByteArray&) {}, "does not exist"},
      {"empty", "empty.mkv", [](const QByteArray& at) { writeBytes(at, {}); }, "is empty"},
      {"random bytes", "random.mkv",
       [](const QByteArray& at) { writeBytes(at, readBytes(testsupport::notMediaAtAll())); },
       "not a media file"},
      {"truncated", "truncated.mp4",
       [](const QByteArray& at) {
         // Only the first 3000 bytes of a playable clip are kept, so the start can look like media
         // while the rest is gone; the program must give the same reason as for random bytes.
         writeBytes(at, readBytes(testsupport::rotatedClip()).left(3000));
       },
       "not a media file"},
      {"named pipe without a writer", "pipe.mkv",
       [](const QByteArray& at) { ASSERT_EQ(::mkfifo(at.constData(), 0600), 0); },
       "not a media file"},
      {"symbolic link loop", "loop.mkv",
       [](const QByteArray& at) { ASSERT_EQ(::symlink("loop.mkv", at.constData()), 0); },
       "symbolic link loop"},
  };
}

// setBookmark and bookmark each open and load their own store, so a read after the program has run
// sees what is on disk, not a copy held by the test.
class HostileInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    // folder_ stays in native bytes so byte file names can be appended to it; the folder itself is
    // created from the QString path, which names the same place.
    folder_ = nativeOf(home_.path()) + "/media";
    ASSERT_TRUE(QDir().mkpath(home_.path() + "/media"));
  }
  // Folder the bookmark store reads and writes, under the temporary home's data folder.
  QString work() const { return home_.dataHome() + "/Solvimedia"; }
  // Loads first so the save keeps whatever else is stored; a failed save stops the test, since
  // every later bookmark check would then compare against nothing.
  void setBookmark(const QByteArray& native, double seconds) {
    player::BookmarkStore store(work());
    store.load();
    store.setPosition(bookmarkKey(native), seconds);
    ASSERT_TRUE(store.save());
  }
  // Empty when nothing is stored under the key, and an empty optional never equals 42.0, so a lost
  // bookmark fails the check.
  std::optional<double> bookmark(const QByteArray& native) {
    player::BookmarkStore store(work());
    store.load();
    return store.position(bookmarkKey(native));
  }

  // Temporary home; every file and folder this fixture creates lies under its paths.
  testsupport::TempHome home_;
  QByteArray folder_;
};

// For each row: create the input, store 42 s for it before the run, then require exit status 1,
// the path-prefixed reason, and the same 42 s bookmark afterwards.
TEST_F(HostileInputs, ThePlayerSaysWhyExitsWithAnErrorAndKeepsTheBookmark) {
  for (const Hostile& row : hostileFiles()) {
    SCOPED_TRACE(row.name);
    const QByteArray at = folder_ + "/" + row.file;
    row.make(at);
    setBookmark(at, 42.0);
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult run = testsupport::runSolvimediaBytes({"-LogMode", "NO", "--headless", at});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // no waiting on a pipe
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // The message must hold the path exactly as given, read as UTF-8, then ": " and the row's
    // reason with nothing between.
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(at) + ": " + row.reason))
        << run.err.toStdString();
    EXPECT_EQ(bookmark(at), 42.0);
  }
}

// A real sound file whose audio cannot be opened must fail like a broken file: status 1, a reason
// after the path, the bookmark kept. The run goes through /usr/bin/env, which points the sound
// server and sound configuration settings at paths that do not exist, with a 30 s limit.
TEST_F(HostileInputs, WithNoAudioOutputASoundFileFailsAloudAndKeepsItsBookmark) {
  const QByteArray at = folder_ + "/tone.ogg";
  writeBytes(at, readBytes(testsupport::audioOnlyClip()));
  setBookmark(at, 42.0);
  // No sound server, and no sound card in a test machine.
  const ProcessResult run =
      testsupport::runSolvimediaBytes({"-LogMode", "NO", "--headless", at}, 30s,
                                      {"/usr/bin/env", "PULSE_SERVER=unix:/nonexistent",
                                       "ALSA_CONFIG_PATH=/nonexistent", "AUDIODEV=/nonexistent"});
  EXPECT_EQ(run.status, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(at) + ": no audio output could be opened"))
      << run.err.toStdString();
  EXPECT_EQ(bookmark(at), 42.0);
}

// A FIFO stands where the recently-used list lives in the data home, and reading it with no writer
// would block. The 20 s bound and exit status 0 show playback is not held up by it, and the
// finalized notification in the --events output shows the file was played through.
TEST_F(HostileInputs, APipeInTheRecentListsPlaceDoesNotHoldUpPlayback) {
  // The data home may not exist yet, and the FIFO needs its folder.
  ASSERT_TRUE(QDir().mkpath(home_.dataHome()));
  const QByteArray list = nativeOf(home_.dataHome()) + "/recently-used.xbel";
  ASSERT_EQ(::mkfifo(list.constData(), 0600), 0);
  const QByteArray clip = folder_ + "/clip.mkv";
  writeBytes(clip, readBytes(testsupport::clipWithChaptersAndSubtitles()));
  const auto started = std::chrono::steady_clock::now();
  const ProcessResult run =
      testsupport::runSolvimediaBytes({"-LogMode", "NO", "--headless", "--events", clip}, 30s);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("kZIDPlayFinalizedNotification")) << run.out.toStdString();
}

// The probe rows are the shared ones plus a folder given in place of a file, a row only --probe is
// asked about here.
TEST_F(HostileInputs, ProbeSaysWhyAtOnce) {
  std::vector<Hostile> rows = hostileFiles();
  rows.push_back({"a folder", "folder.mkv",
                  [](const QByteArray& at) { ASSERT_EQ(::mkdir(at.constData(), 0700), 0); },
                  "is a folder"});
  for (const Hostile& row : rows) {
    SCOPED_TRACE(row.name);
    const QByteArray at = folder_ + "/" + row.file;
    row.make(at);
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult run = testsupport::runSolvimediaBytes({"-LogMode", "NO", "--probe", at});
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(at) + ": " + row.reason))
        << run.err.toStdString();
    // A failing probe prints nothing at all on standard output, not even a partial report.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  }
}

// Root reads everything: the unreadable row runs the program as "nobody" on a
// file in a folder only root may enter.
TEST_F(HostileInputs, PermissionDeniedIsSaidForAFileThatCannotBeReached) {
  // Only root can switch to another user; without it the case is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to nobody";
  const QString setpriv = QStringLiteral("/usr/bin/setpriv");
  if (!QFile::exists(setpriv)) {
    // With CI set to "true" a missing setpriv fails the test instead of skipping it.
    if (qEnvironmentVariable("CI") == "true") FAIL() << "setpriv is missing";
    GTEST_SKIP() << "setpriv is missing";
  }
  // Folders nobody may write into for its own settings and log.
  const QString open = home_.path() + "/open";
  // Each XDG folder gets mode 0777 so the program running as nobody can write its settings, data,
  // state and cache there; the home, "open" and folder_ are opened to 0755 so nobody can walk down
  // to folder_.
  for (const char* sub : {"config", "data", "state", "cache"}) {
    ASSERT_TRUE(QDir().mkpath(open + "/" + sub));
    ::chmod(nativeOf(open + "/" + sub).constData(), 0777);
  }
  ::chmod(nativeOf(open).constData(), 0755);
  ::chmod(nativeOf(home_.path()).constData(), 0755);
  ::chmod(folder_.constData(), 0755);
  // This folder, mode 0700 and owned by root, is the one step nobody cannot take, so opening the
  // clip inside fails with permission denied while root could still write it.
  const QByteArray closed = folder_ + "/closed";
  ASSERT_EQ(::mkdir(closed.constData(), 0700), 0);
  const QByteArray clip = closed + "/clip.mkv";
  writeBytes(clip, readBytes(testsupport::episodeClip()));
  // setpriv changes the real and effective user and group and drops supplementary groups, then env
  // points HOME and each XDG variable at the open folders; the list is the command line the
  // program is started under.
  const QByteArrayList asNobody = {"/usr/bin/setpriv",
                                   "--reuid=nobody",
                                   "--regid=nogroup",
                                   "--clear-groups",
                                   "/usr/bin/env",
                                   "HOME=" + nativeOf(open),
                                   "XDG_CONFIG_HOME=" + nativeOf(open) + "/config",
                                   "XDG_DATA_HOME=" + nativeOf(open) + "/data",
                                   "XDG_STATE_HOME=" + nativeOf(open) + "/state",
                                   "XDG_CACHE_HOME=" + nativeOf(open) + "/cache"};
  // Headless play and --probe must both give status 1 and the same reason for the unreachable
  // file.
  for (const char* command : {"--headless", "--probe"}) {
    SCOPED_TRACE(command);
    const ProcessResult run =
        testsupport::runSolvimediaBytes({"-LogMode", "NO", command, clip}, 30s, asNobody);
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(clip) + ": permission denied"))
        << run.err.toStdString();
  }
}

// 0xFF and 0xFE never occur in UTF-8, so this name has no exact QString form; it is written and
// passed to the program only as bytes.
TEST_F(HostileInputs, ANameThatIsNotUtf8PlaysAndProbes) {
  const QByteArray at = folder_ + "/bad\xff\xfe.mkv";
  writeBytes(at, readBytes(testsupport::clipWithChaptersAndSubtitles()));
  const QString url = bookmarkKey(at);
  // Checked before any run, since the opened-URL event below is compared against this key.
  EXPECT_TRUE(url.endsWith("/bad%FF%FE.mkv")) << url.toStdString();

  const ProcessResult probe = testsupport::runSolvimediaBytes({"-LogMode", "NO", "--probe", at});
  EXPECT_EQ(probe.status, 0) << probe.err.toStdString();
  // The probe reports the fixture's length, which shows it opened the file through its byte name.
  EXPECT_TRUE(probe.out.contains("Length: 2.023 s")) << probe.out.toStdString();

  const ProcessResult headless =
      testsupport::runSolvimediaBytes({"-LogMode", "NO", "--headless", "--events", at});
  EXPECT_EQ(headless.status, 0) << headless.err.toStdString();
  // The opened-URL event must carry exactly the bookmark key, so playback and bookmarks name this
  // file alike.
  EXPECT_TRUE(headless.out.contains("kZIDPlayOpenedNotification kZIDPlayOpenedURLKey=" + url))
      << headless.out.toStdString();
  EXPECT_TRUE(headless.out.contains("kZIDPlayStartedNotification")) << headless.out.toStdString();

  // In the window too, when there is a display (alerts then go to the terminal);
  // the application quits at the end with "CloseOnStopped" and "QuitOnClose".
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
  // The software GL driver is unloaded at exit, and what it keeps then reads
  // as a leak of an unknown module: no leak check for this run (the program's
  // own leaks are checked by the probe and headless runs above).
  const QByteArray asan = qgetenv("ASAN_OPTIONS");
  // Adds detect_leaks=0 to any options already set, joined with a colon, only around the window
  // run; the old value is put back right after it.
  qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
  // Neither --headless nor --probe is given, so the window opens; screenshots, if any, go to a
  // folder inside the temporary home.
  const ProcessResult window = testsupport::runSolvimediaBytes(
      {"-LogMode", "NO", "-CloseOnStopped", "YES", "-QuitOnClose", "YES", "-ScreenshotFolder",
       nativeOf(home_.path()) + "/shots", "--events", at});
  qputenv("ASAN_OPTIONS", asan);
  EXPECT_EQ(window.status, 0) << window.err.toStdString();
  EXPECT_TRUE(window.out.contains("kZIDPlayStartedNotification")) << window.out.toStdString();
}

}  // namespace
