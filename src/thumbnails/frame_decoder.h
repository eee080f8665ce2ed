#pragma once
// One decoder worker of the batch pipeline: a thread that takes packet blocks
// from a queue, decodes each with a `BlockDecoder` (clean codec state, one or
// two packets, then the end-of-stream marker; bilinear scaling to packed RGBA
// at the output size) and hands the result to its frame callback.
//
// Lifecycle: configure (`setQueue`, `setOutputSize`, `setFrameCallback`) while
// stopped; `open` (on the demux thread, once the video stream is known) makes
// the codec and scaler and starts the thread; the thread ends when a pop from
// the queue fails (abort, or finished and drained); `stop` joins it and frees
// the codec, frame and scaler. `stop` does not wake the thread: the owner sets
// the queue's abort or finished flag first.
//
// Threads: `open`, `stop` and the setters are called by the owner, never at
// the same time as each other. The callback runs on the decoder thread with
// the shared callback mutex held.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "thumbnails/block_decoder.h"
#include "thumbnails/blocking_queue.h"
#include "thumbnails/video_frame.h"
#include "thumbnails/video_packet_block.h"

struct AVCodecParameters;

namespace thumbnails {

using PacketQueue = BlockingQueue<std::shared_ptr<VideoPacketBlock>>;
// Takes ownership of the frame.
using FrameCallback = std::function<void(std::unique_ptr<VideoFrame>)>;

class FrameDecoder {
 public:
  // `callbackMutex` is held around every callback; it must outlive the decoder.
  explicit FrameDecoder(std::mutex& callbackMutex);
  ~FrameDecoder();  // stops
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  void setQueue(PacketQueue* queue) { queue_ = queue; }
  void setOutputSize(int width, int height);
  void setFrameCallback(FrameCallback callback) { callback_ = std::move(callback); }

  // Opens a decoder for the stream's codec, creates the scaler and starts the
  // thread. On failure prints why and answers false (nothing left running).
  bool open(const AVCodecParameters* parameters);

  // Joins the thread (which must have been made to end) and frees everything.
  // Does nothing when not open.
  void stop();

 private:
  void run();

  std::mutex& callbackMutex_;
  PacketQueue* queue_ = nullptr;
  FrameCallback callback_;
  int outWidth_ = 0;
  int outHeight_ = 0;

  // Opened by `open`, used only by the decoder thread, closed by `stop`.
  BlockDecoder decoder_;

  std::thread thread_;
};

}  // namespace thumbnails
