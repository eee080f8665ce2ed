#include "thumbnails/block_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "thumbnails/diagnostics.h"

namespace thumbnails {
namespace {

// draw_horiz_band's picture structure for a whole frame (not a field).
constexpr int kFrameStructure = 3;

AVFrame* allocateOutput(int width, int height) {
  AVFrame* out = av_frame_alloc();
  if (!out) return nullptr;
  out->format = AV_PIX_FMT_RGBA;
  out->width = width;
  out->height = height;
  if (av_frame_get_buffer(out, 1) < 0) av_frame_free(&out);
  return out;
}

}  // namespace

BlockDecoder::~BlockDecoder() { close(); }

bool BlockDecoder::open(const AVCodecParameters* parameters, int outWidth, int outHeight,
                        ScaleFilter filter, ScaleWhile when) {
  close();
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) {
    printDiagnostic("Can't find video codec for %d\n", static_cast<int>(parameters->codec_id));
    return false;
  }
  codec_ = avcodec_alloc_context3(codec);
  // Bands only for H.264, whose decoder reports each row of macroblocks once
  // it is final (after deblocking), top to bottom.
  if (codec_ && when == ScaleWhile::Decoding && parameters->codec_id == AV_CODEC_ID_H264) {
    bands_ = std::make_unique<BandScaler>();
    codec_->opaque = this;
    codec_->draw_horiz_band = &BlockDecoder::onBand;
  }
  if (!codec_ || avcodec_parameters_to_context(codec_, parameters) < 0 ||
      avcodec_open2(codec_, codec, nullptr) < 0) {
    printDiagnostic("Can't open video codec for %d\n", static_cast<int>(parameters->codec_id));
    close();
    return false;
  }
  frame_ = av_frame_alloc();
  if (!frame_ || outWidth <= 0 || outHeight <= 0) {
    close();
    return false;
  }
  outWidth_ = outWidth;
  outHeight_ = outHeight;
  flags_ = filter == ScaleFilter::Area ? SWS_AREA : SWS_BILINEAR;
  // The stream may not tell its pixel format before the first picture; the
  // scaler is then made for the first decoded frame (see scale).
  if (codec_->pix_fmt != AV_PIX_FMT_NONE && codec_->width > 0 && codec_->height > 0) {
    makeScaler(codec_->width, codec_->height, codec_->pix_fmt);
  }
  return true;
}

void BlockDecoder::close() {
  avcodec_free_context(&codec_);
  av_frame_free(&frame_);
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  srcWidth_ = srcHeight_ = 0;
  srcFormat_ = -1;
  bands_.reset();
}

void BlockDecoder::onBand(AVCodecContext* codec, const AVFrame* picture, int offset[], int y,
                          int type, int height) {
  auto* self = static_cast<BlockDecoder*>(codec->opaque);
  self->bands_->band(picture, offset, y, height, type == kFrameStructure);
}

bool BlockDecoder::makeScaler(int width, int height, int format) {
  sws_freeContext(scaler_);
  scaler_ = sws_getContext(width, height, static_cast<AVPixelFormat>(format), outWidth_, outHeight_,
                           AV_PIX_FMT_RGBA, flags_, nullptr, nullptr, nullptr);
  srcWidth_ = width;
  srcHeight_ = height;
  srcFormat_ = format;
  return scaler_ != nullptr;
}

std::unique_ptr<VideoFrame> BlockDecoder::decode(const VideoPacketBlock& block) {
  scaledInBands_ = false;
  if (!codec_) return nullptr;
  AVFrame* out = allocateOutput(outWidth_, outHeight_);
  if (!out) return nullptr;
  const bool inBands = bands_ && scaler_;
  if (inBands) bands_->begin(scaler_, srcWidth_, srcHeight_, srcFormat_, out);
  const bool received = receive(block);
  // Ends the picture in any case: the helper lets go of `out` and the scaler.
  const bool scaled = inBands && bands_->finish(received ? frame_ : nullptr);
  scaledInBands_ = received && scaled;
  if (!received || (!scaled && !scaleWhole(out))) {
    av_frame_unref(frame_);
    av_frame_free(&out);
    return nullptr;
  }
  av_frame_unref(frame_);
  return std::make_unique<VideoFrame>(block.index, block.rotation, block.time, out);
}

bool BlockDecoder::receive(const VideoPacketBlock& block) {
  // Nothing left over from the previous key frame may be mixed into this one.
  avcodec_flush_buffers(codec_);
  const int count = block.packetCount;
  for (int k = 0; k <= count; ++k) {
    // After the packets, the end-of-stream marker drains pictures the codec
    // holds back for reordering (B-frame delay).
    const int sent = avcodec_send_packet(codec_, k < count ? block.packets[k] : nullptr);
    if (sent < 0) {
      printDiagnostic("Send packet error: %s\n", errorText(sent).c_str());
      return false;
    }
    const int received = avcodec_receive_frame(codec_, frame_);
    if (received == 0) return true;
    if (k == count) printDiagnostic("Receive frame error: %s\n", errorText(received).c_str());
  }
  return false;
}

bool BlockDecoder::scaleWhole(AVFrame* out) {
  if (frame_->format != srcFormat_ || frame_->width != srcWidth_ || frame_->height != srcHeight_) {
    if (scaler_) {
      printDiagnostic("frame changed from %dx%d(%d) to %dx%d(%d)\n", srcWidth_, srcHeight_,
                      srcFormat_, frame_->width, frame_->height, frame_->format);
    }
    makeScaler(frame_->width, frame_->height, frame_->format);
  }
  if (!scaler_) return false;
  return sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, out->data,
                   out->linesize) >= 0;
}

}  // namespace thumbnails
