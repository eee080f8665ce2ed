#include "player/play_list_controller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using player::PlayListController;

void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(PlayListController, IsOneInstanceWithClearedFlags) {
  PlayListController& controller = PlayListController::sharedPlayListController();
  EXPECT_EQ(&controller, &PlayListController::sharedPlayListController());
  EXPECT_FALSE(controller.requestingNextOrPrev());
  EXPECT_FALSE(controller.playNextOK());
  controller.setRequestingNextOrPrev(true);
  controller.setPlayNextOK(true);
  EXPECT_TRUE(PlayListController::sharedPlayListController().requestingNextOrPrev());
  EXPECT_TRUE(PlayListController::sharedPlayListController().playNextOK());
}

// The class operations search the real folder in the platform's order; the
// folders here hold one match each so the order cannot matter.
TEST(PlayListController, SearchesTheFolderOfThePath) {
  QTemporaryDir dir;
  for (const char* name : {"Show S01E11.mkv", "Show S01E12.mkv", "Show S02E01.mkv",
                           "Show S02E01.srt", "Extras/", "notes.txt"}) {
    if (QString(name).endsWith('/')) {
      ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    } else {
      touch(dir.filePath(name));
    }
  }
  EXPECT_EQ(PlayListController::SearchNextMoviePathFrom(dir.filePath("Show S01E11.mkv")),
            dir.filePath("Show S01E12.mkv"));
  EXPECT_EQ(PlayListController::SearchNextMoviePathFrom(dir.filePath("Show S01E12.mkv")),
            dir.filePath("Show S02E01.mkv"));
  EXPECT_EQ(PlayListController::SearchPreviousMoviePathFrom(dir.filePath("Show S02E01.mkv")),
            dir.filePath("Show S01E12.mkv"));
  EXPECT_EQ(PlayListController::SearchNextMoviePathFrom(dir.filePath("Show S02E01.mkv")),
            std::nullopt);
  EXPECT_EQ(PlayListController::SearchPreviousMoviePathFrom(QString()), std::nullopt);

  const std::optional<QStringList> files = PlayListController::enumerateAllFilesAt(dir.path());
  ASSERT_TRUE(files);
  QStringList sorted = *files;
  sorted.sort();
  EXPECT_EQ(sorted, (QStringList{"Show S01E11.mkv", "Show S01E12.mkv", "Show S02E01.mkv"}));
  EXPECT_EQ(PlayListController::enumerateAllFilesAt(dir.filePath("Extras")), std::nullopt);
}

}  // namespace
