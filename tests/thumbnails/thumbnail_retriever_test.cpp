#include "thumbnails/thumbnail_retriever.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <thread>

#include "media_fixtures.h"
#include "thumbnail_test_support.h"
#include "thumbnails/media_input.h"

namespace thumbnails {
namespace {

using namespace std::chrono_literals;
using thumbnails_test::DiagnosticCapture;
using thumbnails_test::FrameRecord;
using thumbnails_test::kTimeCodedContainers;
using thumbnails_test::Media;
using thumbnails_test::mediaPath;
using thumbnails_test::RecordingListener;
using thumbnails_test::threadCount;
using thumbnails_test::threadsSettleAt;

constexpr int64_t kSecond = 1000000;

std::vector<FrameRecord> byIndex(std::vector<FrameRecord> frames) {
  std::sort(frames.begin(), frames.end(),
            [](const FrameRecord& a, const FrameRecord& b) { return a.index < b.index; });
  return frames;
}

// The preview sheet's case: N frames spread over the file, each from the key
// frame at or before (i + ½)·D/N and stamped with that key frame's time, all
// at the output size in packed RGBA, then one onFrameDone(false); every
// thread is gone after stop.
TEST(ThumbnailRetrieverTest, LongGopBatchTakesTheKeyFrameBeforeEachTarget) {
  const std::string path = mediaPath(Media::LongGop1080);
  const int threadsBefore = threadCount();
  RecordingListener listener;
  {
    ThumbnailRetriever retriever;
    retriever.setPath(path);
    retriever.setSize(288, 162);
    retriever.setFrameListener(&listener);
    ASSERT_TRUE(retriever.start());
    ASSERT_TRUE(listener.waitForDone(60s));
    retriever.stop();
  }
  EXPECT_TRUE(threadsSettleAt(threadsBefore)) << threadCount() << " threads";
  EXPECT_EQ(listener.doneCalls(), std::vector<bool>{false});
  EXPECT_FALSE(listener.sawOverlap());

  // 90 s, N = 9 (the default): targets 5, 15, …, 85 s; key frames every 10 s.
  const auto frames = byIndex(listener.frames());
  ASSERT_EQ(frames.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].index, i);
    EXPECT_EQ(frames[i].time, i * 10 * kSecond);
    EXPECT_EQ(frames[i].width, 288);
    EXPECT_EQ(frames[i].height, 162);
    EXPECT_EQ(frames[i].bytesPerLine, 288 * 4);
    EXPECT_EQ(frames[i].rotation, 0);
    EXPECT_EQ(frames[i].centre >> 24, 0xFFu);    // opaque
    EXPECT_NE(frames[i].centre & 0xFFFFFF, 0u);  // not a black picture
  }
}

struct BatchRow {
  const char* name;
  Media media;
  int count;
  std::vector<int64_t> times;  // by index; empty: not checked
  int64_t tolerance;
  int32_t rotation;
  size_t minFrames;
  std::vector<std::string> lines;  // printed lines expected
};

