#include "player/media_length.h"

#include <QFile>

extern "C" {
#include <libavformat/avformat.h>
}

namespace player {

std::optional<double> mediaLengthSeconds(const QString& path) {
  AVFormatContext* context = nullptr;
  if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
    return std::nullopt;
  }
  // Containers without a length in their header (MPEG streams) state it only
  // after a look at their packets.
  if (context->duration == AV_NOPTS_VALUE || context->duration <= 0) {
    avformat_find_stream_info(context, nullptr);
  }
  std::optional<double> seconds;
  if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
    seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
  }
  avformat_close_input(&context);
  return seconds;
}

}  // namespace player
