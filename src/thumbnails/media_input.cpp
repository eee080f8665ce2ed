#include "thumbnails/media_input.h"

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
  earlier_ =
      !std::strcmp(name, "mpegts") || !std::strcmp(name, "mpeg") || !std::strcmp(name, "avi");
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

// Seeking finds the last key frame whose decoding time is at or before the
// target; with B-frames its presentation time can lie after the target (by the
// reordering delay). The key frame before it is then the one wanted: seek to
// just before this one's decoding time. Answers whether it seeked.
bool MediaInput::stepBackFrom(const AVPacket& key, int64_t targetUs) {
  if (key.pts == AV_NOPTS_VALUE || key.dts == AV_NOPTS_VALUE || key.pts <= key.dts) return false;
  const AVRational timeBase = format_->streams[streamIndex_]->time_base;
  if (toMicroseconds(key.pts, timeBase) - containerStart() <= targetUs) return false;
  const int64_t before = toMicroseconds(key.dts, timeBase) - 1;
  if (before < containerStart()) return false;
  return av_seek_frame(format_, -1, before, AVSEEK_FLAG_BACKWARD) >= 0;
}

std::shared_ptr<VideoPacketBlock> MediaInput::readBlock(int32_t index, int64_t targetUs) {
  auto block = std::make_shared<VideoPacketBlock>();
  block->index = index;
  block->rotation = rotation_;
  const AVStream* stream = format_->streams[streamIndex_];
  bool steppedBack = false;
  while (block->packetCount < packetsPerBlock_ && av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index != streamIndex_ ||
        (block->packetCount == 0 && !(packet_->flags & AV_PKT_FLAG_KEY))) {
      av_packet_unref(packet_);
      continue;
    }
    if (block->packetCount == 0 && !steppedBack && stepBackFrom(*packet_, targetUs)) {
      steppedBack = true;
      av_packet_unref(packet_);
      continue;
    }
    if (block->packetCount == 0) {
      // A packet without a time stamp counts as implausible, like a negative one.
      int64_t time = -1;
      if (packet_->pts != AV_NOPTS_VALUE) {
        time = toMicroseconds(packet_->pts, stream->time_base) - containerStart();
      }
      if (time < 0 || time > duration_) {
        time = targetUs;
        if (index >= 0) {
          printDiagnostic("use seek timestamp, %d\n", index);
        } else {
          printDiagnostic("use seek timestamp");
        }
      }
      if (earlier_ && time >= kEarlierMinUs) time -= kEarlierUs;
      block->time = time;
    }
    block->takePacket(packet_);
  }
  av_packet_unref(packet_);
  return block;
}

}  // namespace thumbnails
