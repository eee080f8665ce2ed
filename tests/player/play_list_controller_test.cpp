/*
 * Tests PlayListController: its process-wide instance with two flags, and its static searches for
 * the movie file before or after a given one in the same folder, together with the listing of a
 * folder's media. The tests build real files in temporary folders and compare the search results
 * with full paths. The last test runs the searches on several threads at once, each storing its
 * answer in its own slot, and checks that every thread gets the same answer.
 */
#include "player/play_list_controller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <thread>
#include <vector>

namespace {

using player::PlayListController;

// Opening for writing creates an empty file, and the QFile destructor closes it. Because ASSERT
// only returns from this helper, a failure here does not stop the calling test.
void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Both calls must return the same object, and both flags must start cleared. The flags set through
// one reference must then be read back through a fresh call.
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
  // A name ending in '/' becomes a subfolder, and every other name an empty file. The subtitle,
  // the text file and the folder are there so the searches have to skip them.
  for (const char* name : {"Show S01E11.mkv", "Show S01E12.mkv", "Show S02E01.mkv",
                           "Show S02E01.srt", "Extras/", "notes.txt"}) {
    if (QString(name).endsWith('/')) {
      ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    } else {
      touch(dir.filePath(name));
    }
  }
  // From S01E11 the next match is S01E12. From S01E12 the search crosses into season two. S02E01
  // has no file after it, and an empty path has no folder to search, so both give nullopt.
  EXPECT_EQ(PlayListController::SearchNextMoviePathFrom(dir.filePath("Show S01E11.mkv")),
            dir.filePath("Show S01E12.mkv"));
  EXPECT_EQ(PlayListController::SearchNextMoviePathFrom(dir.filePath("Show S01E12.mkv")),
            dir.filePath("Show S02E01.mkv"));
  EXPECT_EQ(PlayListController::SearchPreviousMoviePathFrom(dir.filePath("Show S02E01.mkv")),
            dir.filePath("Show S01E12.mkv"));
  EXPECT_EQ(PlayListController::SearchNextMoviePathFrom(dir.filePath("Show S02E01.mkv")),
            std::nullopt);
  EXPECT_EQ(PlayListController::SearchPreviousMoviePathFrom(QString()), std::nullopt);

  // Only the three media files are listed, as bare names, not paths. They are sorted here because
  // the listing follows the platform's order. A folder with no media, here the empty Extras, gives
  // nullopt rather than an empty list.
  const std::optional<QStringList> files = PlayListController::enumerateAllFilesAt(dir.path());
  ASSERT_TRUE(files);
  QStringList sorted = *files;
  sorted.sort();
  EXPECT_EQ(sorted, (QStringList{"Show S01E11.mkv", "Show S01E12.mkv", "Show S02E01.mkv"}));
  EXPECT_EQ(PlayListController::enumerateAllFilesAt(dir.filePath("Extras")), std::nullopt);
}

// The class operations keep no state: searches on several threads at once
// each find their own answer (ThreadSanitizer watches the shared classifier
// and MIME database).
TEST(PlayListController, SearchesRunOnSeveralThreadsAtOnce) {
  QTemporaryDir dir;
  for (const char* name : {"Ep 01.mkv", "Ep 02.mkv", "Ep 03.mkv", "Ep 04.srt"}) {
    touch(dir.filePath(name));
  }
  // Each thread writes only its own index of the two vectors, so no lock is needed. The joins
  // finish before any element is read.
  std::vector<std::optional<QString>> next(4);
  std::vector<std::optional<QString>> previous(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < next.size(); ++i) {
    threads.emplace_back([&, i] {
      next[i] = PlayListController::SearchNextMoviePathFrom(dir.filePath("Ep 02.mkv"));
      previous[i] = PlayListController::SearchPreviousMoviePathFrom(dir.filePath("Ep 03.mkv"));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < next.size(); ++i) {
    EXPECT_EQ(next[i], dir.filePath("Ep 03.mkv"));
    EXPECT_EQ(previous[i], dir.filePath("Ep 02.mkv"));
  }
}

}  // namespace
