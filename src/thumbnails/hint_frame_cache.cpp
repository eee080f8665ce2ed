/*
 * Keeps decoded hover pictures keyed by position, most recently used first, within a byte limit.
 * Each entry holds its own frame reference, which is freed on eviction.
 */
#include "thumbnails/hint_frame_cache.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace thumbnails {

HintFrameCache::~HintFrameCache() {
  while (!entries_.empty()) evictOldest();
}

std::unique_ptr<VideoFrame> HintFrameCache::find(int64_t position, int32_t index, int32_t rotation,
                                                 int64_t time) {
  if (position < 0) return nullptr;
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->position != position) continue;
    AVFrame* picture = av_frame_clone(entry->picture);
    if (!picture) return nullptr;
    // Moving the hit to the front marks it most recently used. The new frame shares the cached
    // buffers but carries the caller's index, rotation and time.
    entries_.splice(entries_.begin(), entries_, entry);
    return std::make_unique<VideoFrame>(index, rotation, time, picture);
  }
  return nullptr;
}

void HintFrameCache::insert(int64_t position, const VideoFrame& frame) {
  if (position < 0 || !frame.frame) return;
  const size_t bytes = static_cast<size_t>(frame.bytesPerLine()) * frame.height();
  if (bytes > byteLimit_) return;
  for (const Entry& entry : entries_) {
    if (entry.position == position) return;
  }
  AVFrame* picture = av_frame_clone(frame.frame);
  if (!picture) return;
  while (bytes_ + bytes > byteLimit_) evictOldest();
  entries_.push_front({position, picture, bytes});
  bytes_ += bytes;
}

void HintFrameCache::evictOldest() {
  Entry& oldest = entries_.back();
  av_frame_free(&oldest.picture);
  bytes_ -= oldest.bytes;
  entries_.pop_back();
}

}  // namespace thumbnails
