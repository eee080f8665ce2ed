#pragma once
// What a thumbnail client needs to know about a file before it sizes its
// thumbnails: the picture's size as stored, its display aspect, its rotation
// and its duration. Opens the file with the pipeline's own rules (the same
// video stream, rotation and duration the retriever will use).
//
// Threads: any; blocks while the file is opened (and, for files without a
// duration, while the duration is estimated). Failures print the pipeline's
// message (standard output) and answer nothing.

#include <cstdint>
#include <optional>
#include <string>

namespace thumbnails {

struct VideoProbe {
  int width = 0;  // stored picture size, pixels
  int height = 0;
  double displayAspect = 0;  // width / height as shown, before rotation (sample aspect applied)
  int32_t rotation = 0;      // degrees
  int64_t duration = 0;      // µs; 0 when unknown
};

std::optional<VideoProbe> probeVideo(const std::string& path);

}  // namespace thumbnails
