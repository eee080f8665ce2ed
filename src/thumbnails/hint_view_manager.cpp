#include "thumbnails/hint_view_manager.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "thumbnails/diagnostics.h"
#include "thumbnails/media_input.h"

namespace thumbnails {

// Lock order: controlMutex_ before either queue's mutex; callbackMutex_ is
// only taken by the decoder thread around the frame callback.
class HintViewImpl {
 public:
  HintViewImpl() : decoder_(callbackMutex_) {
    requests_.setKeepLatest(true);
    packets_.setKeepLatest(true);
  }

  ~HintViewImpl() {
    stop();
    requests_.setAbort(true);
    packets_.setAbort(true);
    decoder_.stop();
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
    if (configurable()) decoder_.setOutputSize(width, height);
  }

  void setFrameCallback(FrameCallback callback) {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (configurable()) decoder_.setFrameCallback(std::move(callback));
  }

  bool start() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (!started_) {
      demuxThread_ = std::thread(&HintViewImpl::demux, this);
      started_ = true;
    }
    return true;
  }

  void requestFrame(int64_t timeUs) { requests_.push(timeUs); }

  void stop() {
    std::lock_guard<std::mutex> lock(controlMutex_);
    if (!started_) return;
    canceled_ = true;
    requests_.setAbort(true);
    if (demuxThread_.joinable()) demuxThread_.join();
    packets_.setAbort(true);
    decoder_.stop();
    requests_.clear();
    packets_.clear();
    requests_.setAbort(false);
    packets_.setAbort(false);
    started_ = false;
    canceled_ = false;
  }

 private:
  void demux() {
    MediaInput input;
    if (!input.open(path_)) return;
    if (canceled_) return;
    printDiagnostic("rotate degree: %d\n", input.rotation());
    decoder_.setQueue(&packets_);
    if (!decoder_.open(input.codecParameters())) {
      printDiagnostic("Start decoder error");
      return;
    }
    int64_t request = 0;
    while (requests_.pop(request)) {
      if (!input.seek(request)) break;
      packets_.push(input.readBlock(-1, request));
    }
    input.close();
  }

  std::mutex controlMutex_;   // serializes configuration, start and stop
  std::mutex callbackMutex_;  // held around every frame callback

  // Written under controlMutex_ while not started; read by the demux thread.
  std::string path_;
  bool started_ = false;  // guarded by controlMutex_

  std::atomic<bool> canceled_{false};
  BlockingQueue<int64_t> requests_;  // keepLatest on
  PacketQueue packets_;              // keepLatest on
  FrameDecoder decoder_;             // opened by the demux thread, stopped by stop()
  std::thread demuxThread_;
};

HintViewManager::HintViewManager() : impl_(std::make_unique<HintViewImpl>()) {}
HintViewManager::~HintViewManager() = default;

void HintViewManager::setPath(const std::string& path) { impl_->setPath(path); }
void HintViewManager::setSize(int width, int height) { impl_->setSize(width, height); }
void HintViewManager::setFrameCallback(FrameCallback callback) {
  impl_->setFrameCallback(std::move(callback));
}
bool HintViewManager::start() { return impl_->start(); }
void HintViewManager::requestFrame(int64_t timeUs) { impl_->requestFrame(timeUs); }
void HintViewManager::stop() { impl_->stop(); }

}  // namespace thumbnails
