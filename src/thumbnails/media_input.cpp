#include "thumbnails/media_input.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include "thumbnails/diagnostics.h"

namespace thumbnails {
namespace {

int64_t toMicroseconds(int64_t value, AVRational timeBase) {
  return av_rescale_q(value, timeBase, AV_TIME_BASE_Q);
}

// MPEG-1 and MPEG-2 video in transport and program streams come with the key
// flag on P pictures too; the picture header tells: the picture start code
// 00 00 01 00, ten bits of temporal reference, then the coding type (1 I,
// 2 P, 3 B). 0 when the packet has no picture header.
int mpegPictureType(const AVPacket& packet) {
  const uint8_t* data = packet.data;
  for (int i = 0; i + 5 < packet.size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0) {
      return (data[i + 5] >> 3) & 7;
    }
  }
  return 0;
}

}  // namespace

MediaInput::MediaInput() : packet_(av_packet_alloc()) {}

MediaInput::~MediaInput() {
  close();
  av_packet_free(&packet_);
}

void MediaInput::close() {
  avformat_close_input(&format_);
  streamIndex_ = -1;
}

bool MediaInput::open(const std::string& path) {
  close();
  int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  if (result < 0) {
    printDiagnostic("Open input error, url: %s, error: %s\n", path.c_str(),
                    errorText(result).c_str());
    return false;
  }
  result = avformat_find_stream_info(format_, nullptr);
  if (result < 0) {
    printDiagnostic("Find stream info error: %s\n", errorText(result).c_str());
    close();
    return false;
  }
  streamIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (streamIndex_ < 0) {
    printDiagnostic("Can't find video stream!");
    close();
    return false;
  }
  rotation_ = readRotation();
  duration_ = findDuration();
  const char* name = format_->iformat->name;
  reorderUs_ = 0;
  const AVCodecID codec = format_->streams[streamIndex_]->codecpar->codec_id;
  mpegVideo_ = codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO;
  packetsPerBlock_ = !std::strcmp(name, "mpegts") ? 2 : 1;
  return true;
}

const AVCodecParameters* MediaInput::codecParameters() const {
  return format_ && streamIndex_ >= 0 ? format_->streams[streamIndex_]->codecpar : nullptr;
}

// The "rotate" tag in degrees; FFmpeg 5 no longer sets that tag for MP4 and
// MOV files but exports their display matrix instead, whose angle counts the
// other way round, so the tag's value is derived from the matrix when it is
// missing.
int32_t MediaInput::readRotation() const {
  const AVStream* stream = format_->streams[streamIndex_];
  int32_t degrees = 0;
  if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
    degrees = static_cast<int32_t>(std::strtol(tag->value, nullptr, 10));
  } else if (const uint8_t* matrix =
                 av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
    const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isnan(angle)) {
      degrees = static_cast<int32_t>(std::lround(-angle)) % 360;
      if (degrees < 0) degrees += 360;
    }
  }
  return degrees;
}

int64_t MediaInput::containerStart() const {
  return format_->start_time != AV_NOPTS_VALUE && format_->start_time > 0 ? format_->start_time : 0;
}

int64_t MediaInput::findDuration() {
  const AVStream* stream = format_->streams[streamIndex_];
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    const int64_t us = toMicroseconds(stream->duration, stream->time_base);
    if (us > 0) return us;
  }
  if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) return format_->duration;
  return estimateDuration();
}

// Neither stream nor container knows the length: seek far into the file (the
// seek lands on the last key frame before that point, or the end) and take the
// first positive packet time found there.
int64_t MediaInput::estimateDuration() {
  if (av_seek_frame(format_, -1, kEstimateSeekUs, AVSEEK_FLAG_BACKWARD) < 0) return 0;
  int64_t estimate = 0;
  while (av_read_frame(format_, packet_) >= 0) {
    const AVStream* stream = format_->streams[packet_->stream_index];
    const int64_t pts = packet_->pts;
    av_packet_unref(packet_);
    if (pts == AV_NOPTS_VALUE) continue;
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t us = toMicroseconds(pts - start, stream->time_base);
    if (us > 0) {
      estimate = us;
      break;
    }
  }
  return estimate;
}

bool MediaInput::seek(int64_t timeUs) {
  int result = av_seek_frame(format_, -1, timeUs + containerStart(), AVSEEK_FLAG_BACKWARD);
  if (result < 0 && timeUs == 0) {
    // Streams without time stamps (raw H.264, for one) cannot seek by time at
    // all, but the start of the file is still where time 0 is.
    result = av_seek_frame(format_, streamIndex_, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD);
  }
  if (result < 0) {
    printDiagnostic("Seek file error: %s\n", errorText(result).c_str());
    return false;
  }
  return true;
}

// The presentation time of a key packet, from the start of the media; none
// without time stamps, or (MPEG-1/2 video without its own presentation time,
// as program streams stamp only the frames that begin a PES packet) until the
// next packet that is not a B picture: an I or P picture is shown when the
// next one is decoded. Other codecs without a presentation time take the
// decoding time plus the largest reordering delay seen.
std::optional<int64_t> MediaInput::keyTime(const AVPacket& packet) const {
  const AVRational timeBase = format_->streams[streamIndex_]->time_base;
  if (packet.pts != AV_NOPTS_VALUE) return toMicroseconds(packet.pts, timeBase) - containerStart();
  if (packet.dts != AV_NOPTS_VALUE && !mpegVideo_)
    return toMicroseconds(packet.dts, timeBase) + reorderUs_ - containerStart();
  return std::nullopt;
}

// Reads the video packet that follows into `block`, up to its packet count.
void MediaInput::fillBlock(VideoPacketBlock& block) {
  while (block.packetCount < packetsPerBlock_ && av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == streamIndex_) {
      block.takePacket(packet_);
    } else {
      av_packet_unref(packet_);
    }
  }
}

