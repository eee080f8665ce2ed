#include "platform/recent_documents.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "platform/log.h"
#include "support/temp_home.h"

namespace {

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

void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(RecentDocuments, AFileOpenedTwiceIsOneEntryCountedTwiceAndOthersStay) {
  testsupport::TempHome home;
  platform::Logger::shared().setConsoleEnabled(false);
  const QString path = platform::recentDocumentsPath();
  EXPECT_EQ(path, home.dataHome() + "/recently-used.xbel");
  write(path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/"
        "desktop-bookmarks\" xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">"
        "<bookmark href=\"file:///home/u/letter.odt\" added=\"2026-01-01T00:00:00Z\">"
        "<info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"x\"/>"
        "<bookmark:applications><bookmark:application name=\"Writer\" exec=\"w %u\" count=\"3\"/>"
        "</bookmark:applications></metadata></info></bookmark></xbel>");
  const QUrl film = QUrl::fromLocalFile("/films/Les Enfants & co.mkv");
  ASSERT_TRUE(platform::addRecentDocument(film, "video/x-matroska"));
  ASSERT_TRUE(platform::addRecentDocument(film, "video/x-matroska"));

  const QDomElement root = read(path).documentElement();
  QStringList hrefs;
  for (QDomElement b = root.firstChildElement("bookmark"); !b.isNull();
       b = b.nextSiblingElement("bookmark")) {
    hrefs << b.attribute("href");
  }
  EXPECT_EQ(hrefs,
            (QStringList{"file:///home/u/letter.odt", "file:///films/Les%20Enfants%20&%20co.mkv"}));
  // Each entry's applications, by name, with their counts.
  auto applications = [&](int index) {
    QMap<QString, QString> counts;
    QDomElement b = root.firstChildElement("bookmark");
    for (int i = 0; i < index; ++i) b = b.nextSiblingElement("bookmark");
    const QDomNodeList list = b.elementsByTagName("bookmark:application");
    for (int i = 0; i < list.size(); ++i) {
      const QDomElement a = list.at(i).toElement();
      counts[a.attribute("name")] = a.attribute("count");
    }
    return counts;
  };
  EXPECT_EQ(applications(0), (QMap<QString, QString>{{"Writer", "3"}}));
  EXPECT_EQ(applications(1), (QMap<QString, QString>{{"Solvimedia", "2"}}));
  EXPECT_EQ(root.elementsByTagName("mime:mime-type").at(1).toElement().attribute("type"),
            "video/x-matroska");
}

TEST(RecentDocuments, AListThatCannotBeReadIsLeftAsItIs) {
  testsupport::TempHome home;
  platform::Logger::shared().setConsoleEnabled(false);
  const QString path = platform::recentDocumentsPath();
  for (const QByteArray& broken : {QByteArray("<xbel><bookmark href="), QByteArray("<html/>")}) {
    SCOPED_TRACE(broken.toStdString());
    write(path, broken);
    EXPECT_FALSE(platform::addRecentDocument(QUrl::fromLocalFile("/a.mkv"), "video/x-matroska"));
    EXPECT_EQ(contents(path), broken);
  }
}

}  // namespace
