/*
 * Tests adding an entry to the XBEL recent-documents list in the XDG data folder. Entries of other
 * applications are kept. Adding the same URL again raises this program's count on one entry
 * instead of adding a second. A list that cannot be parsed, a full disk or a pipe in the list's
 * place makes the add return false, leaves the existing file as it was, and in the full-disk case
 * logs a message. The helpers read the file back as XML or raw bytes, or seed it with given bytes.
 */
#include "platform/recent_documents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <chrono>
#include <future>

#include "platform/log.h"
#include "support/temp_home.h"
#include "support/tiny_file_system.h"

namespace {

// Returns an empty document if the file is missing or cannot be opened.
QDomDocument read(const QString& path) {
  QDomDocument document;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) document.setContent(&file);
  return document;
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, because the data folder of a fresh TempHome may not exist yet.
void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // A failed ASSERT here returns only from this helper, and the calling test goes on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(RecentDocuments, AFileOpenedTwiceIsOneEntryCountedTwiceAndOthersStay) {
  testsupport::TempHome home;
  platform::Logger::shared().setConsoleEnabled(false);
  const QString path = platform::recentDocumentsPath();
  EXPECT_EQ(path, home.dataHome() + "/recently-used.xbel");
  // The seeded list already holds one bookmark from another application, with a count of 3.
  write(path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/"
        "desktop-bookmarks\" xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">"
        "<bookmark href=\"file:///home/u/letter.odt\" added=\"2026-01-01T00:00:00Z\">"
        "<info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"x\"/>"
        "<bookmark:applications><bookmark:application name=\"Writer\" exec=\"w %u\" count=\"3\"/>"
        "</bookmark:applications></metadata></info></bookmark></xbel>");
  // The space and the ampersand test URL encoding: the href expected below has %20 for each space
  // and keeps the ampersand.
  const QUrl film = QUrl::fromLocalFile("/films/Les Enfants & co.mkv");
  ASSERT_TRUE(platform::addRecentDocument(film, "video/x-matroska"));
  // The second add of the same URL must update the existing entry, so the count ends at 2.
  ASSERT_TRUE(platform::addRecentDocument(film, "video/x-matroska"));

  const QDomElement root = read(path).documentElement();
  QStringList hrefs;
  for (QDomElement b = root.firstChildElement("bookmark"); !b.isNull();
       b = b.nextSiblingElement("bookmark")) {
    hrefs << b.attribute("href");
  }
  // The existing entry stays first and the new one is appended after it.
  EXPECT_EQ(hrefs,
            (QStringList{"file:///home/u/letter.odt", "file:///films/Les%20Enfants%20&%20co.mkv"}));
  // Each entry's applications, by name, with their counts.
  auto applications = [&](int index) {
    QMap<QString, QString> counts;
    QDomElement b = root.firstChildElement("bookmark");
    for (int i = 0; i < index; ++i) b = b.nextSiblingElement("bookmark");
    // Matching uses the prefixed tag name exactly as written in the file.
    const QDomNodeList list = b.elementsByTagName("bookmark:application");
    for (int i = 0; i < list.size(); ++i) {
      const QDomElement a = list.at(i).toElement();
      counts[a.attribute("name")] = a.attribute("count");
    }
    return counts;
  };
  EXPECT_EQ(applications(0), (QMap<QString, QString>{{"Writer", "3"}}));
  EXPECT_EQ(applications(1), (QMap<QString, QString>{{"Solvimedia", "2"}}));
  // The second mime-type element belongs to the new entry, the first one to the seeded entry.
  EXPECT_EQ(root.elementsByTagName("mime:mime-type").at(1).toElement().attribute("type"),
            "video/x-matroska");
}

TEST(RecentDocuments, AListThatCannotBeReadIsLeftAsItIs) {
  testsupport::TempHome home;
  platform::Logger::shared().setConsoleEnabled(false);
  const QString path = platform::recentDocumentsPath();
  // One input is truncated XML and one is well-formed XML whose root is not xbel. Both must be
  // refused and left byte for byte.
  for (const QByteArray& broken : {QByteArray("<xbel><bookmark href="), QByteArray("<html/>")}) {
    SCOPED_TRACE(broken.toStdString());
    write(path, broken);
    EXPECT_FALSE(platform::addRecentDocument(QUrl::fromLocalFile("/a.mkv"), "video/x-matroska"));
    EXPECT_EQ(contents(path), broken);
  }
}

}  // namespace

namespace {

TEST(RecentDocuments, AFullDiskKeepsTheOldList) {
  // A very small file system, so it can be filled completely.
  testsupport::TinyFileSystem disk(64);
  REQUIRE_TINY_FILE_SYSTEM(disk);
  testsupport::TempHome home;
  platform::Logger::shared().setConsoleEnabled(false);
  const auto log = platform::Logger::shared().startFileLogger(home.stateHome());
  ASSERT_TRUE(log);
  // This is set after TempHome, so the list path read on the next line lies on the small disk.
  qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
  const QString path = platform::recentDocumentsPath();
  ASSERT_TRUE(platform::addRecentDocument(QUrl::fromLocalFile("/films/first.mkv"), "video/x"));
  const QByteArray before = contents(path);
  ASSERT_FALSE(before.isEmpty());

  // The rest of the disk is used up; the file that does this shows up as "filler" below.
  disk.fill();
  // A list too long for what is left: thousands of entries of the same size.
  for (int i = 0; i < 3; ++i) {
    // Each path is about 2000 characters long, so each rewrite needs more room than is left.
    EXPECT_FALSE(platform::addRecentDocument(
        QUrl::fromLocalFile(QString("/films/%1/").arg(i) + QString(2000, 'x')), "video/x"));
  }
  EXPECT_EQ(contents(path), before);
  // Hidden is included so that a temporary file whose name starts with a dot would also be listed.
  EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"filler", "recently-used.xbel"}));  // no temporary file left
  // The logger is flushed so that the line is in the log file before the file is read.
  platform::Logger::shared().flush();
  EXPECT_TRUE(contents(*log).contains("Can't write the recent documents list"));
  platform::Logger::shared().stopFileLogger();
}

TEST(RecentDocuments, APipeOrDeviceInTheListsPlaceIsNeitherOpenedNorReplaced) {
  testsupport::TempHome home;
  platform::Logger::shared().setConsoleEnabled(false);
  const QString path = platform::recentDocumentsPath();
  ASSERT_TRUE(QDir().mkpath(home.dataHome()));
  // The list's path is taken by a named pipe before anything is added.
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  // Opening the pipe for reading would wait for a writer for good: run it
  // apart, so a hang fails the test instead of stopping it.
  auto added = std::async(std::launch::async, [] {
    return platform::addRecentDocument(QUrl::fromLocalFile("/films/a.mkv"), "video/x");
  });
  // Waits at most five seconds for the add to return.
  const bool finished = added.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!finished) {
    // Release the hung reader so the test can end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    ::close(fd);
  }
  ASSERT_TRUE(finished) << "adding a recent document hangs on a pipe";
  // The add must report failure.
  EXPECT_FALSE(added.get());
  struct stat st {};
  // lstat checks the path itself: it must still be the pipe and not a regular file that replaced
  // it.
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
