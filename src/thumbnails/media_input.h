#pragma once
// The demux side shared by ThumbnailRetriever and HintViewManager: opening a
// file and picking its video stream, the stream's rotation, the duration (with
// an estimate when neither stream nor container has one), the container rules
// for MPEG streams and AVI, and reading the key-frame block for a wanted time.
//
// Threads: one MediaInput is used by one demux thread only. Failures are
// printed (standard output) and answered as false.

#include <cstdint>
#include <memory>
#include <string>

#include "thumbnails/video_packet_block.h"

struct AVFormatContext;
struct AVCodecParameters;
struct AVPacket;

namespace thumbnails {

class MediaInput {
 public:
  // Block times of "mpegts", "mpeg" and "avi" files are made this much earlier
  // when they are at least kEarlierMinUs.
  static constexpr int64_t kEarlierUs = 400000;
  static constexpr int64_t kEarlierMinUs = 400001;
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
  bool makesTimesEarlier() const { return earlier_; }

  // Seeks backwards to the key frame at or before `timeUs` (from the start of
  // the media). Prints "Seek file error: …" and answers false on failure.
  bool seek(int64_t timeUs);

  // Reads the block after a seek to `targetUs`: the first key-frame packet of
  // the video stream (and the packet after it for transport streams), stepping
  // back one key frame when the seek landed on a key frame shown after the
  // target (B-frame delay), stamped with its own time, or with `targetUs` when that time is
  // implausible (with "use seek timestamp, <index>" when index ≥ 0, else without the index). At the
  // end of the file the block comes back as far as it got, maybe empty.
  std::shared_ptr<VideoPacketBlock> readBlock(int32_t index, int64_t targetUs);

 private:
  int64_t findDuration();
  int64_t estimateDuration();
  int64_t containerStart() const;  // µs, 0 unless positive
  int32_t readRotation() const;
  bool stepBackFrom(const AVPacket& key, int64_t targetUs);

  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  int streamIndex_ = -1;
  int32_t rotation_ = 0;
  int64_t duration_ = 0;
  int packetsPerBlock_ = 1;
  bool earlier_ = false;
};

}  // namespace thumbnails
