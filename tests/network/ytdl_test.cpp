// The address finder against fake wrappers (scripts that answer the way
// yt-dlp does, and the ways it goes wrong) and against the real yt-dlp
// reading a page from a web server in the test.

#include "network/ytdl.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "network/ytdl_output.h"
#include "support/http_server.h"
#include "support/media_fixtures.h"

namespace network {
namespace {

using namespace std::chrono_literals;

// Collects every info map the finder hands to its delegate, in arrival order; each lookup clears
// the list first and then reads only the first entry.
class Recorder : public YTDLDelegate {
 public:
  void ytdlGotInfo(YTDL&, const QVariantMap& info) override { results.push_back(info); }
  std::vector<QVariantMap> results;
};

// These helpers read the two keys that every result carries: the text (an address, a title or a
// failure message) and whether that text is a failure.
QString content(const QVariantMap& info) { return info.value(kYTDLInfoContentKey).toString(); }
bool isError(const QVariantMap& info) { return info.value(kYTDLInfoIsErrorKey).toBool(); }

class YTDLTest : public ::testing::Test {
 protected:
  // A wrapper that runs `body` as a POSIX shell script ("$1" is -g or -e,
  // "$3" the page).
  QString fakeWrapper(const QString& body) {
    // A counter in the file name gives each wrapper its own file, so a later case never overwrites
    // a script the finder may still be running.
    const QString path = folder_.filePath(QStringLiteral("ytdl-%1").arg(++scripts_));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    // Without the owner's execute bit the finder could not start the script; the cannot-run case
    // below depends on exactly that bit being absent.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
  }

  // Starts one lookup with the fixture's recorder as delegate and waits up to `wait` for the first
  // result. On a timeout the failed check is reported and an empty map comes back.
  QVariantMap lookUp(YTDL& ytdl, unsigned type, std::chrono::milliseconds wait = 20s) {
    ytdl.setDelegate(&recorder_);
    recorder_.results.clear();
    ytdl.getInfoFromURL(QStringLiteral("https://example.invalid/watch?v=1"), type);
    // QTRY_VERIFY returns from the enclosing function on failure, which only compiles in a void
    // function, hence the lambda. While it waits the macro also runs the event loop, which the
    // finder needs to read its child's output.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!recorder_.results.empty(), int(wait.count())); }();
    return recorder_.results.empty() ? QVariantMap() : recorder_.results.front();
  }

