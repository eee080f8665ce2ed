#include "thumbnails/hint_view_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "media_fixtures.h"
#include "thumbnail_test_support.h"

namespace thumbnails {
namespace {

using namespace std::chrono_literals;
using thumbnails_test::DiagnosticCapture;
using thumbnails_test::FrameRecord;
using thumbnails_test::kTimeCodedContainers;
using thumbnails_test::Media;
using thumbnails_test::mediaPath;
using thumbnails_test::recordOf;
using thumbnails_test::threadCount;
using thumbnails_test::threadsSettleAt;

constexpr int64_t kSecond = 1000000;

// Records the frames a manager delivers.
class FrameSink {
 public:
  FrameCallback callback() {
    return [this](std::unique_ptr<VideoFrame> frame) {
      std::lock_guard<std::mutex> lock(mutex_);
      frames_.push_back(recordOf(*frame));
      changed_.notify_all();
    };
  }
  bool waitFor(const std::function<bool(const std::vector<FrameRecord>&)>& done,
               std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(frames_); });
  }
  bool waitForTime(int64_t time, std::chrono::milliseconds timeout) {
    return waitFor(
        [time](const auto& frames) { return !frames.empty() && frames.back().time == time; },
        timeout);
  }
  std::vector<FrameRecord> frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FrameRecord> frames_;
};

// Ten requests that reach the worker together give one frame, for the newest
// time: older requests are dropped unseen. The manager holds its requests
// while the ten are made, so the burst is one whatever the scheduling.
TEST(HintViewManagerTest, QuickRequestsKeepOnlyTheLatest) {
  FrameSink sink;
  HintViewManager manager;
  manager.setPath(mediaPath(Media::LongGop1080));
  manager.setSize(288, 162);
  manager.setFrameCallback(sink.callback());

  // Once cold (the file still opening), once warm (the previous frame shown).
  for (const bool cold : {true, false}) {
    SCOPED_TRACE(cold ? "cold" : "warm");
    manager.holdRequests(true);
    if (cold) {
      manager.stop();
      ASSERT_TRUE(manager.start());
    }
    sink.clear();
    for (int i = 0; i < 10; ++i) manager.requestFrame((5 + 9 * i) * kSecond);  // 5 … 86 s
    manager.holdRequests(false);
    ASSERT_TRUE(sink.waitForTime(80 * kSecond, 30s));
    // One more request after the burst: once its frame is in, every frame the
    // burst gave is in too (one worker answers in order).
    manager.requestFrame(2 * kSecond);
    ASSERT_TRUE(sink.waitForTime(0, 30s));
    const auto frames = sink.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].time, 80 * kSecond);
    for (const FrameRecord& frame : frames) {
      EXPECT_EQ(frame.index, -1);
      EXPECT_EQ(frame.width, 288);
      EXPECT_EQ(frame.height, 162);
    }
  }
}

// A stopped manager takes a new path and size and starts again; while
// started, configuration is refused.
TEST(HintViewManagerTest, RestartsForANewFile) {
  DiagnosticCapture capture;
  const int threadsBefore = threadCount();
  FrameSink sink;
  HintViewManager manager;
  manager.setPath(mediaPath(Media::HevcMkv));
  manager.setSize(96, 54);
  manager.setFrameCallback(sink.callback());
  ASSERT_TRUE(manager.start());
  manager.setPath(mediaPath(Media::Rotate90));
  manager.setSize(10, 10);
  manager.setCacheBytes(0);
  manager.setFrameCallback(nullptr);
  EXPECT_EQ(capture.count("Can not change after start\n"), 4);
  manager.requestFrame(3500000);
  ASSERT_TRUE(sink.waitForTime(3 * kSecond, 30s));
  EXPECT_EQ(sink.frames().back().width, 96);
  EXPECT_EQ(sink.frames().back().rotation, 0);

  manager.stop();
  EXPECT_TRUE(threadsSettleAt(threadsBefore)) << threadCount() << " threads";
  manager.stop();  // a second stop does nothing

  sink.clear();
  manager.setPath(mediaPath(Media::Rotate90));
  manager.setSize(54, 96);
  ASSERT_TRUE(manager.start());
  manager.requestFrame(1500000);
  ASSERT_TRUE(sink.waitForTime(1 * kSecond, 30s));
  EXPECT_EQ(sink.frames().back().rotation, 90);
  EXPECT_EQ(sink.frames().back().width, 54);
  EXPECT_EQ(sink.frames().back().height, 96);
}

