/*
 * Runs a BlockDecoder on its own thread. The thread takes blocks from the queue and passes each
 * thumbnail to the callback under the shared mutex.
 */
#include "thumbnails/frame_decoder.h"

namespace thumbnails {

FrameDecoder::FrameDecoder(std::mutex& callbackMutex) : callbackMutex_(callbackMutex) {}

FrameDecoder::~FrameDecoder() { stop(); }

void FrameDecoder::setOutputSize(int width, int height) {
  outWidth_ = width;
  outHeight_ = height;
}

bool FrameDecoder::open(const AVCodecParameters* parameters) {
  // A reopen first joins the earlier thread and closes its codec.
  stop();
  if (!decoder_.open(parameters, outWidth_, outHeight_, ScaleFilter::Bilinear)) return false;
  thread_ = std::thread(&FrameDecoder::run, this);
  return true;
}

void FrameDecoder::stop() {
  if (thread_.joinable()) thread_.join();
  decoder_.close();
}

void FrameDecoder::run() {
  std::shared_ptr<VideoPacketBlock> block;
  while (queue_ && queue_->pop(block)) {
    std::unique_ptr<VideoFrame> frame = decoder_.decode(*block);
    // The block's packets are released before the thread may wait for the callback mutex.
    block.reset();
    if (!frame) continue;
    std::lock_guard<std::mutex> lock(callbackMutex_);
    if (callback_) callback_(std::move(frame));
  }
}

}  // namespace thumbnails
