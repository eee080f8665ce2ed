#include "thumbnails/hint_view_manager.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "thumbnails/block_decoder.h"
#include "thumbnails/diagnostics.h"
#include "thumbnails/hint_frame_cache.h"
#include "thumbnails/media_input.h"

namespace thumbnails {

// One worker thread reads and decodes: a request's key frame is decoded on the
// thread that read it, so between the request and its frame there is one
// hand-over (the request queue) and no packet queue. A request that arrives
// while a frame is being decoded waits in the keep-latest request queue, so a
// burst still costs at most one decode beyond the one in progress.
//
// Lock order: controlMutex_ before the request queue's mutex; callbackMutex_
// is only taken by the worker around the frame callback.
class HintViewImpl {
 public:
  HintViewImpl() { requests_.setKeepLatest(true); }

  ~HintViewImpl() { stop(); }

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
    if (configurable()) {
      width_ = width;
      height_ = height;
    }
  }

  void setCacheBytes(size_t bytes) {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (configurable()) cacheBytes_ = bytes;
  }

  void setFrameCallback(FrameCallback callback) {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (configurable()) callback_ = std::move(callback);
  }

  bool start() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (!started_) {
      demuxThread_ = std::thread(&HintViewImpl::demux, this);
      started_ = true;
    }
    return true;
  }

  void requestFrame(int64_t timeUs) { requests_.push({timeUs, false}); }
  void prefetchFrame(int64_t timeUs) { requests_.push({timeUs, true}); }

  void holdRequests(bool hold) { requests_.setPaused(hold); }

  void stop() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (!started_) return;
    canceled_ = true;
    requests_.setAbort(true);
    if (demuxThread_.joinable()) demuxThread_.join();
    requests_.clear();
    requests_.setAbort(false);
    started_ = false;
    canceled_ = false;
  }

 private:
  void demux() {
    MediaInput input;
    if (!input.open(path_)) return;
    if (canceled_) return;
    printDiagnostic("rotate degree: %d\n", input.rotation());
    BlockDecoder decoder;
    if (!decoder.open(input.codecParameters(), width_, height_, ScaleFilter::Area,
                      ScaleWhile::Decoding)) {
      printDiagnostic("Start decoder error");
      return;
    }
    HintFrameCache cache(cacheBytes_);
    Request request;
    while (requests_.pop(request)) {
      if (!input.seek(request.timeUs)) break;
      const std::shared_ptr<VideoPacketBlock> block = input.readBlock(-1, request.timeUs);
      const int64_t position = block->position();
      std::unique_ptr<VideoFrame> frame =
          cache.find(position, block->index, block->rotation, block->time);
      if (!frame) {
        frame = decoder.decode(*block);
        if (!frame) continue;
        cache.insert(position, *frame);
      }
      if (request.prefetch) continue;  // kept for the request to come
      std::lock_guard<std::mutex> lock(callbackMutex_);
      if (callback_) callback_(std::move(frame));
    }
  }

  std::mutex controlMutex_;   // serializes configuration, start and stop
  std::mutex callbackMutex_;  // held around every frame callback

  // Written under controlMutex_ while not started; read by the worker, which
  // the start that follows creates.
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  size_t cacheBytes_ = 16 << 20;  // some twenty pictures at 576x324
  FrameCallback callback_;
  bool started_ = false;  // guarded by controlMutex_

  std::atomic<bool> canceled_{false};
  struct Request {
    int64_t timeUs = 0;
    bool prefetch = false;
  };
  BlockingQueue<Request> requests_;  // keepLatest on
  std::thread demuxThread_;          // reads and decodes
};

HintViewManager::HintViewManager() : impl_(std::make_unique<HintViewImpl>()) {}
HintViewManager::~HintViewManager() = default;

void HintViewManager::setPath(const std::string& path) { impl_->setPath(path); }
void HintViewManager::setSize(int width, int height) { impl_->setSize(width, height); }
void HintViewManager::setCacheBytes(size_t bytes) { impl_->setCacheBytes(bytes); }
void HintViewManager::setFrameCallback(FrameCallback callback) {
  impl_->setFrameCallback(std::move(callback));
}
bool HintViewManager::start() { return impl_->start(); }
void HintViewManager::requestFrame(int64_t timeUs) { impl_->requestFrame(timeUs); }
void HintViewManager::prefetchFrame(int64_t timeUs) { impl_->prefetchFrame(timeUs); }
void HintViewManager::stop() { impl_->stop(); }
void HintViewManager::holdRequests(bool hold) { impl_->holdRequests(hold); }

}  // namespace thumbnails
