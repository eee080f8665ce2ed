/*
 * Checks how FileClassifier sorts paths into playable media, subtitles or neither, and how its
 * extension lists are read from JSON. The shared standard() instance, built from the compiled
 * lists, drives the table test. Instances made with empty or hand-picked lists show that a type
 * lookup on the file name and the lists each decide on their own. The last test pins down
 * lowerCaseExtension's rule for which part of a path counts as the suffix.
 */
#include "player/file_classifier.h"

#include <gtest/gtest.h>

namespace {

using player::FileClassifier;

// Each row gives the two answers expected for one path. Only the last suffix of the last path
// component counts: "clip.mkv.zip" is an archive, and "clip.mkv/clip" has no suffix at all. A
// leading dot in ".song.ogg" does not stop "ogg" from being seen. ".ts" must come out playable
// rather than text, and ".txt" counts as a subtitle.
TEST(FileClassifier, ClassifiesByTheTypeOfTheNameAndTheCompiledLists) {
  struct Row {
    const char* name;
    const char* path;
    bool playable;
    bool subtitle;
  };
  // clang-format off
  const Row rows[] = {
      {"video",                           "/media/clip.mkv",        true,  false},
      {"upper-case extension",            "/media/CLIP.MKV",        true,  false},
      {"audio",                           "song.mp3",               true,  false},
      {"only in the list (RealMedia)",    "/media/movie.rmvb",      true,  false},
      {"transport stream, not text",      "/media/stream.ts",       true,  false},
      {"hidden audio file",               "/media/.song.ogg",       true,  false},
      {"SubRip",                          "/media/clip.srt",        false, true},
      {"Advanced SubStation",             "/media/clip.ass",        false, true},
      {"VobSub index, only in the list",  "/media/clip.idx",        false, true},
      {"plain text",                      "/media/clip.txt",        false, true},
      {"picture",                         "/media/cover.jpg",       false, false},
      {"archive",                         "/media/clip.mkv.zip",    false, false},
      {"no extension",                    "/media/clip",            false, false},
      {"extension of the folder only",    "/media/clip.mkv/clip",   false, false},
      {"empty path",                      "",                       false, false},
  };
  // clang-format on
  const FileClassifier& classifier = FileClassifier::standard();
  for (const Row& row : rows) {
    // The loop shares one pair of expectations, so the row name is what tells a failure apart.
    SCOPED_TRACE(row.name);
    const QString path = QString::fromUtf8(row.path);
    EXPECT_EQ(classifier.isFilePlayable(path), row.playable);
    EXPECT_EQ(classifier.isFileSubtitle(path), row.subtitle);
  }
}

TEST(FileClassifier, TheMimeDatabaseAndTheListsEachSuffice) {
  // With both lists empty, only the lookup by name is left: common suffixes such as mkv, flac and
  // srt are still recognised, while made-up ones such as xyz and abc are not.
  const FileClassifier noLists({}, {});
  EXPECT_TRUE(noLists.isFilePlayable("clip.mkv"));
  EXPECT_TRUE(noLists.isFilePlayable("song.flac"));
  EXPECT_TRUE(noLists.isFileSubtitle("clip.srt"));
  EXPECT_FALSE(noLists.isFilePlayable("clip.xyz"));
  EXPECT_FALSE(noLists.isFileSubtitle("clip.abc"));

  // Listed entries match whatever the case on either side: "XYZ" matches "clip.xyz" and "Abc"
  // matches "CLIP.ABC". A suffix on the subtitle list alone does not make a file playable.
  const FileClassifier lists({"XYZ"}, {"Abc"});
  EXPECT_TRUE(lists.isFilePlayable("clip.xyz"));
  EXPECT_TRUE(lists.isFileSubtitle("CLIP.ABC"));
  EXPECT_FALSE(lists.isFilePlayable("clip.abc"));
}

TEST(FileClassifier, TheCompiledListsAreRead) {
  const FileClassifier& classifier = FileClassifier::standard();
  for (const char* ext : {"mkv", "mp4", "avi", "rmvb", "ts", "flac", "mp3"}) {
    EXPECT_TRUE(classifier.playableExts().contains(ext)) << ext;
  }
  for (const char* ext : {"srt", "ass", "ssa", "sub", "idx", "vtt"}) {
    EXPECT_TRUE(classifier.subExts().contains(ext)) << ext;
  }
  // The compiled lists share no suffix, so no listed extension counts as both playable and
  // subtitle.
  EXPECT_TRUE(!classifier.playableExts().intersects(classifier.subExts()));
}

TEST(FileClassifier, MalformedListsAreRefusedWithAReason) {
  struct Row {
    const char* name;
    const char* json;
  };
  // Every row must be refused, and each refusal must come with a non-empty reason.
  const Row rows[] = {
      {"not JSON", "SupportedAVExtensions = mkv"},
      {"not an object", "[\"mkv\"]"},
      {"a key missing", R"({"SupportedAVExtensions": ["mkv"]})"},
      {"a list that is a text", R"({"SupportedAVExtensions": "mkv",
                                    "SupportedSubtitleExtensions": []})"},
      {"an entry that is a number", R"({"SupportedAVExtensions": ["mkv", 4],
                                        "SupportedSubtitleExtensions": []})"},
      {"an empty entry", R"({"SupportedAVExtensions": [""],
                            "SupportedSubtitleExtensions": []})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QSet<QString> playable;
    QSet<QString> subtitles;
    QString error;
    EXPECT_FALSE(FileClassifier::parseExtensionLists(row.json, &playable, &subtitles, &error));
    EXPECT_FALSE(error.isEmpty());
  }
  QSet<QString> playable;
  QSet<QString> subtitles;
  QString error;
  // ASSERT stops the test here if parsing fails, and prints the reason. The entries come back
  // lowercased, so "MKV" is stored as "mkv".
  ASSERT_TRUE(FileClassifier::parseExtensionLists(
      R"({"SupportedAVExtensions": ["MKV"], "SupportedSubtitleExtensions": ["srt"]})", &playable,
      &subtitles, &error))
      << error.toStdString();
  EXPECT_EQ(playable, QSet<QString>{"mkv"});
  EXPECT_EQ(subtitles, QSet<QString>{"srt"});
}

TEST(FileClassifier, LowerCaseExtension) {
  // A dot inside a folder name is ignored. A name that only starts with a dot, such as ".hidden",
  // has no extension, while ".hidden.Srt" gives "srt".
  EXPECT_EQ(player::lowerCaseExtension("/a.b/Clip.MKV"), "mkv");
  EXPECT_EQ(player::lowerCaseExtension("/a.b/clip"), "");
  EXPECT_EQ(player::lowerCaseExtension("/a/.hidden"), "");
  EXPECT_EQ(player::lowerCaseExtension("/a/.hidden.Srt"), "srt");
}

}  // namespace
