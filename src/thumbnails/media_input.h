#pragma once
// The demux side shared by ThumbnailRetriever and HintViewManager: opening a
// file and picking its video stream, the stream's rotation, the duration (with
// an estimate when neither stream nor container has one), the container rule
// for transport streams, and reading the key-frame block for a wanted time.
// Every time is counted from the media's start time, in seeks and in stamps.
//
// Threads: one MediaInput is used by one demux thread only. Failures are
// printed (standard output) and answered as false.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "thumbnails/video_packet_block.h"

struct AVFormatContext;
struct AVCodecParameters;
struct AVPacket;

namespace thumbnails {

class MediaInput {
 public:
  // Where the duration estimate seeks to (about 27 min 20 s).
  static constexpr int64_t kEstimateSeekUs = 1640261632;

  MediaInput();
  ~MediaInput();  // closes
  MediaInput(const MediaInput&) = delete;
  MediaInput& operator=(const MediaInput&) = delete;

  // Opens the file, reads its stream information and picks the best video
  // stream; also reads the rotation, the duration and the container rules.
  // Prints "Open input error, url: …", "Find stream info error: …" or "Can't
  // find video stream!" on failure.
  bool open(const std::string& path);
  void close();

  const AVCodecParameters* codecParameters() const;
  int32_t rotation() const { return rotation_; }
  int64_t duration() const { return duration_; }  // µs; 0 when unknown
  int packetsPerBlock() const { return packetsPerBlock_; }

  // Seeks backwards to the key frame at or before `timeUs` (from the start of
  // the media). Prints "Seek file error: …" and answers false on failure.
  bool seek(int64_t timeUs);

  // Reads the block after a seek to `targetUs`: the packet of the last key
  // frame of the video stream shown at or before the target (and the packet
  // after it for transport streams), seeking further back when the seek
  // landed after it, stamped with its own presentation time from the start
  // of the media. Only when no key frame lies at or before the target is the
  // first one after it taken. A stream without time stamps gives its first
  // key frame after the seek, stamped with `targetUs` (and the line "use seek
  // timestamp, <index>", without the index when it is negative). At the end
  // of the file the block comes back empty.
  std::shared_ptr<VideoPacketBlock> readBlock(int32_t index, int64_t targetUs);

 private:
  struct Scan {
    std::shared_ptr<VideoPacketBlock> atOrBefore;  // the last key frame at or before the target
    std::shared_ptr<VideoPacketBlock> later;       // else the first one after it
    std::shared_ptr<VideoPacketBlock> untimed;     // a key frame without time stamps
  };
  Scan scanKeyFrames(int32_t index, int64_t targetUs);
  void fillBlock(VideoPacketBlock& block);
  std::optional<int64_t> keyTime(const AVPacket& packet) const;

  int64_t findDuration();
  int64_t estimateDuration();
  int64_t containerStart() const;  // µs, 0 unless positive
  int32_t readRotation() const;

  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  int streamIndex_ = -1;
  int32_t rotation_ = 0;
  int64_t duration_ = 0;
  int packetsPerBlock_ = 1;
  int64_t reorderUs_ = 0;   // the largest presentation delay after decoding seen, µs
  bool mpegVideo_ = false;  // MPEG-1/2 video: key frames are checked in the picture header
};

}  // namespace thumbnails
