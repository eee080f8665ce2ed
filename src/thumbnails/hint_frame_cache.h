#pragma once
// The hover thumbnails made last, by key frame. Moving along the slider asks
// for the same few key frames again and again (every position between two key
// frames maps to the earlier one); with the picture kept, such a request costs
// a seek and a packet read instead of a decode.
//
// A key frame is known by its packet's byte position in the file, which a seek
// finds again whatever time led to it. Frames given out share the kept
// picture (FFmpeg reference counting), so they must be read only. The cache
// holds at most `byteLimit` bytes of pictures and forgets the least recently
// used first.
//
// Threads: not thread-safe; the hover worker owns it.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

#include "thumbnails/video_frame.h"

struct AVFrame;

namespace thumbnails {

class HintFrameCache {
 public:
  explicit HintFrameCache(size_t byteLimit) : byteLimit_(byteLimit) {}
  ~HintFrameCache();
  HintFrameCache(const HintFrameCache&) = delete;
  HintFrameCache& operator=(const HintFrameCache&) = delete;

  // A frame sharing the picture kept for the key frame at byte `position`,
  // stamped with `index`, `rotation` and `time`; empty when none is kept.
  std::unique_ptr<VideoFrame> find(int64_t position, int32_t index, int32_t rotation, int64_t time);

  // Keeps `frame`'s picture for the key frame at byte `position`; nothing is
  // kept for an unknown position (negative) or a picture over the limit.
  void insert(int64_t position, const VideoFrame& frame);

  size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    int64_t position;
    AVFrame* picture;  // a reference of its own
    size_t bytes;
  };

  void evictOldest();

  const size_t byteLimit_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace thumbnails