  QTemporaryDir folder_;
  int scripts_ = 0;
  Recorder recorder_;
};

TEST_F(YTDLTest, AnswersOfTheFinderBecomeResultsOrClearFailures) {
  struct Case {
    const char* name;
    unsigned type;
    const char* script;
    bool error;
    const char* content;  // exact, or a part for failures
    const char* audio;
  };
  const Case cases[] = {
      {"an address", kYTDLInfoMediaURL, "echo https://media.example/v.mp4", false,
       "https://media.example/v.mp4", ""},
      {"video and audio on two lines", kYTDLInfoMediaURL,
       "printf 'https://media.example/v.mp4\\nhttps://media.example/a.m4a\\n'", false,
       "https://media.example/v.mp4", "https://media.example/a.m4a"},
      {"warnings while succeeding", kYTDLInfoMediaURL,
       "echo 'WARNING: [generic] Falling back on generic information extractor' >&2\n"
       "echo https://media.example/v.mp4",
       false, "https://media.example/v.mp4", ""},
      {"a title with character references", kYTDLInfoTitle, "echo 'Tom &#38; Jerry &#38 Co'", false,
       "Tom & Jerry &#38 Co", ""},
      {"only an error output", kYTDLInfoMediaURL,
       "echo 'WARNING: something' >&2\n"
       "echo 'ERROR: [generic] None: Unable to download webpage: HTTP Error 404: Not Found "
       "(caused by <HTTPError 404>); please report this issue on https://x' >&2\nexit 1",
       true, "Unable to download webpage: HTTP Error 404: Not Found", ""},
      {"an address and an exit status", kYTDLInfoMediaURL,
       "echo https://media.example/v.mp4\necho 'ERROR: it broke' >&2\nexit 2", true, "it broke",
       ""},
      {"nothing at all", kYTDLInfoMediaURL, "exit 0", true, "no media on the page", ""},
      {"binary bytes", kYTDLInfoMediaURL, "printf '\\377\\376\\000\\001garbage\\n'", true,
       "no media on the page", ""},
      {"an address that is no network address", kYTDLInfoMediaURL, "echo file:///etc/passwd", true,
       "no media on the page", ""},
      {"a silent failure", kYTDLInfoMediaURL, "exit 3", true, "ended with status 3", ""},
      {"a crash", kYTDLInfoMediaURL, "kill -SEGV $$", true, "stopped unexpectedly", ""},
      {"a missing yt-dlp", kYTDLInfoMediaURL,
       "echo 'ytdl: yt-dlp is not installed (install the package yt-dlp)' >&2\nexit 127", true,
       "yt-dlp is not installed (install the package yt-dlp)", ""},
  };
  // Messages are only matched in part. In the exit-status case an address was printed, yet the
  // nonzero status still makes the lookup fail. The empty, binary and file-address cases all end
  // in the same no-media message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new finder for each case keeps state from one case out of the next.
    YTDL ytdl(fakeWrapper(QString::fromUtf8(c.script)));
    const QVariantMap info = lookUp(ytdl, c.type);
    EXPECT_EQ(isError(info), c.error);
    // Every result echoes the requested type, whether it succeeded or failed.
    EXPECT_EQ(info.value(kYTDLInfoTypeKey).toUInt(), c.type);
    if (c.error) {
      EXPECT_TRUE(content(info).contains(QString::fromUtf8(c.content)))
          << content(info).toStdString();
      // No message may keep the request to report the issue that follows the reason in the 404
      // error line.
      EXPECT_FALSE(content(info).contains(QLatin1String("please report")))
          << content(info).toStdString();
    } else {
      // Successes are matched exactly. A second output line becomes the audio address, which stays
      // empty when there is only one line.
      EXPECT_EQ(content(info), QString::fromUtf8(c.content));
      EXPECT_EQ(info.value(kYTDLInfoAudioKey).toString(), QString::fromUtf8(c.audio));
    }
  }
}

TEST_F(YTDLTest, LongOutputsAreReadWholeWhileTheChildRuns) {
  // An address longer than one pipe read arrives whole; an error output that
  // fills its pipe before anything is printed does not stall the child; ten
  // megabytes of noise end in a failure, not in a hang or a ten-megabyte text.
  const QString longTail(200000, QLatin1Char('a'));
  {
    // 200,000 characters are more than one read of a pipe returns, so the finder must join partial
    // reads before it takes the line.
    YTDL ytdl(fakeWrapper(QStringLiteral("printf 'https://media.example/%1\\n'").arg(longTail)));
    const QVariantMap info = lookUp(ytdl, kYTDLInfoMediaURL);
    EXPECT_FALSE(isError(info));
    EXPECT_EQ(content(info), QStringLiteral("https://media.example/") + longTail);
  }
  {
    // A million bytes on standard error fill that pipe before the address is printed. If standard
    // error were only drained at exit, the script would block on its write and the lookup would
    // run into the 20 s wait.
    YTDL ytdl(
        fakeWrapper(QStringLiteral("head -c 1000000 /dev/zero | tr '\\0' w >&2\n"
                                   "echo https://media.example/v.mp4")));
    const QVariantMap info = lookUp(ytdl, kYTDLInfoMediaURL);
    EXPECT_FALSE(isError(info));
    EXPECT_EQ(content(info), QStringLiteral("https://media.example/v.mp4"));
  }
  {
    // Ten megabytes with no line break on standard output must end in a failure whose message
    // stays under a thousand characters.
    YTDL ytdl(fakeWrapper(QStringLiteral("head -c 10000000 /dev/zero | tr '\\0' a")));
    const QVariantMap info = lookUp(ytdl, kYTDLInfoMediaURL);
    EXPECT_TRUE(isError(info));
    EXPECT_LT(content(info).size(), 1000);
  }
}

// Whether process `pid` is gone (or a zombie nobody reaped yet: it ran out).
bool processEnded(qint64 pid) {
  // Reads the Linux /proc entry of the process. No entry means it is gone, and a state of Z means
  // it exited but was not reaped yet.
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return true;
  return status.readAll().contains("State:\tZ");
}

TEST_F(YTDLTest, ACancelledOrTimedOutLookupEndsItsChild) {
  const QString pidFile = folder_.filePath(QStringLiteral("pid"));
  // The shell writes its own id, then exec replaces it with sleep under that same id. So the file
  // names the very process the finder must end.
  const QString hanging =
      fakeWrapper(QStringLiteral("echo $$ > '%1'\nexec sleep 600").arg(pidFile));
  // Waits for the pid file, reads the id and deletes the file, so the next call waits for the next
  // child's fresh write instead of reading the old id.
  auto childPid = [&] {
    QFile file(pidFile);
    // Wrapped in a lambda for the same reason as in lookUp, because the enclosing lambda returns a
    // value.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(file.exists() && file.size() > 0, 10000); }();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readAll().trimmed().toLongLong();
    file.remove();
    return pid;
  };

  {
    YTDL ytdl(hanging);
    ytdl.setDelegate(&recorder_);
    ytdl.getInfoFromURL(QStringLiteral("https://dead.example/"), kYTDLInfoMediaURL);
    const qint64 pid = childPid();
    // cancel() ends the child before it returns, so both checks run at once without any waiting.
    ytdl.cancel();
    EXPECT_FALSE(ytdl.isLookingUp());
    EXPECT_TRUE(processEnded(pid));
    // The result of a cancelled lookup never comes.
    QTest::qWait(200);
    EXPECT_TRUE(recorder_.results.empty());
  }
  {
    YTDL ytdl(hanging);
    // The child would sleep for ten minutes. The finder must end it after 300 ms and report a
    // failure, and the whole block must finish within 10 s.
    ytdl.setTimeLimit(300ms);
    const auto started = std::chrono::steady_clock::now();
    ytdl.setDelegate(&recorder_);
    ytdl.getInfoFromURL(QStringLiteral("https://dead.example/"), kYTDLInfoMediaURL);
    const qint64 pid = childPid();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder_.results.empty(), 10000);
    EXPECT_TRUE(isError(recorder_.results.front()));
    EXPECT_TRUE(content(recorder_.results.front()).contains(QLatin1String("no answer within")));
    EXPECT_TRUE(processEnded(pid));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  }
  {
    // A new lookup replaces the running one, whose child ends.
    recorder_.results.clear();
    // Held in a unique_ptr so the finder can be destroyed in the middle of a lookup with reset().
    auto ytdl = std::make_unique<YTDL>(hanging);
    ytdl->setDelegate(&recorder_);
    ytdl->getInfoFromURL(QStringLiteral("https://dead.example/"), kYTDLInfoMediaURL);
    const qint64 pid = childPid();
    // A second lookup on the same finder ends the first child before this call returns.
    ytdl->getInfoFromURL(QStringLiteral("https://dead.example/2"), kYTDLInfoMediaURL);
    EXPECT_TRUE(processEnded(pid));
    const qint64 second = childPid();
    // Destroying the finder ends its lookup too.
    ytdl.reset();
    EXPECT_TRUE(processEnded(second));
    // Neither the replaced lookup nor the destroyed one delivers a result.
    EXPECT_TRUE(recorder_.results.empty());
  }
}

