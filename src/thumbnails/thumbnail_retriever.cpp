#include "thumbnails/thumbnail_retriever.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "thumbnails/diagnostics.h"
#include "thumbnails/frame_decoder.h"
#include "thumbnails/media_input.h"

namespace thumbnails {

// Lock order: controlMutex_ before the queue's mutex; callbackMutex_ is only
// taken by decoder threads around the listener's onFrame.
class ThumbnailRetriever::Impl {
 public:
  static constexpr int kDecoderCount = 4;

  Impl() : decoders_{makeDecoders(callbackMutex_)} {}

  ~Impl() {
    stop();
    packets_.setAbort(true);
    for (auto& decoder : decoders_) decoder->stop();
  }

  bool configurable() {
    if (started_) printDiagnostic("Can not change after start");
    return !started_;
  }

  void setPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (configurable()) path_ = path;
  }

  void setSize(int width, int height) {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (!configurable()) return;
    for (auto& decoder : decoders_) decoder->setOutputSize(width, height);
  }

  void setCount(int count) {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (configurable()) count_ = count;
  }

  void setFrameListener(FrameListener* listener) {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (!configurable()) return;
    listener_ = listener;
    for (auto& decoder : decoders_) {
      // The decoder holds the shared callback mutex around this call.
      decoder->setFrameCallback([listener](std::unique_ptr<VideoFrame> frame) {
        if (listener) listener->onFrame(std::move(frame));
      });
    }
  }

  bool start() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (!listener_) {
      printDiagnostic("Should set FrameListener before start");
      return false;
    }
    if (!started_) {
      {
        std::lock_guard<std::mutex> doneLock(doneMutex_);
        demuxEnded_ = false;
      }
      repeats_ = 0;
      demuxThread_ = std::thread(&Impl::demux, this);
      started_ = true;
    }
    return true;
  }

  void stop() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (!started_) return;
    canceled_ = true;
    // Aborting before the join spares a canceled batch the decoding of blocks
    // already queued: the demux thread waits for its decoders to end.
    packets_.setAbort(true);
    if (demuxThread_.joinable()) demuxThread_.join();
    for (auto& decoder : decoders_) decoder->stop();
    packets_.clear();
    packets_.setAbort(false);
    packets_.setFinished(false);
    canceled_ = false;
    started_ = false;
  }

  int repeats() const { return repeats_; }

  void waitUntilDone() {
    std::unique_lock<std::mutex> lock(doneMutex_);
    doneChanged_.wait(lock, [this] { return demuxEnded_; });
  }

 private:
  using Decoders = std::array<std::unique_ptr<FrameDecoder>, kDecoderCount>;

  static Decoders makeDecoders(std::mutex& callbackMutex) {
    Decoders decoders;
    for (auto& decoder : decoders) decoder = std::make_unique<FrameDecoder>(callbackMutex);
    return decoders;
  }

  void demux() {
    runBatch();
    std::lock_guard<std::mutex> lock(doneMutex_);
    demuxEnded_ = true;
    doneChanged_.notify_all();
  }

  void runBatch() {
    MediaInput input;
    if (!input.open(path_)) return;
    if (canceled_) {
      listener_->onFrameDone(true);
      return;
    }
    printDiagnostic("rotate degree: %d\n", input.rotation());
    if (!openDecoders(input)) {
      printDiagnostic("Start decoder error");
      // Decoders that did open are waiting on the queue: let them end.
      packets_.setFinished(true);
      for (auto& decoder : decoders_) decoder->stop();
      return;
    }
    const int64_t duration = input.duration();
    std::set<int64_t> taken;  // byte positions of the key frames queued
    if (count_ > 0) {
      const int64_t step = duration / count_;
      int64_t target = step / 2;
      for (int i = 0; i < count_; ++i, target += step) {
        if (canceled_) {
          packets_.setAbort(true);
          printDiagnostic("Demux is canceled");
          break;
        }
        // A failed seek ends demuxing; what was queued is still decoded and
        // the listener still hears that the batch is over.
        if (!input.seek(target)) break;
        std::shared_ptr<VideoPacketBlock> block = input.readBlock(i, target);
        // A key frame met again (too few of them, or no time stamps) would
        // give the same picture as an earlier target: it is counted, not
        // decoded again.
        const int64_t position = block->position();
        if (position >= 0 && !taken.insert(position).second) {
          ++repeats_;
          continue;
        }
        packets_.push(std::move(block));
      }
    }
    packets_.setFinished(true);
    for (auto& decoder : decoders_) decoder->stop();
    input.close();
    listener_->onFrameDone(canceled_);
  }

  bool openDecoders(const MediaInput& input) {
    for (auto& decoder : decoders_) {
      decoder->setQueue(&packets_);
      if (!decoder->open(input.codecParameters())) return false;
    }
    return true;
  }

  std::mutex controlMutex_;   // serializes configuration, start and stop
  std::mutex callbackMutex_;  // held around every onFrame

  // Written under controlMutex_ while not started; read by the demux thread,
  // which the start that follows creates.
  std::string path_;
  int count_ = 9;
  FrameListener* listener_ = nullptr;
  bool started_ = false;

  std::atomic<bool> canceled_{false};  // read by the demux thread at block boundaries
  std::atomic<int> repeats_{0};        // targets that met a key frame already queued
  PacketQueue packets_;                // FIFO, keepLatest off
  Decoders decoders_;                  // opened and stopped by the demux thread while it runs
  std::thread demuxThread_;

  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
  bool demuxEnded_ = true;  // guarded by doneMutex_
};

ThumbnailRetriever::ThumbnailRetriever() : impl_(std::make_unique<Impl>()) {}
ThumbnailRetriever::~ThumbnailRetriever() = default;

void ThumbnailRetriever::setPath(const std::string& path) { impl_->setPath(path); }
void ThumbnailRetriever::setSize(int width, int height) { impl_->setSize(width, height); }
void ThumbnailRetriever::setCount(int count) { impl_->setCount(count); }
void ThumbnailRetriever::setFrameListener(FrameListener* listener) {
  impl_->setFrameListener(listener);
}
bool ThumbnailRetriever::start() { return impl_->start(); }
void ThumbnailRetriever::stop() { impl_->stop(); }
void ThumbnailRetriever::waitUntilDone() { impl_->waitUntilDone(); }
int ThumbnailRetriever::repeatedTargets() const { return impl_->repeats(); }

}  // namespace thumbnails
