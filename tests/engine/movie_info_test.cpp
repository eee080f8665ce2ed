/*
 * Checks the media classification helpers and the MovieInfo model. It covers the resolution and
 * file-size buckets, the text forms of tracks and chapters, lookup of a track by ID, and what a
 * reset keeps or clears depending on whether a parameter manager is given.
 */
#include "engine/movie_info.h"

#include <gtest/gtest.h>

#include "engine/core_controller.h"
#include "parameters/parameter_manager.h"

namespace {

using engine::CoreController;

// Orientation does not matter: 1080x1920 ranks with 1920x1080, and 720x1280 with 1280x720. Wide
// letterboxed frames keep their width's class, so 1920x800 is 1080P and 1280x544 is 720P. Falling
// one pixel short, as with 319x240, drops a frame below QVGA.
TEST(MediaClasses, ResolutionClassesByPixelsAndSides) {
  struct Row {
    int width, height;
    const char* want;
  } rows[] = {
      {3840, 2160, "4K"},  {1920, 800, "1080P"},     {1920, 1080, "1080P"}, {1280, 544, "720P"},
      {720, 1280, "720P"}, {1280, 720, "720P"},      {1024, 576, "VGA"},    {640, 480, "VGA"},
      {320, 240, "QVGA"},  {319, 240, "Below QVGA"}, {0, 0, "Unknown"},     {1080, 1920, "1080P"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QString("%1x%2").arg(row.width).arg(row.height).toStdString());
    EXPECT_EQ(engine::resolutionClass(row.width, row.height), row.want);
  }
}

// Sizes count whole gibibytes, rounded down. 3221225471 is one byte under 3 GiB and reads "2 GB",
// and 5 << 40 is 5120 GiB. Zero and negative sizes are Unknown.
TEST(MediaClasses, FileSizeClasses) {
  EXPECT_EQ(CoreController::formatFileSize(0), "Unknown");
  EXPECT_EQ(CoreController::formatFileSize(-5), "Unknown");
  EXPECT_EQ(CoreController::formatFileSize(1024), "Below 1 GB");
  EXPECT_EQ(CoreController::formatFileSize(1073741823), "Below 1 GB");
  EXPECT_EQ(CoreController::formatFileSize(1073741824), "1 GB");
  EXPECT_EQ(CoreController::formatFileSize(3221225471), "2 GB");
  EXPECT_EQ(CoreController::formatFileSize(5LL << 40), "5120 GB");
}

TEST(MovieInfo, TextFormsOfTracksAndChapters) {
  engine::AudioInfo a;
  a.ID = 2;
  a.name = "Commentary";
  a.language = "eng";
  EXPECT_EQ(a.description(), "2: Commentary [eng]");
  engine::VideoInfo v;
  v.ID = 1;
  EXPECT_EQ(v.description(), "1: noname");
  // Chapter times are in milliseconds and are cut down to whole seconds: 3725999 ms shows as
  // 01:02:05.
  engine::ChapterItem c;
  c.name = "Part 2";
  c.start = 3725999;
  c.end = 7200000;
  EXPECT_EQ(c.description(), "Part 2 [01:02:05 - 02:00:00]");
}

// Every notification in this test must be a setting change. A reset without a manager keeps the
// current time and reports seven keys in a fixed order. A reset with a manager zeroes the time,
// clears the audio ID, and copies volume and subtitle scale from the manager.
TEST(MovieInfo, LookupsAndResets) {
  engine::MovieInfo info;
  QStringList keys;
  info.setObserver([&](const QString& key, const QVariant&, int kind) {
    EXPECT_EQ(kind, engine::kChangeSetting);
    keys << key;
  });
  engine::AudioInfo a;
  a.ID = 3;
  info.setAudioInfo({a});
  EXPECT_EQ(info.audioInfoForID(3)->ID, 3);
  EXPECT_EQ(info.audioInfoForID(std::nullopt), nullptr);
  EXPECT_EQ(info.audioInfoForID(4), nullptr);

  info.playingInfo().setCurrentTime(42.5);
  keys.clear();
  info.resetWithParameterManager(nullptr);  // end of a playback: time kept
  EXPECT_DOUBLE_EQ(info.playingInfo().currentTime(), 42.5);
  EXPECT_EQ(keys, (QStringList{"movieInfo.videoInfo", "movieInfo.audioInfo", "movieInfo.subInfo",
                               "movieInfo.chapterInfo", "movieInfo.seekable", "movieInfo.demuxer",
                               "movieInfo.length"}));

  parameters::ParameterManager pm;
  pm.setVolume(30);
  pm.setSubScale(2);
  info.resetWithParameterManager(&pm);  // a new playback
  EXPECT_DOUBLE_EQ(info.playingInfo().currentTime(), 0);
  EXPECT_FLOAT_EQ(info.playingInfo().volume(), 30);
  EXPECT_FLOAT_EQ(info.playingInfo().subScale(), 2);
  EXPECT_FALSE(info.playingInfo().currentAudioID());
}

}  // namespace
