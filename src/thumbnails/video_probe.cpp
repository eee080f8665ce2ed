/*
 * Opens the file through MediaInput and turns its video stream's parameters, rotation and duration
 * into a VideoProbe, or nothing when the file won't open or has no usable picture size.
 */
#include "thumbnails/video_probe.h"

extern "C" {
#include <libavcodec/codec_par.h>
}

#include "thumbnails/media_input.h"

namespace thumbnails {

std::optional<VideoProbe> probeVideo(const std::string& path) {
  MediaInput input;
  if (!input.open(path)) return std::nullopt;
  const AVCodecParameters* parameters = input.codecParameters();
  // A zero or negative size counts as no video, so the caller never divides by zero below.
  if (!parameters || parameters->width <= 0 || parameters->height <= 0) return std::nullopt;
  VideoProbe probe;
  probe.width = parameters->width;
  probe.height = parameters->height;
  double aspect = static_cast<double>(probe.width) / probe.height;
  const AVRational sar = parameters->sample_aspect_ratio;
  // Sample aspect scales the stored ratio: 720×576 with 16:15 gives 1.25 × 16 / 15 ≈ 1.333.
  if (sar.num > 0 && sar.den > 0) aspect = aspect * sar.num / sar.den;
  probe.displayAspect = aspect;
  probe.rotation = input.rotation();
  probe.duration = input.duration();
  return probe;
}

}  // namespace thumbnails
