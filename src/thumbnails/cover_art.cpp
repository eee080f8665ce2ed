/*
 * Opens a media file only to read its header and returns the first attached picture whose codec
 * has a known file extension, with its bytes copied out.
 */
#include "thumbnails/cover_art.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace thumbnails {

std::optional<CoverArt> readCoverArt(const std::string& path) {
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  std::optional<CoverArt> cover;
  for (unsigned i = 0; i < context->nb_streams && !cover; ++i) {
    const AVStream* stream = context->streams[i];
    if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
    const AVPacket& picture = stream->attached_pic;
    if (picture.size <= 0 || !picture.data) continue;
    const char* extension = nullptr;
    switch (stream->codecpar->codec_id) {
      case AV_CODEC_ID_MJPEG:
        extension = "jpg";
        break;
      case AV_CODEC_ID_PNG:
        extension = "png";
        break;
      case AV_CODEC_ID_BMP:
        extension = "bmp";
        break;
      case AV_CODEC_ID_WEBP:
        extension = "webp";
        break;
      case AV_CODEC_ID_GIF:
        extension = "gif";
        break;
      default:
        // A picture of another codec is skipped and the search goes on with the next stream.
        continue;
    }
    // The bytes are copied into the vector here because the packet belongs to the context that is
    // closed below.
    cover = CoverArt{{picture.data, picture.data + picture.size}, extension};
  }
  avformat_close_input(&context);
  return cover;
}

}  // namespace thumbnails