// Every frame is the key frame at or before the requested time, stamped with
// that key frame's time (key frames every 10 s), whatever was asked before.
TEST(HintViewManagerTest, FrameIsTheKeyFrameAtOrBeforeTheRequest) {
  const struct {
    const char* name;
    int64_t request;
    int64_t keyFrame;
  } rows[] = {
      {"start", 0, 0},
      {"just before a key frame", 40 * kSecond - 1, 30 * kSecond},
      {"on a key frame", 40 * kSecond, 40 * kSecond},
      {"back to the first", 9 * kSecond, 0},
      {"in the last group", 89 * kSecond, 80 * kSecond},
      {"again the same group", 85 * kSecond, 80 * kSecond},
  };
  FrameSink sink;
  HintViewManager manager;
  manager.setPath(mediaPath(Media::LongGop1080));
  manager.setSize(192, 108);
  manager.setFrameCallback(sink.callback());
  ASSERT_TRUE(manager.start());
  size_t seen = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    manager.requestFrame(row.request);
    ASSERT_TRUE(sink.waitFor([&](const auto& frames) { return frames.size() > seen; }, 30s));
    const auto frames = sink.frames();
    seen = frames.size();
    EXPECT_EQ(frames.back().time, row.keyFrame);
    EXPECT_EQ(frames.back().width, 192);
    EXPECT_EQ(frames.back().bytesPerLine, 192 * 4);
  }
}

// On hover too, in every container: the picture is the last key frame at or
// before the requested time, labelled with its own time.
TEST(HintViewManagerTest, ThePictureIsAtOrBeforeTheRequestInEveryContainer) {
  const int64_t requests[] = {300000, 5 * kSecond - 1, 5 * kSecond, 12600000, 19900000, 0};
  for (const auto& row : kTimeCodedContainers) {
    SCOPED_TRACE(row.name);
    FrameSink sink;
    HintViewManager manager;
    manager.setPath(mediaPath(row.media));
    manager.setSize(64, 48);
    manager.setFrameCallback(sink.callback());
    ASSERT_TRUE(manager.start());
    size_t seen = 0;
    for (const int64_t request : requests) {
      SCOPED_TRACE(request);
      manager.requestFrame(request);
      ASSERT_TRUE(sink.waitFor([&](const auto& frames) { return frames.size() > seen; }, 30s));
      const auto frames = sink.frames();
      seen = frames.size();
      const int64_t picture = thumbnails_test::frameNumberOf(frames.back().centre) * 200000;
      EXPECT_EQ(picture, request / row.keyInterval * row.keyInterval);
      EXPECT_NEAR(frames.back().time, picture, 1000);
    }
    manager.stop();
  }
}