TEST(ThumbnailRetrieverTest, BatchesAcrossContainers) {
  const BatchRow rows[] = {
      // 10 s, N = 5: targets 1, 3, 5, 7, 9 s fall on key frames.
      {"hevc mkv",
       Media::HevcMkv,
       5,
       {1000000, 3000000, 5000000, 7000000, 9000000},
       1000,
       0,
       5,
       {}},
      {"avi", Media::Avi, 5, {1000000, 3000000, 5000000, 7000000, 9000000}, 1000, 0, 5, {}},
      // MPEG seeking lands near the key frame; the block is still the key
      // frame at or before the target (key frames at 0, 1.08, 2.04, 3, 3.96 …).
      {"mpeg-ts", Media::MpegTs, 5, {0, 3000000, 4920000, 6840000, 8760000}, 1000, 0, 5, {}},
      // No time stamps and no duration: D = 0, every target 0, every block
      // the first key frame with the requested time, given once.
      {"raw h264",
       Media::RawH264,
       3,
       {0, 0, 0},
       0,
       0,
       1,
       {"use seek timestamp, 0\n", "use seek timestamp, 1\n", "use seek timestamp, 2\n"}},
      {"rotate 90", Media::Rotate90, 2, {}, 0, 90, 2, {"rotate degree: 90\n"}},
      // The second half is gone: those blocks are empty and give no frame.
      {"truncated", Media::TruncatedIndexed, 8, {}, 0, 0, 3, {}},
  };
  for (const BatchRow& row : rows) {
    SCOPED_TRACE(row.name);
    DiagnosticCapture capture;
    RecordingListener listener;
    ThumbnailRetriever retriever;
    retriever.setPath(mediaPath(row.media));
    retriever.setSize(160, 90);
    retriever.setCount(row.count);
    retriever.setFrameListener(&listener);
    ASSERT_TRUE(retriever.start());
    ASSERT_TRUE(listener.waitForDone(60s));
    retriever.stop();
    EXPECT_EQ(listener.doneCalls(), std::vector<bool>{false});

    const auto frames = byIndex(listener.frames());
    EXPECT_GE(frames.size(), row.minFrames);
    EXPECT_LE(frames.size(), static_cast<size_t>(row.count));
    std::set<int32_t> indexes;
    for (const FrameRecord& frame : frames) {
      SCOPED_TRACE(frame.index);
      indexes.insert(frame.index);
      EXPECT_EQ(frame.rotation, row.rotation);
      EXPECT_EQ(frame.width, 160);
      EXPECT_EQ(frame.height, 90);
      if (!row.times.empty()) {
        EXPECT_NEAR(frame.time, row.times[frame.index], row.tolerance);
      }
    }
    EXPECT_EQ(indexes.size(), frames.size());  // no index twice
    for (const std::string& line : row.lines) EXPECT_EQ(capture.count(line), 1) << line;
  }
}

// In every container each cell's picture is the last key frame at or before
// its target (none after it, and every target gets one), and the cell's time
// is its picture's own time from the start of the media. The pictures are
// time-coded: frame n (at n × 0.2 s) has its own grey.
TEST(ThumbnailRetrieverTest, EachPictureIsAtOrBeforeItsTargetAndCarriesItsOwnTime) {
  // Targets 1.25 s apart: each meets a key frame of its own.
  constexpr int kCount = 16;
  constexpr int64_t kFrame = 200000;
  for (const auto& row : kTimeCodedContainers) {
    SCOPED_TRACE(row.name);
    const std::string path = mediaPath(row.media);
    MediaInput input;
    ASSERT_TRUE(input.open(path));
    const int64_t step = input.duration() / kCount;
    input.close();

    RecordingListener listener;
    ThumbnailRetriever retriever;
    retriever.setPath(path);
    retriever.setSize(64, 48);
    retriever.setCount(kCount);
    retriever.setFrameListener(&listener);
    ASSERT_TRUE(retriever.start());
    ASSERT_TRUE(listener.waitForDone(60s));
    retriever.stop();
    EXPECT_EQ(retriever.repeatedTargets(), 0);

    const auto frames = byIndex(listener.frames());
    EXPECT_EQ(frames.size(), size_t(kCount));
    for (const FrameRecord& frame : frames) {
      SCOPED_TRACE("cell " + std::to_string(frame.index));
      const int64_t target = step / 2 + frame.index * step;
      const int64_t picture = thumbnails_test::frameNumberOf(frame.centre) * kFrame;
      EXPECT_LE(picture, target);
      // The last key frame at or before the target.
      EXPECT_EQ(picture, target / row.keyInterval * row.keyInterval);
      EXPECT_NEAR(frame.time, picture, 1000);
    }
  }
}