TEST_F(YTDLTest, AMissingProgramOrAnUnknownTypeIsReportedAtOnce) {
  // A directory exists on disk but is reported just like a missing file.
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder")));
  const struct {
    QString bin;
    unsigned type;
    const char* text;
  } cases[] = {
      {QString(), kYTDLInfoMediaURL, "Internal Error: No binary path."},
      {folder_.filePath(QStringLiteral("missing")), kYTDLInfoMediaURL,
       "Internal Error: Binary does not exist."},
      {folder_.filePath(QStringLiteral("folder")), kYTDLInfoTitle,
       "Internal Error: Binary does not exist."},
      {fakeWrapper(QStringLiteral("exit 0")), 3, "Internal Error: Unacceptable Info Type"},
  };
  // Type 3 is outside the accepted types and is refused even when the wrapper can run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    YTDL ytdl(c.bin);
    ytdl.setDelegate(&recorder_);
    recorder_.results.clear();
    ytdl.getInfoFromURL(QStringLiteral("https://example.invalid/"), c.type);
    // No waiting here: the result is already there when getInfoFromURL returns, because none of
    // these checks needs a child process.
    ASSERT_EQ(recorder_.results.size(), 1u);
    EXPECT_TRUE(isError(recorder_.results.front()));
    EXPECT_EQ(content(recorder_.results.front()), QString::fromUtf8(c.text));
  }
  // A file that is there but cannot run says why.
  const QString notExecutable = folder_.filePath(QStringLiteral("plain"));
  QFile plain(notExecutable);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // An empty file without execute bits exists but cannot be started. That is only known once the
  // start is tried, so this case waits through lookUp.
  YTDL ytdl(notExecutable);
  const QVariantMap info = lookUp(ytdl, kYTDLInfoMediaURL);
  EXPECT_TRUE(isError(info));
  EXPECT_TRUE(content(info).contains(QLatin1String("cannot run"))) << content(info).toStdString();
}

