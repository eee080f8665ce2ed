/*
 * Exercises EpisodeSearch. Given the path of the playing file, it lists that file's folder through
 * a FolderLister and picks the playable file holding the next or previous episode number, rolling
 * over seasons where the table says so, or gives no value. The table tests build real temporary
 * folders but hand the search a lister that returns the names in an order the row chooses, so the
 * test decides which of several matching names comes first. Further tests pin down how often the
 * folder is listed, odd paths, symbolic links, names that are not UTF-8, bare file names, and
 * playableFiles().
 */
#include "player/episode_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "player/folder_lister.h"

namespace {

using player::EpisodeSearch;
using player::FolderLister;

// Makes the entries of a folder: "name" a file, "name/" a sub-folder,
// "folder/name" a file inside a sub-folder (not part of the folder's listing).
// Content does not matter: files are classified by name.
void makeEntries(const QString& root, const std::vector<const char*>& entries) {
  for (const char* entry : entries) {
    const QString path = root + u'/' + QString::fromUtf8(entry);
    // A trailing slash marks a sub-folder, which is created with its parents.
    if (path.endsWith(u'/')) {
      ASSERT_TRUE(QDir().mkpath(path)) << entry;
      continue;
    }
    // The parent folders of a nested file are made first. For a top-level name this is the root,
    // which already exists.
    ASSERT_TRUE(QDir().mkpath(path.left(path.lastIndexOf(u'/')))) << entry;
    QFile file(path);
    // Opening for writing creates an empty file, and the QFile closes it when it leaves scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << entry;
  }
}

// The top-level names among `entries`, in their order.
QStringList topLevelNames(const std::vector<const char*>& entries) {
  QStringList names;
  for (const char* entry : entries) {
    QString name = QString::fromUtf8(entry);
    if (name.endsWith(u'/')) name.chop(1);
    // A name that still contains a slash after chopping lies inside a sub-folder and is not part
    // of the folder's own listing.
    if (!name.contains(u'/')) names << name;
  }
  return names;
}

// Lists the real folder and hands its names out in the order given, so the
// test decides which of several matches comes first.
FolderLister listingInOrder(const QStringList& order) {
  // Checks that the real folder holds exactly these names, comparing sorted copies so only
  // membership counts, then returns them in the row's order. The search sees real files in a
  // chosen order.
  return [order](const QString& folder) {
    QStringList listed = player::listFolderInDirectoryOrder(folder);
    QStringList expected = order;
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected) << "the folder holds other entries than the row lists";
    return order;
  };
}

// One table case: the folder's entries, the playing file, and the expected neighbours on each
// side.
struct Row {
  const char* name;
  std::vector<const char*> entries;  // in listing order
  const char* current;               // the playing file, relative to the folder
  const char* next;                  // "" for none
  const char* previous;              // "" for none
};

