#pragma once
// Media files for the thumbnail tests, made with the ffmpeg command line into
// the build tree the first time a test asks for them and kept for later runs
// (written to a temporary name and renamed, so parallel test processes never
// see half a file).

#include <string>

namespace thumbnails_test {

enum class Media {
  LongGop1080,       // H.264 MP4 1920x1080, 90 s at 5 fps, key frames every 10 s, B-frames
  SmallH264,         // H.264 MP4 320x240, 10 s at 25 fps, key frames every second
  HevcMkv,           // HEVC MKV 320x240, 10 s, key frames every second
  MpegTs,            // MPEG-2 transport stream 320x240, 10 s, key frames every second
  MpegPs,            // MPEG-2 program stream 320x240, 10 s, key frames every second
  Avi,               // MPEG-4 part 2 AVI 320x240, 10 s, key frames every second
  RawH264,           // Annex B H.264 elementary stream: no time stamps, no duration
  ResolutionChange,  // transport stream: 2 s red 320x240, then 2 s blue 160x120
  Rotate90,          // H.264 MP4 320x240 with rotate=90, 2 s
  TruncatedIndexed,  // SmallH264 cut in half (index at the front)
  TruncatedNoIndex,  // an MP4 cut before its index
  AudioOnly,         // a WAV file
  InterlacedH264,    // H.264 MP4 720x576, interlaced (MBAFF), 4 s, key frames every second
};

// Absolute path of the file, generated on first use. Fails the calling test
// (and answers an empty path) when ffmpeg cannot make it.
std::string mediaPath(Media media);

}  // namespace thumbnails_test
