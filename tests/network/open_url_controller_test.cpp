// The open-URL flow on the real engine: addresses typed into the panel,
// pages looked up with yt-dlp (real and fake) from a web server in the test,
// the history of addresses, and the progress window's Cancel.

#include "network/open_url_controller.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "network/open_url_windows.h"
#include "player/player_session.h"
#include "support/http_server.h"

namespace {

using playertest::PlayerSession;
using testsupport::processEventsUntil;

// The first call fixes the yt-dlp path: a given path is used, and an empty one falls back to the
// default. Later arguments are ignored, so a test that wants a fake wrapper must call
// controller(path) before anything else, or reset controller_ first.
class OpenURLTest : public PlayerSession {
 protected:
  network::OpenURLController& controller(const QString& ytdl = {}) {
    if (!controller_) {
      controller_ = std::make_unique<network::OpenURLController>(
          player(), *prefs_, ytdl.isEmpty() ? network::OpenURLController::defaultYtdlPath() : ytdl);
    }
    return *controller_;
  }
  void TearDown() override {
    controller_.reset();
    PlayerSession::TearDown();
  }
  // Puts `text` in the panel's address field and presses OK.
  void typeAndConfirm(const QString& text) {
    // The panel is shown before its box is read, so the box and OK button used next belong to the
    // visible panel.
    controller().showOpenUrlPanel();
    QComboBox* box = controller().panel().urlBox();
    box->lineEdit()->setText(text);
    QTest::mouseClick(controller().panel().okButton(), Qt::LeftButton);
  }
  // Gives the URL from the most recently recorded opened notification, or an empty string if
  // nothing was opened.
  QString openedURL() const {
    const playertest::Posted* opened = last(player::kPlayOpenedNotification);
    return opened ? opened->userInfo.value(player::kPlayOpenedURLKey).toUrl().toString()
                  : QString();
  }
  // Writes a shell script named ytdl into the temporary directory and makes it executable by its
  // owner; the controller then runs it as yt-dlp. Each call overwrites the same file.
  QString fakeWrapper(const QString& body) {
    const QString path = scripts_.filePath(QStringLiteral("ytdl"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
  }

  QTemporaryDir scripts_;
  std::unique_ptr<network::OpenURLController> controller_;
};

// Surrounding whitespace is trimmed and the scheme is lower-cased before playing. Blank input and
// file, scheme-less, unknown-scheme or space-containing addresses are refused with a single alert,
// the panel stays open and nothing is opened.
TEST_F(OpenURLTest, TypedAddressesArePlayedOrRefusedWithTheReason) {
  const struct {
    const char* typed;
    const char* alert;  // none: played directly
  } cases[] = {
      {"   rtsp://127.0.0.1:9/stream  \n", nullptr},
      {"UDP://127.0.0.1:9", nullptr},
      {"", "URL can't be empty."},
      {"   ", "URL can't be empty."},
      {"file:///etc/passwd", "The URL is not supported by Solvimedia."},
      {"www.example.com/video.mp4", "The URL is not supported by Solvimedia."},
      {"gopher://example.com/", "The URL is not supported by Solvimedia."},
      {"http://exa mple.com/", "The URL is not supported by Solvimedia."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The alerts are cleared on each pass, so failed is always 0 here and each case counts only
    // its own alert.
    alerts_.texts.clear();
    const int opened = count(player::kPlayOpenedNotification);
    const int failed = alerts_.texts.size();
    typeAndConfirm(QString::fromUtf8(c.typed));
    if (c.alert) {
      ASSERT_EQ(alerts_.texts.size(), failed + 1);
      EXPECT_EQ(alerts_.texts.last(), QString::fromUtf8(c.alert));
      EXPECT_TRUE(controller().panel().isVisible());
      EXPECT_EQ(count(player::kPlayOpenedNotification), opened);
    } else {
      // Nothing answers there; what matters is that the engine was asked.
      ASSERT_TRUE(processEventsUntil([&] {
        // Port 9 has nothing listening, so either the open notification or a failure alert shows
        // that the engine was asked.
        return count(player::kPlayOpenedNotification) > opened || alerts_.texts.size() > failed;
      }));
      EXPECT_FALSE(controller().panel().isVisible());
      EXPECT_EQ(controller().urlList().value(0), QString::fromUtf8(c.typed).trimmed().replace(
                                                     QStringLiteral("UDP"), QStringLiteral("udp")));
    }
  }
}

TEST_F(OpenURLTest, TheHistoryKeepsOneEntryPerAddressNewestFirstAndSurvivesARestart) {
  bookmarks_->setUrlHistory({"rtsp://old.example/1"});
  // The list starts from the stored history. Typing a, b, then a again moves a to the front
  // without duplicating it, giving [a, b, old].
  controller().initURLList(*bookmarks_);
  for (const char* typed :
       {"rtsp://127.0.0.1:9/a", "rtsp://127.0.0.1:9/b", "rtsp://127.0.0.1:9/a"}) {
    typeAndConfirm(QString::fromLatin1(typed));
  }
  EXPECT_EQ(controller().urlList(),
            QStringList({"rtsp://127.0.0.1:9/a", "rtsp://127.0.0.1:9/b", "rtsp://old.example/1"}));
  QComboBox* box = controller().panel().urlBox();
  // "Clear Menu..." is the box's last item, after the addresses.
  EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("Clear Menu..."));

  // The list is written to the store, saved, and read back into a new store on the same directory.
  // A second controller built from that store must show the same order, which proves the history
  // persisted.
  controller().syncToBookmark(*bookmarks_);
  ASSERT_TRUE(bookmarks_->save());
  player::BookmarkStore reread(work_);
  ASSERT_TRUE(reread.load());
  network::OpenURLController again(player(), *prefs_);
  again.initURLList(reread);
  EXPECT_EQ(again.urlList(), controller().urlList());

  // "Clear Menu..." empties the list, and an empty list is what is stored.
  again.panel().urlBox()->activated(again.panel().urlBox()->count() - 1);
  // Emitting activated for the last index acts as choosing "Clear Menu...": the list and the edit
  // text are both emptied.
  EXPECT_TRUE(again.urlList().isEmpty());
  EXPECT_TRUE(again.panel().urlBox()->currentText().isEmpty());
  again.syncToBookmark(reread);
  ASSERT_TRUE(reread.save());
  player::BookmarkStore cleared(work_);
  ASSERT_TRUE(cleared.load());
  EXPECT_TRUE(cleared.urlHistory().isEmpty());
}

// A page with a <video> element, served here, resolved by the real yt-dlp
// through the shipped wrapper: its video plays and its title arrives.
TEST_F(OpenURLTest, APageIsLookedUpWithYtDlpPlayedAndItsTitleAnnounced) {
  // This test needs the real yt-dlp on PATH and is skipped without it.
  if (QStandardPaths::findExecutable(QStringLiteral("yt-dlp")).isEmpty()) {
    GTEST_SKIP() << "yt-dlp is not installed";
  }
  QTemporaryDir site;
  ASSERT_TRUE(QFile::copy(testsupport::videoOfSize(160, 120), site.filePath("clip.mp4")));
  testsupport::HttpServer server(site.path());
  // The page's title uses an HTML entity, and the expected title below has it decoded to "Tom &
  // Jerry".
  server.serve(QStringLiteral("page.html"),
               "<!DOCTYPE html><html><head><title>Tom &amp; Jerry</title></head>"
               "<body><video src=\"clip.mp4\"></video></body></html>",
               "text/html");
  QStringList titles;
  // Collects every announced title until it is removed at the end of the test.
  const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      player::kRemoteMediaInfoNotification, nullptr, [&](const platform::Notification& n) {
        titles << n.userInfo.value(player::kRemoteMediaInfoTitleKey).toString();
      });
  typeAndConfirm(server.url(QStringLiteral("page.html")));
  // The progress window shows while yt-dlp works.
  ASSERT_TRUE(processEventsUntil([&] { return controller().parsingSheet().isVisible(); }));
  EXPECT_EQ(controller().parsingSheet().message(), QStringLiteral("Start parsing the URL..."));
  // Up to 60 seconds for the real lookup; on failure, the alerts explain why.
  ASSERT_TRUE(waitFor(player::kPlayStartedNotification, 1, 60))
      << alerts_.texts.join('\n').toStdString();
  // What is opened is the media address that the lookup resolved, while the history keeps the page
  // address.
  EXPECT_EQ(openedURL(), server.url(QStringLiteral("clip.mp4")));
  EXPECT_FALSE(controller().parsingSheet().isVisible());
  EXPECT_EQ(controller().urlList().value(0), server.url(QStringLiteral("page.html")));
  ASSERT_TRUE(processEventsUntil([&] { return !titles.isEmpty(); }, std::chrono::seconds(60)));
  // Only the start of the announced title is compared.
  EXPECT_TRUE(titles.first().startsWith(QLatin1String("Tom & Jerry")))
      << titles.first().toStdString();
  // The announced title is also stored as the playing media's title metadata.
  EXPECT_EQ(player().mediaInfo().metaData().value("title").toString(), titles.first());
  platform::NotificationCenter::defaultCenter().removeObserver(observer);

  // The same page from the command line's path, without the panel.
  player().stop();
  ASSERT_TRUE(waitFor(player::kPlayFinalizedNotification));
  const int started = count(player::kPlayStartedNotification);
  // openAddress runs the same lookup without the panel and returns true when it accepts the
  // address.
  ASSERT_TRUE(controller().openAddress(server.url(QStringLiteral("page.html"))));
  ASSERT_TRUE(waitFor(player::kPlayStartedNotification, started + 1, 60));
  EXPECT_EQ(openedURL(), server.url(QStringLiteral("clip.mp4")));
}

TEST_F(OpenURLTest, AVideoAndItsSeparateSoundPlayTogether) {
  QTemporaryDir site;
  ASSERT_TRUE(QFile::copy(testsupport::videoOfSize(160, 120), site.filePath("clip.mp4")));
  ASSERT_TRUE(QFile::copy(testsupport::audioOnlyClip(), site.filePath("sound.ogg")));
  testsupport::HttpServer server(site.path());
  prefs_->setValue("URLLookupHosts", QStringList{"127.0.0.1"});
  // When the fake is called with -e it prints a title and exits. Otherwise it prints two URLs, the
  // video first and then the sound. The test server's host is set in URLLookupHosts.
  controller(fakeWrapper(QStringLiteral("[ \"$1\" = -e ] && { echo 'Two &#38; one'; exit 0; }\n"
                                        "echo %1\necho %2")
                             .arg(server.url("clip.mp4"), server.url("sound.ogg"))));
  typeAndConfirm(server.url(QStringLiteral("watch")));
  ASSERT_TRUE(waitFor(player::kPlayStartedNotification, 1, 30))
      << alerts_.texts.join('\n').toStdString();
  EXPECT_EQ(openedURL(), server.url(QStringLiteral("clip.mp4")));
  // The clip has no sound of its own.
  EXPECT_FALSE(player().mediaInfo().audioInfo().isEmpty());
  // The server saw requests for the sound file, so it was actually fetched.
  EXPECT_EQ(server.requestsFor(QStringLiteral("sound.ogg")) > 0, true);
}

// A page whose media never plays leaves no title behind for the playback
// that comes next.
TEST_F(OpenURLTest, APageWhoseMediaFailsLeavesNoTitleForTheNextPlayback) {
  QTemporaryDir site;
  ASSERT_TRUE(QFile::copy(testsupport::videoOfSize(160, 120), site.filePath("clip.mp4")));
  testsupport::HttpServer server(site.path());
  prefs_->setValue("URLLookupHosts", QStringList{"127.0.0.1"});
  const QString calls = scripts_.filePath(QStringLiteral("calls"));
  controller(
      fakeWrapper(QStringLiteral("for a; do last=$a; done\n"
                                 "echo \"$1 $last\" >> '%1'\n"
                                 "[ \"$1\" = -e ] && { echo \"Title of ${last##*/}\"; exit 0; }\n"
                                 "case \"$last\" in *bad*) echo %2;; *) echo %3;; esac")
                      .arg(calls, server.url("missing.mp4"), server.url("clip.mp4"))));
  QStringList titles;
  const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      player::kRemoteMediaInfoNotification, nullptr, [&](const platform::Notification& n) {
        titles << n.userInfo.value(player::kRemoteMediaInfoTitleKey).toString();
      });