// A file with fewer key frames than cells, or without time stamps, gives each
// key frame once and counts the targets that would have repeated one.
TEST(ThumbnailRetrieverTest, AKeyFrameMetAgainIsCountedNotRepeated) {
  const struct {
    const char* name;
    Media media;
    size_t pictures;
  } rows[] = {
      {"raw h264", Media::TimeCodedRawH264, 1},
      {"one key frame", Media::OneKeyFrame, 1},
      {"one frame", Media::OneFrame, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingListener listener;
    ThumbnailRetriever retriever;
    retriever.setPath(mediaPath(row.media));
    retriever.setSize(64, 48);
    retriever.setCount(25);
    retriever.setFrameListener(&listener);
    ASSERT_TRUE(retriever.start());
    ASSERT_TRUE(listener.waitForDone(60s));
    retriever.stop();
    const auto frames = byIndex(listener.frames());
    EXPECT_EQ(frames.size(), row.pictures);
    EXPECT_EQ(retriever.repeatedTargets(), 25 - int(row.pictures));
    if (!frames.empty()) {
      EXPECT_EQ(frames[0].time, 0);
    }
  }
}

// Frames of a truncated file that do arrive are whole pictures, and the
// missing ones are only missing (the decoders say why, nothing crashes).
TEST(ThumbnailRetrieverTest, TruncatedFileGivesTheFramesItHas) {
  DiagnosticCapture capture;
  RecordingListener listener;
  ThumbnailRetriever retriever;
  retriever.setPath(mediaPath(Media::TruncatedIndexed));
  retriever.setSize(64, 48);
  retriever.setCount(10);
  retriever.setFrameListener(&listener);
  ASSERT_TRUE(retriever.start());
  ASSERT_TRUE(listener.waitForDone(60s));
  retriever.stop();
  const auto frames = byIndex(listener.frames());
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.size(), 10u);
  EXPECT_EQ(frames.front().index, 0);
  EXPECT_TRUE(capture.contains("Receive frame error: "));
}

// stop() in the middle of a batch: onFrameDone(true) exactly once, no frame
// after stop returns, every thread joined; a second stop does nothing.
TEST(ThumbnailRetrieverTest, StopInTheMiddleOfABatch) {
  const std::string path = mediaPath(Media::LongGop1080);
  const int threadsBefore = threadCount();
  RecordingListener listener;
  listener.setOnFrameHook([] { std::this_thread::sleep_for(100ms); });
  ThumbnailRetriever retriever;
  retriever.setPath(path);
  retriever.setSize(288, 162);
  retriever.setCount(25);
  retriever.setFrameListener(&listener);
  ASSERT_TRUE(retriever.start());
  ASSERT_TRUE(listener.waitForFrames(1, 60s));
  retriever.stop();
  EXPECT_TRUE(threadsSettleAt(threadsBefore)) << threadCount() << " threads";
  const size_t delivered = listener.frames().size();
  EXPECT_LT(delivered, 25u);
  EXPECT_EQ(listener.doneCalls(), std::vector<bool>{true});

  retriever.stop();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(listener.frames().size(), delivered);
  EXPECT_EQ(listener.doneCalls(), std::vector<bool>{true});
}

// Destroying a running retriever stops it first.
TEST(ThumbnailRetrieverTest, DestructionStopsARunningBatch) {
  const std::string path = mediaPath(Media::LongGop1080);
  const int threadsBefore = threadCount();
  RecordingListener listener;
  {
    ThumbnailRetriever retriever;
    retriever.setPath(path);
    retriever.setSize(288, 162);
    retriever.setCount(25);
    retriever.setFrameListener(&listener);
    ASSERT_TRUE(retriever.start());
  }
  EXPECT_TRUE(threadsSettleAt(threadsBefore)) << threadCount() << " threads";
  EXPECT_EQ(listener.doneCalls().size(), 1u);
}