TEST_F(YTDLTest, AFailureTypicalOfAnOldYtDlpNamesItsVersion) {
  // Called with --which, the script prints a path and then a version; otherwise it fails with an
  // extraction error. The finder must put the error first, then add the version and path from that
  // second call together with an update hint.
  YTDL ytdl(fakeWrapper(QStringLiteral(
      "if [ \"$1\" = --which ]; then echo /opt/old/yt-dlp; echo 2021.01.01; exit 0; fi\n"
      "echo 'ERROR: [youtube] abc: Unable to extract uploader id' >&2\nexit 1")));
  const QVariantMap info = lookUp(ytdl, kYTDLInfoMediaURL);
  EXPECT_TRUE(isError(info));
  EXPECT_TRUE(content(info).startsWith(QLatin1String("Unable to extract uploader id")))
      << content(info).toStdString();
  EXPECT_TRUE(content(info).contains(QLatin1String("yt-dlp 2021.01.01 at /opt/old/yt-dlp")))
      << content(info).toStdString();
  EXPECT_TRUE(content(info).contains(QLatin1String("updating yt-dlp may help")))
      << content(info).toStdString();
}

// Decimal references that end in a semicolon are replaced. Hexadecimal or negative references,
// references without a semicolon, values above the Unicode range and surrogates (55296 is the
// first) stay as written.
TEST(YTDLOutput, CharacterReferences) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Tom &#38; Jerry", "Tom & Jerry"},
      {"&#38;&#38;", "&&"},
      {"no reference", "no reference"},
      {"cut &#38 off", "cut &#38 off"},
      {"hex &#x26; stays", "hex &#x26; stays"},
      {"sign &#-38; stays", "sign &#-38; stays"},
      {"too big &#99999999; stays", "too big &#99999999; stays"},
      {"surrogate &#55296; stays", "surrogate &#55296; stays"},
      {"astral &#128512;!", "astral \xF0\x9F\x98\x80!"},
      {"&#", "&#"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(processHtmlEntities(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
}

// The real yt-dlp, through the wrapper the program ships, reading a page with
// a <video> element from a server in this test.
TEST_F(YTDLTest, TheRealYtDlpFindsTheVideoOfAPageAndItsTitle) {
  // The wrapper's path comes from the build, and the test is skipped when no yt-dlp is on PATH.
  const QString wrapper = QStringLiteral(SOLVIMEDIA_YTDL_WRAPPER);
  if (QStandardPaths::findExecutable(QStringLiteral("yt-dlp")).isEmpty()) {
    GTEST_SKIP() << "yt-dlp is not installed";
  }
  QTemporaryDir site;
  ASSERT_TRUE(QFile::copy(testsupport::videoOfSize(160, 120), site.filePath("clip.mp4")));
  testsupport::HttpServer server(site.path());
  // The page names the clip by a relative address, so the expected media address is the server's
  // own address for clip.mp4.
  server.serve(QStringLiteral("page.html"),
               "<!DOCTYPE html><html><head><title>Rivers &amp; Hills</title></head>"
               "<body><video src=\"clip.mp4\" controls></video></body></html>",
               "text/html; charset=utf-8");
  YTDL ytdl(wrapper);
  ytdl.setDelegate(&recorder_);
  ytdl.getInfoFromURL(server.url(QStringLiteral("page.html")), kYTDLInfoMediaURL);
  QTRY_VERIFY_WITH_TIMEOUT(!recorder_.results.empty(), 60000);
  EXPECT_FALSE(isError(recorder_.results.front()))
      << content(recorder_.results.front()).toStdString();
  EXPECT_EQ(content(recorder_.results.front()), server.url(QStringLiteral("clip.mp4")));

  recorder_.results.clear();
  // A second lookup on the same finder after the first one ended; the title's &amp; must arrive as
  // a plain ampersand.
  ytdl.getInfoFromURL(server.url(QStringLiteral("page.html")), kYTDLInfoTitle);
  QTRY_VERIFY_WITH_TIMEOUT(!recorder_.results.empty(), 60000);
  EXPECT_FALSE(isError(recorder_.results.front()))
      << content(recorder_.results.front()).toStdString();
  EXPECT_TRUE(content(recorder_.results.front()).startsWith(QLatin1String("Rivers & Hills")))
      << content(recorder_.results.front()).toStdString();

  // A page the server does not have: the user sees why, not a Python trace.
  recorder_.results.clear();
  // gone.html was never served, so the server answers 404 and the message must name that status.
  ytdl.getInfoFromURL(server.url(QStringLiteral("gone.html")), kYTDLInfoMediaURL);
  QTRY_VERIFY_WITH_TIMEOUT(!recorder_.results.empty(), 60000);
  EXPECT_TRUE(isError(recorder_.results.front()));
  EXPECT_TRUE(content(recorder_.results.front()).contains(QLatin1String("404")))
      << content(recorder_.results.front()).toStdString();
}

}  // namespace
}  // namespace network