  const int opened = count(player::kPlayOpenedNotification);
  typeAndConfirm(server.url(QStringLiteral("bad")));
  // The failed page counts as opened, and the player ends up stopped because the media is missing.
  ASSERT_TRUE(processEventsUntil([&] {
    return count(player::kPlayOpenedNotification) > opened &&
           player().playerState() == engine::kStateStopped;
  })) << alerts_.texts.join('\n').toStdString();

  // A file plays next: the failed page's title lookup must not follow it
  // (the fake answers at once, so a title would come within moments).
  player().loadFiles(QStringList{testsupport::videoOfSize(160, 120)}, true);
  // The count is still 1 because the bad page never reached the started state.
  ASSERT_TRUE(waitFor(player::kPlayStartedNotification, 1, 30))
      << alerts_.texts.join('\n').toStdString();
  // EXPECT_FALSE: no title may arrive within 3 seconds of the file playing.
  EXPECT_FALSE(processEventsUntil([&] { return !titles.isEmpty(); }, std::chrono::seconds(3)))
      << titles.join('|').toStdString();

  // The next page is named by its own title.
  typeAndConfirm(server.url(QStringLiteral("good")));
  // Two starts now: the file and then the good page.
  ASSERT_TRUE(waitFor(player::kPlayStartedNotification, 2, 30))
      << alerts_.texts.join('\n').toStdString();
  ASSERT_TRUE(processEventsUntil([&] { return !titles.isEmpty(); }));
  // Exactly one title, the good page's own.
  EXPECT_EQ(titles, QStringList{QStringLiteral("Title of good")});
  QFile log(calls);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  // The log has no -e call for the bad page, so its title lookup never ran at all, rather than
  // running and being discarded.
  EXPECT_FALSE(text.contains(QLatin1String("-e ") + server.url(QStringLiteral("bad"))))
      << text.toStdString();
  platform::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(OpenURLTest, CancelEndsALookupAtOnceAndAFailureSaysWhy) {
  const QString pidFile = scripts_.filePath(QStringLiteral("pid"));
  prefs_->setValue("URLLookupHosts", QStringList{"video.example"});
  // The fake writes its process ID and then execs sleep, so the lookup stays running until it is
  // cancelled.
  controller(fakeWrapper(QStringLiteral("echo $$ > '%1'\nexec sleep 600").arg(pidFile)));
  typeAndConfirm(QStringLiteral("https://video.example/watch?v=1"));
  ASSERT_TRUE(controller().parsingSheet().isVisible());
  // Waiting for the PID file ensures that the lookup process has started before Cancel is pressed.
  ASSERT_TRUE(processEventsUntil([&] { return QFile(pidFile).size() > 0; }));
  QTest::mouseClick(controller().parsingSheet().cancelButton(), Qt::LeftButton);
  // Cancel hides the sheet and ends the lookup synchronously: nothing is opened, and the log
  // records the cancellation.
  EXPECT_FALSE(controller().parsingSheet().isVisible());
  EXPECT_FALSE(controller().ytdl().isLookingUp());
  EXPECT_EQ(count(player::kPlayOpenedNotification), 0);
  EXPECT_TRUE(logText().contains("this operation is cancelled"));

  // A lookup that fails shows yt-dlp's reason in the progress window, which
  // closes by itself; nothing plays and the history is untouched.
  controller_.reset();
  // This fake writes a warning and then an ERROR line to stderr and exits with 1. Only the ERROR
  // line's text after "ERROR: [generic] 1: " appears in the message, with "Can't parse the URL: "
  // in front of it.
  controller(
      fakeWrapper(QStringLiteral("echo 'WARNING: x' >&2\n"
                                 "echo 'ERROR: [generic] 1: Unsupported URL: https://v' >&2\n"
                                 "exit 1")));
  typeAndConfirm(QStringLiteral("https://video.example/watch?v=2"));
  ASSERT_TRUE(processEventsUntil([&] {
    return controller().parsingSheet().message().startsWith(QLatin1String("Can't parse"));
  }));
  EXPECT_EQ(controller().parsingSheet().message(),
            QStringLiteral("Can't parse the URL: Unsupported URL: https://v"));
  // The sheet closes by itself after showing the failure.
  ASSERT_TRUE(processEventsUntil([&] { return !controller().parsingSheet().isVisible(); }));
  EXPECT_EQ(count(player::kPlayOpenedNotification), 0);
  // The controller is new and the failed lookup adds nothing, so the history stays empty.
  EXPECT_TRUE(controller().urlList().isEmpty());
}

// A server that takes the connection and never answers: the engine's wait
// panel comes up, and its Cancel stops the player.
TEST_F(OpenURLTest, TheWaitPanelsCancelStopsAStreamThatNeverAnswers) {
  // The socket listens but the test never accepts or reads from it, so the engine's connection is
  // left waiting.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  const QString url = QStringLiteral("rtsp://127.0.0.1:%1/live").arg(silent.serverPort());
  // Hooks pass the engine's wait-panel requests to the controller and offer no display view. They
  // are removed at the end because hooks is a local object.
  struct Hooks : engine::ApplicationHooks {
    explicit Hooks(network::OpenURLController& c) : controller(c) {}
    engine::DisplayHost* getDisplayView() override { return nullptr; }
    void showWaitPanel(const QString& text) override { controller.showWaitPanel(text); }
    void onPlaybackUnpaused() override {}
    network::OpenURLController& controller;
  } hooks(controller());
  player().core().setApplicationHooks(&hooks);
  ASSERT_TRUE(controller().openAddress(url));
  ASSERT_TRUE(processEventsUntil([&] { return controller().parsingSheet().isVisible(); }));
  // The wait panel reuses the parsing sheet, with the message "Loading...".
  EXPECT_EQ(controller().parsingSheet().message(), QStringLiteral("Loading..."));
  QTest::mouseClick(controller().parsingSheet().cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(controller().parsingSheet().isVisible());
  // The stop after Cancel happens asynchronously, so events are pumped until the player reports
  // stopped.
  ASSERT_TRUE(processEventsUntil([&] { return player().playerState() == engine::kStateStopped; }));
  player().core().setApplicationHooks(nullptr);
}

}  // namespace
