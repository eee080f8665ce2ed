#include "thumbnails/media_input.h"

#include <gtest/gtest.h>

#include "media_fixtures.h"
#include "thumbnail_test_support.h"

namespace thumbnails {
namespace {

using thumbnails_test::DiagnosticCapture;
using thumbnails_test::Media;
using thumbnails_test::mediaPath;

constexpr int64_t kSecond = 1000000;

struct ContainerRow {
  const char* name;
  Media media;
  int packetsPerBlock;
  int64_t duration;  // µs, within 0.2 s
  int32_t rotation;
};

// The per-container rules: two packets per block for transport streams, and
// where the duration comes from.
TEST(MediaInputTest, ContainerRules) {
  const ContainerRow rows[] = {
      {"h264 mp4 1080p", Media::LongGop1080, 1, 90 * kSecond, 0},
      {"hevc mkv", Media::HevcMkv, 1, 10 * kSecond, 0},
      {"mpeg-ts", Media::MpegTs, 2, 10 * kSecond, 0},
      {"mpeg-ps", Media::MpegPs, 1, 10 * kSecond, 0},
      {"avi", Media::Avi, 1, 10 * kSecond, 0},
      {"rotate 90", Media::Rotate90, 1, 2 * kSecond, 90},
  };
  for (const ContainerRow& row : rows) {
    SCOPED_TRACE(row.name);
    MediaInput input;
    ASSERT_TRUE(input.open(mediaPath(row.media)));
    EXPECT_EQ(input.packetsPerBlock(), row.packetsPerBlock);
    EXPECT_NEAR(input.duration(), row.duration, 0.2 * kSecond);
    EXPECT_EQ(input.rotation(), row.rotation);
  }
}

struct BlockRow {
  const char* name;
  Media media;
  int64_t target;
  int64_t expectedTime;  // the key frame at or before the target
  int packetCount;
};

// A block holds the key frame at or before the target, stamped with that key
// frame's own time.
TEST(MediaInputTest, BlockHoldsTheKeyFrameBeforeTheTarget) {
  const BlockRow rows[] = {
      {"h264 mp4, long gop", Media::LongGop1080, 35 * kSecond, 30 * kSecond, 1},
      {"h264 mp4, on a key frame", Media::LongGop1080, 40 * kSecond, 40 * kSecond, 1},
      {"hevc mkv", Media::HevcMkv, 5500000, 5 * kSecond, 1},
      {"avi", Media::Avi, 5500000, 5 * kSecond, 1},
      // MPEG streams seek by decoding time through a search of the file,
      // which can land after the key frame wanted: the block is still the
      // one before the target, timed from the start of the media.
      // (Their key frames are 0.96 s apart: at 0, 1.08, 2.04, 3, 3.96, 4.92 … s.)
      {"mpeg-ts", Media::MpegTs, 5500000, 4920000, 2},
      {"mpeg-ps", Media::MpegPs, 5500000, 4920000, 1},
      {"mpeg-ts, the last group", Media::MpegTs, 9900000, 9720000, 2},
  };
  for (const BlockRow& row : rows) {
    SCOPED_TRACE(row.name);
    MediaInput input;
    ASSERT_TRUE(input.open(mediaPath(row.media)));
    ASSERT_TRUE(input.seek(row.target));
    auto block = input.readBlock(3, row.target);
    EXPECT_EQ(block->index, 3);
    EXPECT_EQ(block->packetCount, row.packetCount);
    EXPECT_NEAR(block->time, row.expectedTime, 1000);
  }
}

// The first key frame is at time 0.
TEST(MediaInputTest, TheFirstKeyFrameIsAtZero) {
  MediaInput input;
  ASSERT_TRUE(input.open(mediaPath(Media::Avi)));
  ASSERT_TRUE(input.seek(0));
  auto block = input.readBlock(0, 0);
  EXPECT_EQ(block->time, 0);
}

// A raw elementary stream has no time stamps and no duration: every block
// falls back to the requested time, with the "use seek timestamp" line.
TEST(MediaInputTest, NoTimeStampsFallBackToTheSeekTime) {
  DiagnosticCapture capture;
  MediaInput input;
  ASSERT_TRUE(input.open(mediaPath(Media::RawH264)));
  EXPECT_EQ(input.duration(), 0);
  ASSERT_TRUE(input.seek(0));
  auto block = input.readBlock(4, 0);
  EXPECT_EQ(block->time, 0);
  EXPECT_EQ(block->packetCount, 1);
  EXPECT_EQ(capture.count("use seek timestamp, 4\n"), 1);
  // On demand (index −1) the line has no index.
  ASSERT_TRUE(input.seek(0));
  input.readBlock(-1, 0);
  EXPECT_EQ(capture.count("use seek timestamp\n"), 1);
}

struct OpenFailureRow {
  const char* name;
  std::string path;
  const char* line;  // start of the printed line
};

TEST(MediaInputTest, OpenFailuresArePrinted) {
  const OpenFailureRow rows[] = {
      {"missing file", "/nonexistent/clip.mp4",
       "Open input error, url: /nonexistent/clip.mp4, error: "},
      {"mp4 cut before its index", mediaPath(Media::TruncatedNoIndex), "Open input error, url: "},
      {"audio only", mediaPath(Media::AudioOnly), "Can't find video stream!\n"},
  };
  for (const OpenFailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    DiagnosticCapture capture;
    MediaInput input;
    EXPECT_FALSE(input.open(row.path));
    EXPECT_TRUE(capture.contains(row.line));
  }
}

}  // namespace
}  // namespace thumbnails
