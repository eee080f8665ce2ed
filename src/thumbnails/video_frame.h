#pragma once
// One finished thumbnail: an RGBA picture (8 bits per component, rows packed
// without padding, so linesize[0] == width * 4) at the configured output size,
// with the batch index, rotation and key-frame time of the block it came from.
//
// Ownership: exactly one owner at a time, passed along as
// std::unique_ptr<VideoFrame>; destroying it frees the FFmpeg frame. The
// pixel buffer itself is reference counted and may be shared with other
// frames (the hover manager hands out kept pictures), so it is read only.

#include <cstdint>

struct AVFrame;

namespace thumbnails {

struct VideoFrame {
  VideoFrame(int32_t index, int32_t rotation, int64_t time, AVFrame* frame);
  ~VideoFrame();
  VideoFrame(const VideoFrame&) = delete;
  VideoFrame& operator=(const VideoFrame&) = delete;

  int width() const;
  int height() const;
  int bytesPerLine() const;
  const uint8_t* pixels() const;  // width() * height() * 4 bytes, RGBA

  int32_t index;     // copied from the block
  int32_t rotation;  // degrees; 0, 90, 180 and 270 are the ones views act on
  int64_t time;      // µs, the key frame's time
  AVFrame* frame;    // owned
};

}  // namespace thumbnails