// clang-format off
const Row kRows[] = {
    {"leading zero grows from 09 to 10",
     {"Show S01E08.mkv", "Show S01E09.mkv", "Show S01E10.mkv"},
     "Show S01E09.mkv", "Show S01E10.mkv", "Show S01E08.mkv"},
    {"10 goes back to 9 before 09",
     {"Show S01E09.mkv", "Show S01E9.mkv", "Show S01E10.mkv"},
     "Show S01E10.mkv", "", "Show S01E9.mkv"},
    {"10 goes back to 09 when there is no 9",
     {"Show S01E09.mkv", "Show S01E10.mkv"},
     "Show S01E10.mkv", "", "Show S01E09.mkv"},
    {"season roll-over tries the padded episode first",
     {"S02E1.mkv", "S01E12.mkv", "S02E01.mkv", "S02 extras.mkv"},
     "S01E12.mkv", "S02E01.mkv", ""},
    {"season roll-over then tries the unpadded episode",
     {"S02 extras.mkv", "S01E12.mkv", "S02E1.mkv"},
     "S01E12.mkv", "S02E1.mkv", ""},
    {"season roll-over last tries the season alone",
     {"S01E12.mkv", "S02 extras.mkv"},
     "S01E12.mkv", "S02 extras.mkv", ""},
    {"season roll-over after a zero-padded single-digit episode",
     {"Show S01E05.mkv", "Show S02E1.mkv", "Show S02E01.mkv"},
     "Show S01E05.mkv", "Show S02E01.mkv", ""},
    {"season roll-over with a growing season number",
     {"Show S09E12.mkv", "Show S10E01.mkv"},
     "Show S10E01.mkv", "", "Show S09E12.mkv"},
    {"season roll-over to the next season from its last episode",
     {"Show S09E12.mkv", "Show S10E01.mkv"},
     "Show S09E12.mkv", "Show S10E01.mkv", ""},
    {"season roll-back takes the largest episode",
     {"S01E05.mkv", "S01E12.mkv", "S01E12 extra.mkv", "S02E01.mkv"},
     "S02E01.mkv", "", "S01E12.mkv"},
    {"season roll-back keeps the earlier file on a tie",
     {"S01E12 extra.mkv", "S01E12.mkv", "S02E01.mkv"},
     "S02E01.mkv", "", "S01E12 extra.mkv"},
    {"season roll-back without an episode number does not fall back",
     {"S01 extras.mkv", "S01E.mkv", "S02E01.mkv"},
     "S02E01.mkv", "", ""},
    {"lower-case s01e02",
     {"show.s01e01.mkv", "show.s01e02.mkv", "show.s01e03.mkv"},
     "show.s01e02.mkv", "show.s01e03.mkv", "show.s01e01.mkv"},
    {"1x02",
     {"Show 1x01.avi", "Show 1x02.avi", "Show 1x03.avi"},
     "Show 1x02.avi", "Show 1x03.avi", "Show 1x01.avi"},
    {"1x09 rolls over to 2x01",
     {"Show 1x09.avi", "Show 2x01.avi"},
     "Show 1x09.avi", "Show 2x01.avi", ""},
    {"Ep 02",
     {"Ep 01.mp4", "Ep 02.mp4", "Ep 03.mp4"},
     "Ep 02.mp4", "Ep 03.mp4", "Ep 01.mp4"},
    {"Episode 2 with Episode 20 in the folder",
     {"Episode 1.mkv", "Episode 20.mkv", "Episode 2.mkv", "Episode 3.mkv"},
     "Episode 2.mkv", "Episode 3.mkv", "Episode 1.mkv"},
    {"a longer number listed first wins the prefix match",
     {"Ep10.mkv", "Ep1.mkv", "Ep20.mkv", "Ep2.mkv"},
     "Ep2.mkv", "", "Ep10.mkv"},
    {"Ep1 with Ep20 listed before Ep2",
     {"Ep1.mkv", "Ep20.mkv", "Ep2.mkv"},
     "Ep1.mkv", "Ep20.mkv", ""},
    {"- 02 [1080p] ignores the resolution of the next file",
     {"[Group] Show - 01 [1080p].mkv", "[Group] Show - 02 [1080p].mkv",
      "[Group] Show - 03 [720p].mkv"},
     "[Group] Show - 02 [1080p].mkv", "[Group] Show - 03 [720p].mkv",
     "[Group] Show - 01 [1080p].mkv"},
    {"Part 2",
     {"Movie Part 1.avi", "Movie Part 2.avi", "Movie Part 3.avi"},
     "Movie Part 2.avi", "Movie Part 3.avi", "Movie Part 1.avi"},
    {"Part1 has no previous part",
     {"Part0.avi", "Part1.avi", "Part2.avi"},
     "Part1.avi", "Part2.avi", ""},
    {"CD2",
     {"Movie CD1.avi", "Movie CD2.avi"},
     "Movie CD2.avi", "", "Movie CD1.avi"},
    {"第02話",
     {"第01話.mkv", "第02話.mkv", "第03話.mkv"},
     "第02話.mkv", "第03話.mkv", "第01話.mkv"},
    {"right-to-left name",
     {"مسلسل الحلقة 01.mkv", "مسلسل الحلقة 02.mkv", "مسلسل الحلقة 03.mkv"},
     "مسلسل الحلقة 02.mkv", "مسلسل الحلقة 03.mkv", "مسلسل الحلقة 01.mkv"},
    {"a year and a resolution: the year goes up",
     {"Movie.2018.720p.mkv", "Movie.2019.1080p.mkv", "Movie.2020.1080p.mkv"},
     "Movie.2019.1080p.mkv", "Movie.2020.1080p.mkv", "Movie.2018.720p.mkv"},
    {"a year and a resolution around the episode",
     {"Show.2019.S01E01.1080p.mkv", "Show.2019.S01E02.1080p.mkv",
      "Show.2019.S01E03.1080p.mkv"},
     "Show.2019.S01E02.1080p.mkv", "Show.2019.S01E03.1080p.mkv",
     "Show.2019.S01E01.1080p.mkv"},
    {"a name that starts with a digit",
     {"01 - Intro.flac", "02 - Song.flac", "03 - Outro.flac"},
     "02 - Song.flac", "03 - Outro.flac", "01 - Intro.flac"},
    {"099 grows to 100",
     {"Show 098.mkv", "Show 099.mkv", "Show 100.mkv"},
     "Show 099.mkv", "Show 100.mkv", "Show 098.mkv"},
    {"99 grows to 100",
     {"Ep98.mkv", "Ep99.mkv", "Ep100.mkv"},
     "Ep99.mkv", "Ep100.mkv", "Ep98.mkv"},
    {"100 goes back to 099 when there is no 99",
     {"Ep099.mkv", "Ep100.mkv"},
     "Ep100.mkv", "", "Ep099.mkv"},
    {"0 grows to 1 and is never decreased",
     {"Ep00.mkv", "Ep01.mkv"},
     "Ep00.mkv", "Ep01.mkv", ""},
    {"a 30-digit number is increased and decreased exactly",
     {"Clip 123456789012345678901234567889.mkv", "Clip 123456789012345678901234567890.mkv",
      "Clip 123456789012345678901234567891.mkv"},
     "Clip 123456789012345678901234567890.mkv", "Clip 123456789012345678901234567891.mkv",
     "Clip 123456789012345678901234567889.mkv"},
    {"sub-folders are skipped and not entered",
     {"Show 01 extras/", "Show 01 extras/Show 01.mkv", "Show 01.mkv.d/", "Show 01.mkv",
      "Show 02.mkv", "Show 03/", "Show 03/Show 03.mkv"},
     "Show 02.mkv", "", "Show 01.mkv"},
    {"hidden files are listed",
     {".clip 01.mkv", ".clip 02.mkv"},
     ".clip 01.mkv", ".clip 02.mkv", ""},
    {"a hidden file does not match a visible name",
     {".Show 03.mkv", "Show 02.mkv", ".Show 01.mkv"},
     "Show 02.mkv", "", ""},
    {"names that differ only in case: the first listed wins",
     {"show 02.MKV", "Show 01.mkv", "SHOW 02.mkv"},
     "Show 01.mkv", "show 02.MKV", ""},
    {"matching ignores case",
     {"Show.S01E09.mkv", "show.s01e10.MKV"},
     "Show.S01E09.mkv", "show.s01e10.MKV", ""},
    {"case is ignored beyond ASCII",
     {"ÉPISODE 01.mkv", "épisode 02.mkv", "Épisode 03.MKV"},
     "épisode 02.mkv", "Épisode 03.MKV", "ÉPISODE 01.mkv"},
    {"case is ignored beyond the basic plane",
     {"𐐀 01.mkv", "𐐨 02.mkv"},
     "𐐀 01.mkv", "𐐨 02.mkv", ""},
    {"files that are not playable are skipped",
     {"Show 03.srt", "Show 03.nfo", "Show 03.jpg", "Show 01.txt", "Show 02.mkv", "Show 03.mp4",
      "Show 01.m4a"},
     "Show 02.mkv", "Show 03.mp4", "Show 01.m4a"},
    {"only files that are not playable",
     {"Show 01.mkv", "Show 02.srt", "Show 02.txt", "Show 00.idx"},
     "Show 01.mkv", "", ""},
    {"a name without digits",
     {"Trailer.mkv", "Trailer 2.mkv"},
     "Trailer.mkv", "", ""},
    {"the digits of the extension do not count",
     {"clip.mp4", "clip.mp5", "clip.mp3"},
     "clip.mp4", "", ""},
};
// clang-format on

