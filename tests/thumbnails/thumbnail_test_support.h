#pragma once
// Helpers shared by the thumbnail tests: a listener that records what a batch
// delivers, and a capture of the pipeline's printed lines.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "thumbnails/diagnostics.h"
#include "thumbnails/frame_listener.h"

namespace thumbnails_test {

// What a test keeps of a delivered frame.
struct FrameRecord {
  int32_t index = 0;
  int32_t rotation = 0;
  int64_t time = 0;
  int width = 0;
  int height = 0;
  int bytesPerLine = 0;
  uint32_t centre = 0;       // RGBA of the centre pixel, red in the low byte
  uint32_t bottomRight = 0;  // RGBA of the last pixel
};

FrameRecord recordOf(const thumbnails::VideoFrame& frame);

class RecordingListener : public thumbnails::FrameListener {
 public:
  void onFrame(std::unique_ptr<thumbnails::VideoFrame> frame) override;
  void onFrameDone(bool canceled) override;
  void onError(const std::string& message) override;

  // Runs inside onFrame (on the decoder thread) before the frame is recorded.
  void setOnFrameHook(std::function<void()> hook) { hook_ = std::move(hook); }

  bool waitForDone(std::chrono::milliseconds timeout);
  bool waitForFrames(size_t count, std::chrono::milliseconds timeout);

  std::vector<FrameRecord> frames() const;
  std::vector<bool> doneCalls() const;  // the canceled flag of every onFrameDone
  // True when onFrame was ever entered while another onFrame was running.
  bool sawOverlap() const { return overlap_; }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FrameRecord> frames_;
  std::vector<bool> done_;
  std::function<void()> hook_;
  std::mutex entryMutex_;
  bool overlap_ = false;
};

// Collects the pipeline's printed lines while alive.
class DiagnosticCapture {
 public:
  DiagnosticCapture();
  ~DiagnosticCapture();
  std::vector<std::string> lines() const;
  int count(const std::string& line) const;  // exact lines, newline included
  bool contains(const std::string& part) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Number of threads of this process.
int threadCount();

// Whether the process comes down to `count` threads within a second. A
// joined thread may still be listed for a moment: the kernel wakes the
// joiner before it takes the thread's entry away.
bool threadsSettleAt(int count);

}  // namespace thumbnails_test
