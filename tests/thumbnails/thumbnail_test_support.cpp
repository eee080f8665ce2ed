/*
 * Records what a thumbnail batch delivers and what the pipeline prints, and counts this process's
 * threads, so tests can check frames, messages and thread teardown. Each delivered frame is
 * reduced to a FrameRecord under mutex_, and changed_ wakes the waiting functions.
 * DiagnosticCapture installs a diagnostic sink that appends lines under its own mutex, and its
 * destructor installs an empty sink. threadsSettleAt polls threadCount until the count matches.
 */
#include "thumbnail_test_support.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace thumbnails_test {

namespace {

// Reads 4 bytes at row y (stepping by bytesPerLine, not width·4) and packs them red-low, so the
// bytes 0A 14 1E FF give 0xFF1E140A.
uint32_t pixelAt(const thumbnails::VideoFrame& frame, int x, int y) {
  const uint8_t* p = frame.pixels() + static_cast<ptrdiff_t>(y) * frame.bytesPerLine() + x * 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

FrameRecord recordOf(const thumbnails::VideoFrame& frame) {
  FrameRecord record;
  record.index = frame.index;
  record.rotation = frame.rotation;
  record.time = frame.time;
  record.width = frame.width();
  record.height = frame.height();
  record.bytesPerLine = frame.bytesPerLine();
  // A frame without size or pixels leaves centre and bottomRight at 0.
  if (frame.width() > 0 && frame.height() > 0 && frame.pixels()) {
    record.centre = pixelAt(frame, frame.width() / 2, frame.height() / 2);
    record.bottomRight = pixelAt(frame, frame.width() - 1, frame.height() - 1);
  }
  return record;
}

void RecordingListener::onFrame(std::unique_ptr<thumbnails::VideoFrame> frame) {
  // try_to_lock never blocks, so a second concurrent onFrame is not serialised; it only marks
  // overlap_.
  std::unique_lock<std::mutex> entry(entryMutex_, std::try_to_lock);
  if (!entry.owns_lock()) overlap_ = true;
  // The hook runs before mutex_ is taken, so a slow hook delays this delivery but not
  // waitForFrames, frames() or doneCalls().
  if (hook_) hook_();
  const FrameRecord record = recordOf(*frame);
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.push_back(record);
  changed_.notify_all();
}

void RecordingListener::onFrameDone(bool canceled) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_.push_back(canceled);
  changed_.notify_all();
}

void RecordingListener::onError(const std::string&) {}

bool RecordingListener::waitForDone(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns false if no onFrameDone came within the timeout; the predicate also covers spurious
  // wakeups.
  return changed_.wait_for(lock, timeout, [this] { return !done_.empty(); });
}

bool RecordingListener::waitForFrames(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
}

std::vector<FrameRecord> RecordingListener::frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

std::vector<bool> RecordingListener::doneCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return done_;
}

DiagnosticCapture::DiagnosticCapture() {
  thumbnails::setDiagnosticSink([this](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  });
}

DiagnosticCapture::~DiagnosticCapture() { thumbnails::setDiagnosticSink({}); }

std::vector<std::string> DiagnosticCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

int DiagnosticCapture::count(const std::string& line) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  // Adds 1 for each line equal in full, newline included.
  for (const auto& l : lines_) n += l == line;
  return n;
}

bool DiagnosticCapture::contains(const std::string& part) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& l : lines_) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

int threadCount() {
  // ThreadSanitizer starts a helper thread of its own when the process makes
  // its first thread; make one first so the count before and after is alike.
  static const bool warmedUp = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)warmedUp;
  int n = 0;
  // Linux lists one /proc/self/task entry per thread.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

bool threadsSettleAt(int count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // Polls every millisecond and gives up after one second.
  while (threadCount() != count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace thumbnails_test
