/*
 * Tests HintFrameCache, a byte-limited cache of decoded pictures keyed by position. insert keeps a
 * reference to a frame's pixels rather than a copy, and find returns a new VideoFrame over those
 * same pixels. That frame carries the index, rotation and time the caller passes. Unknown
 * positions and pictures larger than the whole budget are not kept. When the budget is exceeded,
 * the least recently used picture goes first.
 */
#include "thumbnails/hint_frame_cache.h"

#include <gtest/gtest.h>

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

namespace thumbnails {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 4;
// One packed RGBA picture: 8 × 4 × 4 = 128 bytes.
constexpr size_t kFrameBytes = kWidth * kHeight * 4;

// A packed RGBA picture filled with `shade`, as the decoder makes them.
std::unique_ptr<VideoFrame> picture(uint8_t shade, int width = kWidth) {
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_RGBA;
  frame->width = width;
  frame->height = kHeight;
  // Alignment 1 keeps linesize at width × 4 with no padding, so the memset below covers exactly
  // the picture.
  if (av_frame_get_buffer(frame, 1) < 0) std::abort();
  std::memset(frame->data[0], shade, static_cast<size_t>(frame->linesize[0]) * kHeight);
  return std::make_unique<VideoFrame>(-1, 0, 0, frame);
}

TEST(HintFrameCacheTest, FoundFrameSharesThePictureWithTheRequestsStamp) {
  // Room for four pictures of 128 bytes.
  HintFrameCache cache(4 * kFrameBytes);
  auto original = picture(0x40);
  const uint8_t* pixels = original->pixels();
  cache.insert(1000, *original);
  original.reset();  // the cache keeps a reference of its own

  auto found = cache.find(1000, -1, 90, 30000000);
  ASSERT_TRUE(found);
  // The same address shows the picture is shared, not copied.
  EXPECT_EQ(found->pixels(), pixels);
  EXPECT_EQ(found->pixels()[kFrameBytes - 1], 0x40);
  EXPECT_EQ(found->width(), kWidth);
  EXPECT_EQ(found->index, -1);
  EXPECT_EQ(found->rotation, 90);
  EXPECT_EQ(found->time, 30000000);

  // A position never inserted finds nothing.
  EXPECT_FALSE(cache.find(2000, -1, 0, 0));
}

TEST(HintFrameCacheTest, UnknownPositionsAndOversizedPicturesAreNotKept) {
  // Room for exactly one 128-byte picture. The double-width picture below needs 256 bytes.
  HintFrameCache cache(kFrameBytes);
  cache.insert(-1, *picture(1));
  EXPECT_FALSE(cache.find(-1, -1, 0, 0));
  cache.insert(5, *picture(2, kWidth * 2));
  EXPECT_FALSE(cache.find(5, -1, 0, 0));
  // Neither insert was kept, so the cache holds no bytes.
  EXPECT_EQ(cache.bytes(), 0u);
}

// Room for two: the one used least recently goes when a third comes.
TEST(HintFrameCacheTest, ForgetsTheLeastRecentlyUsedFirst) {
  // 320 bytes: two pictures (256) fit, three (384) do not.
  HintFrameCache cache(2 * kFrameBytes + kFrameBytes / 2);
  cache.insert(1, *picture(1));
  cache.insert(2, *picture(2));
  ASSERT_TRUE(cache.find(1, -1, 0, 0));  // 1 is now the most recent
  cache.insert(3, *picture(3));
  // The find above made 1 more recent, so 2 was the one evicted.
  EXPECT_FALSE(cache.find(2, -1, 0, 0));
  auto first = cache.find(1, -1, 0, 0);
  auto third = cache.find(3, -1, 0, 0);
  ASSERT_TRUE(first && third);
  EXPECT_EQ(first->pixels()[0], 1);
  EXPECT_EQ(third->pixels()[0], 3);
  // Exactly the two surviving pictures: 256 bytes.
  EXPECT_EQ(cache.bytes(), 2 * kFrameBytes);
}

}  // namespace
}  // namespace thumbnails