TEST(EpisodeSearch, FindsTheNextAndPreviousEpisodeOfEveryNamingPattern) {
  // Each row gets a fresh temporary folder, so one row's entries never appear in another row.
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeEntries(dir.path(), row.entries);
    // Only top-level names are passed on, because only they appear in the real listing.
    const EpisodeSearch search(listingInOrder(topLevelNames(row.entries)));
    const QString current = dir.filePath(QString::fromUtf8(row.current));
    // An empty string in the table stands for no episode and maps to an empty optional. Any other
    // name maps to its full path in the same folder.
    const auto expected = [&](const char* file) -> std::optional<QString> {
      if (!*file) return std::nullopt;
      return dir.filePath(QString::fromUtf8(file));
    };
    // For example, "Show S01E09.mkv" gives "Show S01E10.mkv" as next, growing 09 to 10 at two
    // digits. From "Show S01E10.mkv", with both "Show S01E09.mkv" and "Show S01E9.mkv" listed, the
    // table expects "Show S01E9.mkv" as previous.
    EXPECT_EQ(search.nextEpisode(current), expected(row.next)) << "next";
    EXPECT_EQ(search.previousEpisode(current), expected(row.previous)) << "previous";
  }
}

// Every search lists the folder once, however many candidates it tries, and
// also when nothing in the folder is playable.
TEST(EpisodeSearch, ListsTheFolderOncePerSearch) {
  // The cases give many candidate names with no match, a folder with nothing playable, and an
  // empty folder.
  struct Case {
    const char* name;
    std::vector<const char*> entries;
    const char* current;
  };
  const Case cases[] = {
      {"many candidates, no match",
       {"Show.2019.S01E12.1080p.x264.mkv", "Show.2019.S01E12.1080p.x264.srt"},
       "Show.2019.S01E12.1080p.x264.mkv"},
      {"nothing playable", {"notes.txt", "Show.2019.S02E01.srt"}, "Show.2019.S02E01.mkv"},
      {"empty folder", {}, "Show.2019.S02E01.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    makeEntries(dir.path(), c.entries);
    // The counter is reset between the two searches, so each search is held to a single listing on
    // its own.
    int listings = 0;
    const EpisodeSearch search([&](const QString& folder) {
      ++listings;
      return player::listFolderInDirectoryOrder(folder);
    });
    const QString current = dir.filePath(QString::fromUtf8(c.current));
    EXPECT_EQ(search.nextEpisode(current), std::nullopt);
    EXPECT_EQ(listings, 1) << "next";
    listings = 0;
    EXPECT_EQ(search.previousEpisode(current), std::nullopt);
    EXPECT_EQ(listings, 1) << "previous";
  }
}

// A path with no file name, a missing folder, a regular file used as a folder, or the digit-free
// name ".mkv" gives no result in either direction.
TEST(EpisodeSearch, PathsWithoutAUsableNameOrFolderGiveNone) {
  QTemporaryDir dir;
  makeEntries(dir.path(), {"Show 01.mkv", "Show 02.mkv", "Show 03.mkv"});
  // Built without a lister, the search reads the real folder, as the trailing-slash check below
  // shows.
  const EpisodeSearch search;
  struct Case {
    const char* name;
    QString path;
  };
  const Case cases[] = {
      {"empty path", QString()},
      {"root folder", QStringLiteral("/")},
      {"missing folder", dir.path() + "/missing/Show 02.mkv"},
      {"a file taken for a folder", dir.path() + "/Show 01.mkv/Show 02.mkv"},
      {"a hidden name without digits", dir.path() + "/.mkv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(search.nextEpisode(c.path), std::nullopt);
    EXPECT_EQ(search.previousEpisode(c.path), std::nullopt);
  }
  // A trailing slash is ignored, as in any path.
  EXPECT_EQ(search.nextEpisode(dir.path() + "/Show 02.mkv/"), dir.filePath("Show 03.mkv"));
}

TEST(EpisodeSearch, FollowsSymbolicLinksToFilesOnly) {
  QTemporaryDir dir;
  makeEntries(dir.path(), {"Show 01.mkv", "store/", "store/real.mkv"});
  // QFile::link takes the target first and the new link's path second, so this makes "Show 02.mkv"
  // a link to the folder.
  ASSERT_TRUE(QFile::link(dir.filePath("store"), dir.filePath("Show 02.mkv")));
  ASSERT_TRUE(QFile::link(dir.filePath("missing.mkv"), dir.filePath("Show 02 gone.mkv")));
  ASSERT_TRUE(QFile::link(dir.filePath("store/real.mkv"), dir.filePath("Show 02 linked.mkv")));
  // The folder link and the dangling link are listed before the link to a real file, and both are
  // passed over.
  const EpisodeSearch search(listingInOrder(
      {"Show 02.mkv", "Show 02 gone.mkv", "store", "Show 02 linked.mkv", "Show 01.mkv"}));
  EXPECT_EQ(search.nextEpisode(dir.filePath("Show 01.mkv")), dir.filePath("Show 02 linked.mkv"));
}

// A name that is not UTF-8 cannot be opened through its decoded form; it is
// passed over, and the search goes on to the next match.
TEST(EpisodeSearch, NamesThatAreNotUtf8ArePassedOver) {
  QTemporaryDir dir;
  makeEntries(dir.path(), {"Show 01.mkv", "Show 02.mkv"});
  const QByteArray badName = "Show 02 \xff\xfe.mkv";
  // open() with the encoded bytes creates the name exactly as given, which a QFile built from a
  // QString could not do.
  const int fd =
      ::open((QFile::encodeName(dir.path()) + '/' + badName).constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // The bad name is listed first and also matches "Show 02", so the search must skip it and go on
  // to the real "Show 02.mkv".
  const EpisodeSearch search(
      listingInOrder({QString::fromUtf8(badName), "Show 01.mkv", "Show 02.mkv"}));
  EXPECT_EQ(search.nextEpisode(dir.filePath("Show 01.mkv")), dir.filePath("Show 02.mkv"));
}

// A relative name is resolved against the working folder, and the result keeps the same form: a
// bare name in, a bare name out. The working folder is restored at the end.
TEST(EpisodeSearch, ABareFileNameIsLookedUpInTheWorkingFolder) {
  QTemporaryDir dir;
  makeEntries(dir.path(), {"Show 01.mkv", "Show 02.mkv"});
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const EpisodeSearch search;
  EXPECT_EQ(search.nextEpisode("Show 01.mkv"), QStringLiteral("Show 02.mkv"));
  EXPECT_EQ(search.previousEpisode("Show 02.mkv"), QStringLiteral("Show 01.mkv"));
  QDir::setCurrent(saved);
}

// playableFiles() keeps the lister's order and skips files that are not media. It also skips
// sub-folders, even one named like media ("clip.avi/"), and keeps hidden media. It gives no value,
// not an empty list, when nothing is playable or the folder is missing.
TEST(EpisodeSearch, PlayableFilesKeepTheListingOrder) {
  QTemporaryDir dir;
  const std::vector<const char*> entries = {"b.mkv", "notes.txt",   "a.mp3",    "clip.avi/",
                                            "c.srt", ".hidden.ogg", "cover.jpg"};
  makeEntries(dir.path(), entries);
  const EpisodeSearch search(listingInOrder(topLevelNames(entries)));
  EXPECT_EQ(search.playableFiles(dir.path()), (QStringList{"b.mkv", "a.mp3", ".hidden.ogg"}));

  QTemporaryDir nothingPlayable;
  makeEntries(nothingPlayable.path(), {"notes.txt", "clip.mkv/"});
  EXPECT_EQ(EpisodeSearch().playableFiles(nothingPlayable.path()), std::nullopt);
  EXPECT_EQ(EpisodeSearch().playableFiles(dir.path() + "/missing"), std::nullopt);
}

}  // namespace