// Once started, the configuration stays as it was: every setter prints
// "Can not change after start" and the batch runs with the old values.
TEST(ThumbnailRetrieverTest, ConfigurationAfterStartIsRefused) {
  DiagnosticCapture capture;
  RecordingListener listener;
  RecordingListener otherListener;
  ThumbnailRetriever retriever;
  retriever.setPath(mediaPath(Media::HevcMkv));
  retriever.setSize(96, 54);
  retriever.setCount(3);
  retriever.setFrameListener(&listener);
  ASSERT_TRUE(retriever.start());
  retriever.setPath(mediaPath(Media::Rotate90));
  retriever.setSize(32, 18);
  retriever.setCount(7);
  retriever.setFrameListener(&otherListener);
  EXPECT_TRUE(retriever.start());  // already started: still true, nothing new
  ASSERT_TRUE(listener.waitForDone(60s));
  retriever.stop();

  EXPECT_EQ(capture.count("Can not change after start\n"), 4);
  EXPECT_TRUE(otherListener.frames().empty());
  const auto frames = listener.frames();
  EXPECT_EQ(frames.size(), 3u);
  for (const FrameRecord& frame : frames) {
    EXPECT_EQ(frame.width, 96);
    EXPECT_EQ(frame.rotation, 0);
  }
}

TEST(ThumbnailRetrieverTest, StartWithoutListenerIsRefused) {
  DiagnosticCapture capture;
  ThumbnailRetriever retriever;
  retriever.setPath(mediaPath(Media::HevcMkv));
  retriever.setSize(96, 54);
  EXPECT_FALSE(retriever.start());
  EXPECT_EQ(capture.count("Should set FrameListener before start\n"), 1);
  retriever.stop();  // not started: nothing to do
}

struct FailureRow {
  const char* name;
  std::string path;
  int count;
  const char* line;
  bool listenerCalled;
};

// Files that cannot be read: the reason is printed; the listener hears
// nothing when the file cannot be opened, and an empty batch when N ≤ 0.
TEST(ThumbnailRetrieverTest, FailuresEndTheBatchWithAMessage) {
  const FailureRow rows[] = {
      {"missing file", "/nonexistent/clip.mkv", 9, "Open input error, url: /nonexistent/clip.mkv",
       false},
      {"audio only", mediaPath(Media::AudioOnly), 9, "Can't find video stream!\n", false},
      {"no thumbnails asked for", mediaPath(Media::HevcMkv), 0, "rotate degree: 0\n", true},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.name);
    DiagnosticCapture capture;
    RecordingListener listener;
    ThumbnailRetriever retriever;
    retriever.setPath(row.path);
    retriever.setSize(96, 54);
    retriever.setCount(row.count);
    retriever.setFrameListener(&listener);
    ASSERT_TRUE(retriever.start());
    retriever.waitUntilDone();
    retriever.stop();
    EXPECT_TRUE(capture.contains(row.line));
    EXPECT_EQ(listener.doneCalls().size(), row.listenerCalled ? 1u : 0u);
    EXPECT_TRUE(listener.frames().empty());
  }
}

// Without an output size no decoder can start: the batch ends with "Start
// decoder error", no thread is left behind and the listener hears nothing.
TEST(ThumbnailRetrieverTest, DecodersThatCannotStartEndTheBatch) {
  DiagnosticCapture capture;
  const int threadsBefore = threadCount();
  RecordingListener listener;
  ThumbnailRetriever retriever;
  retriever.setPath(mediaPath(Media::HevcMkv));
  retriever.setFrameListener(&listener);
  ASSERT_TRUE(retriever.start());
  retriever.waitUntilDone();
  retriever.stop();
  EXPECT_TRUE(threadsSettleAt(threadsBefore)) << threadCount() << " threads";
  EXPECT_EQ(capture.count("Start decoder error\n"), 1);
  EXPECT_TRUE(listener.doneCalls().empty());
}

}  // namespace
}  // namespace thumbnails