// Going back to a key frame shown before gives its kept picture: the frame
// shares the pixels of the first one (no second decode) but carries the time
// of its own request's key frame. A restart starts with nothing kept, and
// with no room for pictures every request decodes.
TEST(HintViewManagerTest, AKeyFrameAskedForAgainIsNotDecodedAgain) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<VideoFrame>> frames;
  HintViewManager manager;
  manager.setPath(mediaPath(Media::LongGop1080));
  manager.setSize(192, 108);
  manager.setFrameCallback([&](std::unique_ptr<VideoFrame> frame) {
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back(std::move(frame));
    changed.notify_all();
  });
  const auto request = [&](int64_t time) -> const VideoFrame* {
    std::unique_lock<std::mutex> lock(mutex);
    const size_t before = frames.size();
    manager.requestFrame(time);
    if (!changed.wait_for(lock, 30s, [&] { return frames.size() > before; })) return nullptr;
    return frames.back().get();
  };
  ASSERT_TRUE(manager.start());

  const VideoFrame* first = request(85 * kSecond);
  const VideoFrame* other = request(15 * kSecond);
  const VideoFrame* again = request(81 * kSecond);
  ASSERT_TRUE(first && other && again);
  EXPECT_EQ(first->time, 80 * kSecond);
  EXPECT_EQ(other->time, 10 * kSecond);
  EXPECT_NE(other->pixels(), first->pixels());
  EXPECT_EQ(again->time, 80 * kSecond);
  EXPECT_EQ(again->pixels(), first->pixels());

  manager.stop();
  ASSERT_TRUE(manager.start());
  const VideoFrame* afresh = request(85 * kSecond);
  ASSERT_TRUE(afresh);
  EXPECT_EQ(afresh->time, 80 * kSecond);
  EXPECT_NE(afresh->pixels(), first->pixels());
  EXPECT_EQ(std::memcmp(afresh->pixels(), first->pixels(), 192 * 108 * 4), 0);

  manager.stop();
  manager.setCacheBytes(0);
  ASSERT_TRUE(manager.start());
  const VideoFrame* uncached = request(85 * kSecond);
  const VideoFrame* decodedAgain = request(81 * kSecond);
  ASSERT_TRUE(uncached && decodedAgain);
  EXPECT_EQ(decodedAgain->time, 80 * kSecond);
  EXPECT_NE(decodedAgain->pixels(), uncached->pixels());
  manager.stop();
}

bool isRed(uint32_t rgba) { return (rgba & 0xFF) > 200 && ((rgba >> 16) & 0xFF) < 60; }
bool isBlue(uint32_t rgba) { return (rgba & 0xFF) < 60 && ((rgba >> 16) & 0xFF) > 200; }

// A resolution switch mid-file: the decoder says so, makes a new scaler and
// the picture still fills the whole output.
TEST(HintViewManagerTest, ResolutionChangeIsScaledToTheSameSize) {
  DiagnosticCapture capture;
  FrameSink sink;
  HintViewManager manager;
  manager.setPath(mediaPath(Media::ResolutionChange));
  manager.setSize(64, 48);
  manager.setFrameCallback(sink.callback());
  ASSERT_TRUE(manager.start());

  manager.requestFrame(0);
  ASSERT_TRUE(sink.waitFor([](const auto& frames) { return frames.size() == 1; }, 30s));
  const FrameRecord red = sink.frames().back();
  EXPECT_TRUE(isRed(red.centre)) << std::hex << red.centre;
  EXPECT_TRUE(isRed(red.bottomRight)) << std::hex << red.bottomRight;

  manager.requestFrame(2500000);
  ASSERT_TRUE(sink.waitFor([](const auto& frames) { return frames.size() == 2; }, 30s));
  const FrameRecord blue = sink.frames().back();
  EXPECT_EQ(blue.width, 64);
  EXPECT_EQ(blue.height, 48);
  EXPECT_TRUE(isBlue(blue.centre)) << std::hex << blue.centre;
  EXPECT_TRUE(isBlue(blue.bottomRight)) << std::hex << blue.bottomRight;
  EXPECT_TRUE(capture.contains("frame changed from 320x240(0) to 160x120(0)\n"));
}

// Stopping while requests are pending, and destroying a started manager,
// both end every thread.
TEST(HintViewManagerTest, StopWithRequestsPendingJoinsEverything) {
  const int threadsBefore = threadCount();
  FrameSink sink;
  {
    HintViewManager manager;
    manager.setPath(mediaPath(Media::LongGop1080));
    manager.setSize(288, 162);
    manager.setFrameCallback(sink.callback());
    ASSERT_TRUE(manager.start());
    for (int i = 0; i < 50; ++i) manager.requestFrame(i * kSecond);
    manager.stop();
    EXPECT_TRUE(threadsSettleAt(threadsBefore)) << threadCount() << " threads";
    ASSERT_TRUE(manager.start());
    manager.requestFrame(10 * kSecond);
  }
  EXPECT_TRUE(threadsSettleAt(threadsBefore)) << threadCount() << " threads";
}

}  // namespace
}  // namespace thumbnails