// From the read position on: the last key frame whose picture is at or before
// the target, or (in `later`) the first one after it when none is. Stops once
// a decoding time passes the target, as no later key frame can be shown
// earlier. A key frame without time stamps ends the scan as the block.
MediaInput::Scan MediaInput::scanKeyFrames(int32_t index, int64_t targetUs) {
  Scan scan;
  const AVRational timeBase = format_->streams[streamIndex_]->time_base;
  std::shared_ptr<VideoPacketBlock> pending;  // an MPEG key frame waiting for its time
  // Places a timed block; false when the scan is over.
  auto place = [&](std::shared_ptr<VideoPacketBlock> block) {
    if (block->time <= targetUs) {
      scan.atOrBefore = std::move(block);
      return true;
    }
    if (!scan.atOrBefore) scan.later = std::move(block);
    return false;
  };
  // The time an MPEG I or P picture's decoding gives the pending key frame.
  auto resolves = [&](const AVPacket& packet) -> std::optional<int64_t> {
    if (packet.dts == AV_NOPTS_VALUE || mpegPictureType(packet) == 3) return std::nullopt;
    return toMicroseconds(packet.dts, timeBase) - containerStart();
  };
  std::shared_ptr<VideoPacketBlock> filling;  // the block taking the packets after its key frame
  bool over = false;
  while (!over && av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index != streamIndex_) {
      av_packet_unref(packet_);
      continue;
    }
    // The packet after a key frame goes into its block, and is still looked
    // at: it may be the next key frame.
    if (filling && filling->packetCount < packetsPerBlock_) {
      AVPacket* copy = av_packet_clone(packet_);
      if (copy) filling->takePacket(copy);
      av_packet_free(&copy);
    }
    if (packet_->pts != AV_NOPTS_VALUE && packet_->dts != AV_NOPTS_VALUE) {
      reorderUs_ = std::max(reorderUs_, toMicroseconds(packet_->pts - packet_->dts, timeBase));
    }
    if (pending) {
      if (const auto time = resolves(*packet_)) {
        pending->time = *time;
        if (!place(std::move(pending))) break;
        pending.reset();
      }
    }
    const int64_t decodeTime = packet_->dts != AV_NOPTS_VALUE
                                   ? toMicroseconds(packet_->dts, timeBase) - containerStart()
                                   : INT64_MIN;
    const bool key =
        (packet_->flags & AV_PKT_FLAG_KEY) && (!mpegVideo_ || mpegPictureType(*packet_) == 1);
    if (!key) {
      av_packet_unref(packet_);
      if (!pending && scan.atOrBefore && decodeTime > targetUs) break;
      continue;
    }
    const std::optional<int64_t> time = keyTime(*packet_);
    const bool untimed = !time && packet_->dts == AV_NOPTS_VALUE;
    auto block = std::make_shared<VideoPacketBlock>();
    block->index = index;
    block->rotation = rotation_;
    block->time = time.value_or(-1);
    block->takePacket(packet_);
    filling = block;
    if (untimed) {
      fillBlock(*block);
      scan.untimed = block;
      break;
    }
    if (!time) {
      pending = block;
      continue;
    }
    if (!place(block)) {
      fillBlock(*block);
      over = true;
    }
  }
  // At the end of the file the last I or P picture is shown last, one frame
  // or more after its decoding time.
  if (pending && !scan.atOrBefore && !scan.later && pending->packets[0]->dts != AV_NOPTS_VALUE) {
    pending->time =
        toMicroseconds(pending->packets[0]->dts, timeBase) + reorderUs_ - containerStart();
    place(std::move(pending));
  }
  av_packet_unref(packet_);
  return scan;
}

std::shared_ptr<VideoPacketBlock> MediaInput::readBlock(int32_t index, int64_t targetUs) {
  Scan scan = scanKeyFrames(index, targetUs);
  // The seek can land after the key frame wanted (transport and program
  // streams seek by decoding time through a search of the file): seek earlier
  // and earlier until one at or before the target is met, or the start is.
  bool atStart = false;
  for (int64_t back = 1000000; !scan.atOrBefore && !scan.untimed && !atStart; back *= 2) {
    const int64_t from = std::max<int64_t>(0, targetUs - back);
    atStart = from == 0;
    // A search by time can still land after the start: the start is byte 0.
    const bool seeked =
        from == 0 ? av_seek_frame(format_, streamIndex_, 0,
                                  AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD) >= 0 ||
                        av_seek_frame(format_, -1, containerStart(), AVSEEK_FLAG_BACKWARD) >= 0
                  : av_seek_frame(format_, -1, from + containerStart(), AVSEEK_FLAG_BACKWARD) >= 0;
    if (!seeked) break;
    Scan earlier = scanKeyFrames(index, targetUs);
    if (!earlier.atOrBefore && !earlier.untimed && !earlier.later) break;
    scan = std::move(earlier);
  }
  std::shared_ptr<VideoPacketBlock> block = scan.atOrBefore ? scan.atOrBefore
                                            : scan.untimed  ? scan.untimed
                                                            : scan.later;
  if (!block) {
    // At the end of the file: an empty block.
    block = std::make_shared<VideoPacketBlock>();
    block->index = index;
    block->rotation = rotation_;
    return block;
  }
  if (block->time < 0) {
    // No time stamp at all: the picture's time is not known.
    const bool untimed = block == scan.untimed;
    block->time = untimed ? targetUs : 0;
    if (untimed) {
      if (index >= 0) {
        printDiagnostic("use seek timestamp, %d\n", index);
      } else {
        printDiagnostic("use seek timestamp");
      }
    }
  }
  return block;
}

}  // namespace thumbnails
