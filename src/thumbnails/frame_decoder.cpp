#include "thumbnails/frame_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "thumbnails/diagnostics.h"

namespace thumbnails {

FrameDecoder::FrameDecoder(std::mutex& callbackMutex)
    : callbackMutex_(callbackMutex), outFormat_(AV_PIX_FMT_RGBA) {}

FrameDecoder::~FrameDecoder() { stop(); }

void FrameDecoder::setOutputSize(int width, int height) {
  outWidth_ = width;
  outHeight_ = height;
}

bool FrameDecoder::open(const AVCodecParameters* parameters) {
  stop();
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) {
    printDiagnostic("Can't find video codec for %d\n", static_cast<int>(parameters->codec_id));
    return false;
  }
  codec_ = avcodec_alloc_context3(codec);
  if (!codec_ || avcodec_parameters_to_context(codec_, parameters) < 0 ||
      avcodec_open2(codec_, codec, nullptr) < 0) {
    printDiagnostic("Can't open video codec for %d\n", static_cast<int>(parameters->codec_id));
    avcodec_free_context(&codec_);
    return false;
  }
  frame_ = av_frame_alloc();
  if (!frame_ || outWidth_ <= 0 || outHeight_ <= 0) {
    stop();
    return false;
  }
  // The stream may not tell its pixel format before the first picture; the
  // scaler is then made for the first decoded frame (see decodeBlock).
  if (codec_->pix_fmt != AV_PIX_FMT_NONE && codec_->width > 0 && codec_->height > 0) {
    makeScaler(codec_->width, codec_->height, codec_->pix_fmt);
  }
  thread_ = std::thread(&FrameDecoder::run, this);
  return true;
}

void FrameDecoder::stop() {
  if (thread_.joinable()) thread_.join();
  avcodec_free_context(&codec_);
  av_frame_free(&frame_);
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  srcWidth_ = srcHeight_ = 0;
  srcFormat_ = -1;
}

bool FrameDecoder::makeScaler(int width, int height, int format) {
  sws_freeContext(scaler_);
  scaler_ = sws_getContext(width, height, static_cast<AVPixelFormat>(format), outWidth_, outHeight_,
                           static_cast<AVPixelFormat>(outFormat_), SWS_BILINEAR, nullptr, nullptr,
                           nullptr);
  srcWidth_ = width;
  srcHeight_ = height;
  srcFormat_ = format;
  return scaler_ != nullptr;
}

void FrameDecoder::run() {
  std::shared_ptr<VideoPacketBlock> block;
  while (queue_ && queue_->pop(block)) {
    decodeBlock(*block);
    block.reset();
  }
}

void FrameDecoder::decodeBlock(const VideoPacketBlock& block) {
  // Every block is decoded from a clean state: nothing left over from the
  // previous key frame may be mixed into this one.
  avcodec_flush_buffers(codec_);
  const int count = block.packetCount;
  for (int k = 0; k <= count; ++k) {
    // After the packets, the end-of-stream marker drains pictures the codec
    // holds back for reordering (B-frame delay).
    const int sent = avcodec_send_packet(codec_, k < count ? block.packets[k] : nullptr);
    if (sent < 0) {
      printDiagnostic("Send packet error: %s\n", errorText(sent).c_str());
      return;
    }
    const int received = avcodec_receive_frame(codec_, frame_);
    if (received == 0) {
      deliver(block);
      return;
    }
    if (k == count) printDiagnostic("Receive frame error: %s\n", errorText(received).c_str());
  }
}

void FrameDecoder::deliver(const VideoPacketBlock& block) {
  if (frame_->format != srcFormat_ || frame_->width != srcWidth_ || frame_->height != srcHeight_) {
    if (scaler_) {
      printDiagnostic("frame changed from %dx%d(%d) to %dx%d(%d)\n", srcWidth_, srcHeight_,
                      srcFormat_, frame_->width, frame_->height, frame_->format);
    }
    makeScaler(frame_->width, frame_->height, frame_->format);
  }
  if (!scaler_) {
    av_frame_unref(frame_);
    return;
  }
  AVFrame* out = av_frame_alloc();
  if (!out) {
    av_frame_unref(frame_);
    return;
  }
  out->format = outFormat_;
  out->width = outWidth_;
  out->height = outHeight_;
  if (av_frame_get_buffer(out, 1) < 0) {
    av_frame_free(&out);
    av_frame_unref(frame_);
    return;
  }
  sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, out->data, out->linesize);
  av_frame_unref(frame_);

  auto result = std::make_unique<VideoFrame>(block.index, block.rotation, block.time, out);
  std::lock_guard<std::mutex> lock(callbackMutex_);
  if (callback_) callback_(std::move(result));
}

}  // namespace thumbnails
