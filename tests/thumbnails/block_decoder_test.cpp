#include "thumbnails/block_decoder.h"

#include <gtest/gtest.h>

#include <cstring>

extern "C" {
#include <libavcodec/packet.h>
}

#include "media_fixtures.h"
#include "thumbnail_test_support.h"
#include "thumbnails/media_input.h"

namespace thumbnails {
namespace {

using thumbnails_test::DiagnosticCapture;
using thumbnails_test::Media;
using thumbnails_test::mediaPath;

constexpr int64_t kSecond = 1000000;

bool samePixels(const VideoFrame& a, const VideoFrame& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::memcmp(a.pixels(), b.pixels(), size_t(a.width()) * a.height() * 4) == 0;
}

struct BandRow {
  const char* name;
  Media media;
  int64_t target;
  int width;
  int height;
  bool inBands;  // H.264 frames are scaled while decoding
};

// Scaling band by band while the codec decodes gives exactly the picture that
// scaling the decoded frame as a whole gives, for every kind of stream; the
// streams that cannot be scaled in bands fall back to the whole picture.
TEST(BlockDecoderTest, ScalingWhileDecodingGivesTheSamePicture) {
  const BandRow rows[] = {
      {"h264 1080p with b-frames", Media::LongGop1080, 45 * kSecond, 576, 324, true},
      {"h264 1080p, odd output size", Media::LongGop1080, 85 * kSecond, 301, 169, true},
      {"h264 small, enlarged", Media::SmallH264, 5 * kSecond, 640, 480, true},
      {"h264 interlaced", Media::InterlacedH264, 2 * kSecond, 360, 288, true},
      {"h264 in a transport stream (two packets)", Media::ResolutionChange, 0, 64, 48, true},
      {"hevc", Media::HevcMkv, 5 * kSecond, 160, 120, false},
      {"mpeg-2 transport stream", Media::MpegTs, 5 * kSecond, 160, 120, false},
  };
  for (const BandRow& row : rows) {
    SCOPED_TRACE(row.name);
    MediaInput input;
    ASSERT_TRUE(input.open(mediaPath(row.media)));
    ASSERT_TRUE(input.seek(row.target));
    const std::shared_ptr<VideoPacketBlock> block = input.readBlock(-1, row.target);
    ASSERT_GT(block->packetCount, 0);

    BlockDecoder after;
    BlockDecoder during;
    ASSERT_TRUE(after.open(input.codecParameters(), row.width, row.height, ScaleFilter::Area));
    ASSERT_TRUE(during.open(input.codecParameters(), row.width, row.height, ScaleFilter::Area,
                            ScaleWhile::Decoding));
    // Twice: the second picture reuses the scaler and the helper thread.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      const std::unique_ptr<VideoFrame> expected = after.decode(*block);
      const std::unique_ptr<VideoFrame> actual = during.decode(*block);
      ASSERT_TRUE(expected);
      ASSERT_TRUE(actual);
      EXPECT_FALSE(after.scaledInBands());
      EXPECT_EQ(during.scaledInBands(), row.inBands);
      EXPECT_EQ(actual->time, block->time);
      EXPECT_EQ(actual->bytesPerLine(), row.width * 4);
      EXPECT_TRUE(samePixels(*actual, *expected));
    }
  }
}

// A picture of another size than the scaler was made for is not scaled in
// bands: it is scaled whole with a new scaler, after the "frame changed" line,
// and the next picture of the new size is scaled in bands again.
TEST(BlockDecoderTest, SizeChangeFallsBackToTheWholePicture) {
  DiagnosticCapture capture;
  MediaInput input;
  ASSERT_TRUE(input.open(mediaPath(Media::ResolutionChange)));
  BlockDecoder after;
  BlockDecoder during;
  ASSERT_TRUE(after.open(input.codecParameters(), 64, 48, ScaleFilter::Area));
  ASSERT_TRUE(
      during.open(input.codecParameters(), 64, 48, ScaleFilter::Area, ScaleWhile::Decoding));
  const bool expectBands[] = {true, false, true};
  const int64_t targets[] = {0, 2500000, 3 * kSecond};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(input.seek(targets[i]));
    const auto block = input.readBlock(-1, targets[i]);
    const auto expected = after.decode(*block);
    const auto actual = during.decode(*block);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(actual);
    EXPECT_EQ(during.scaledInBands(), expectBands[i]);
    EXPECT_TRUE(samePixels(*actual, *expected));
  }
  EXPECT_EQ(capture.count("frame changed from 320x240(0) to 160x120(0)\n"), 2);
}

// An empty block (read past the end) gives no frame; a damaged key frame gives
// either no frame or, once concealed, the same picture as scaling it whole
// (rows repaired after they were reported must not be missed); the decoder
// stays usable after both.
TEST(BlockDecoderTest, EmptyAndDamagedBlocks) {
  DiagnosticCapture capture;
  MediaInput input;
  ASSERT_TRUE(input.open(mediaPath(Media::LongGop1080)));
  BlockDecoder after;
  BlockDecoder during;
  ASSERT_TRUE(after.open(input.codecParameters(), 96, 54, ScaleFilter::Area));
  ASSERT_TRUE(
      during.open(input.codecParameters(), 96, 54, ScaleFilter::Area, ScaleWhile::Decoding));
  VideoPacketBlock empty;
  EXPECT_FALSE(during.decode(empty));

  ASSERT_TRUE(input.seek(50 * kSecond));
  auto block = input.readBlock(-1, 50 * kSecond);
  ASSERT_EQ(block->packetCount, 1);
  AVPacket* packet = block->packets[0];
  ASSERT_GE(av_packet_make_writable(packet), 0);
  // Two thirds down the picture's data, a run of bytes destroyed.
  std::memset(packet->data + packet->size * 2 / 3, 0x5a, packet->size / 10);
  const auto expected = after.decode(*block);
  const auto actual = during.decode(*block);
  ASSERT_EQ(bool(actual), bool(expected));
  if (actual) {
    EXPECT_TRUE(samePixels(*actual, *expected));
  }

  ASSERT_TRUE(input.seek(30 * kSecond));
  block = input.readBlock(-1, 30 * kSecond);
  const auto frame = during.decode(*block);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(during.scaledInBands());
  EXPECT_EQ(frame->time, 30 * kSecond);
}

}  // namespace
}  // namespace thumbnails
