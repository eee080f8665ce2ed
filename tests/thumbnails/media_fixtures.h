#pragma once
// Media files for the thumbnail tests, made with the ffmpeg command line into
// the build tree the first time a test asks for them and kept for later runs
// (written to a temporary name and renamed, so parallel test processes never
// see half a file).

#include <cstdint>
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
  // Time-coded: 64x48 grey pictures, 20 s at 5 fps, two B-frames; frame n is
  // the grey 16 + 2n, so a picture tells its own time (see frameNumberOf).
  // H.264 has a key frame every fifth frame (1 s), MPEG-2 every third (0.6 s).
  TimeCodedMp4,      // H.264 in MP4
  TimeCodedMkv,      // H.264 in Matroska
  TimeCodedTs,       // MPEG-2 in a transport stream, starting at 1.6 s
  TimeCodedPs,       // MPEG-2 in a program stream, 320x240 with noise in the top quarter
  TimeCodedRawH264,  // H.264 elementary stream, no time stamps
  OneKeyFrame,       // time-coded H.264 MP4 whose only key frame is the first
  OneFrame,          // an H.264 MP4 of a single frame
  ThinPixels,        // H.264 MP4 320x240 with a sample aspect ratio of 1/100, 2 s
};

// The frame number a time-coded picture shows, from its red component.
int frameNumberOf(uint32_t rgba);

// Absolute path of the file, generated on first use. Fails the calling test
// (and answers an empty path) when ffmpeg cannot make it.
std::string mediaPath(Media media);

}  // namespace thumbnails_test
