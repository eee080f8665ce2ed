#include "engine/engine_translation.h"

#include <iterator>
#include <optional>

#include "platform/format.h"

namespace engine {
namespace {

// The engine's own demuxer cache limits. Its one cache holds both the
// read-ahead and the packet queues of every stream: below these a
// high-bit-rate file whose audio starts late fills the queue with video
// before the first audio packet arrives, and plays without sound.
constexpr qint64 kDefaultReadAheadKiB = 150 * 1024;
constexpr qint64 kDefaultBackBufferKiB = 50 * 1024;

// A size in kilobytes only ever raises a demuxer limit above its default.
QList<EngineSetting> demuxerLimit(const QString& engineName, const QString& kilobytes,
                                  qint64 defaultKiB) {
  bool ok = false;
  const qint64 size = kilobytes.toLongLong(&ok);
  if (!ok || size <= defaultKiB) return {};
  return {{engineName, QString::number(size) + "KiB"}};
}

}  // namespace

QList<EngineSetting> translateOption(const QString& name, const QString& value,
                                     bool compatibleRenderer) {
  if (name == "vo" && value == "opengl-cb") {
    // The render API replaced opengl-cb; the compatible renderer is the
    // engine's own GPU output, allowed to run on a software rasteriser.
    if (compatibleRenderer) return {{"vo", "gpu"}, {"gpu-sw", "yes"}};
    return {{"vo", "libmpv"}};
  }
  if (name == "cache") {
    // "cache" is a switch now; the size moved to the demuxer cache. A cache
    // is kept where the engine would keep one, for network streams: forced
    // on, it reads a local file into memory up to the read-ahead limit
    // (150 MiB at the default), where a second ahead is enough.
    if (value == "no" || value == "0") return {{"cache", "no"}};
    return QList<EngineSetting>{{"cache", "auto"}} +
           demuxerLimit("demuxer-max-bytes", value, kDefaultReadAheadKiB);
  }
  if (name == "cache-backbuffer") {
    return demuxerLimit("demuxer-max-back-bytes", value, kDefaultBackBufferKiB);
  }
  // One entry of a list option now (isListOption): the list is set at once.
  if (name == "sub-file") return {{"sub-files", value}};
  if (name == "audio-file") return {{"audio-files", value}};
  if (name == "keepaspect" && value.isEmpty()) return {{"keepaspect", "yes"}};
  if (name == "no-keepaspect" && value.isEmpty()) return {{"keepaspect", "no"}};
  if (name == "hwdec" && value == "videotoolbox") return {{"hwdec", "auto-safe"}};
  if (name == "video-aspect") {
    return {{"video-aspect-override", value.toDouble() == 0 ? QStringLiteral("-1") : value}};
  }
  if (name == "af") return {{"af", audioFilterChain(value, 0)}};
  if (value.isEmpty()) return {{name, "yes"}};  // a bare switch
  return {{name, value}};
}

namespace {

constexpr double kEqualizerBands[] = {31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr int kBandCount = static_cast<int>(std::size(kEqualizerBands));

// The ten gains of "equalizer=g1:...:g10", or none for any other text.
std::optional<QList<int>> equalizerGains(const QString& af) {
  static const QString prefix = QStringLiteral("equalizer=");
  if (!af.startsWith(prefix)) return std::nullopt;
  const QStringList parts = af.mid(prefix.size()).split(':');
  if (parts.size() != kBandCount) return std::nullopt;
  QList<int> gains;
  for (const QString& part : parts) {
    bool ok = false;
    gains << part.toInt(&ok);
    if (!ok) return std::nullopt;
  }
  return gains;
}

}  // namespace

QString audioFilterChain(const QString& af, double balance) {
  QStringList chain;
  if (const auto gains = equalizerGains(af)) {
    QStringList stages;
    for (int i = 0; i < kBandCount; ++i) {
      stages << QString::fromStdString(platform::format(
          "equalizer=f=%g:t=o:w=1:g=%d", kEqualizerBands[i], static_cast<int>((*gains)[i])));
    }
    chain << "lavfi=[" + stages.join(',') + "]";
  } else if (!af.isEmpty()) {
    chain << af;
  }
  if (balance != 0) {
    chain << QString::fromStdString(
        platform::format("lavfi=[stereotools=balance_out=%.3f]", balance));
  }
  return chain.join(',');
}

QString abLoopPointText(double seconds) {
  if (seconds == -1.0) return QStringLiteral("no");
  return QString::fromStdString(platform::format("%.6f", seconds));
}

bool isListOption(const QString& engineName) {
  return engineName == "sub-files" || engineName == "audio-files";
}

QString translatePropertyName(const QString& name) {
  if (name == "video-aspect") return "video-aspect-override";
  if (name == "cache") return "cache-buffering-state";
  return name;
}

double translatePropertyValue(const QString& name, double value) {
  // The player's 0 is "the video's own shape"; today's 0 squeezes the
  // picture to its stored size and -1 keeps the shape the stream states.
  if (name == "video-aspect" && value == 0) return -1;
  return value;
}

QStringList translateCommand(const QStringList& words) {
  if (words.size() == 2 && words[0] == "apply-profile" && words[1] == "opengl-hq") {
    return {"apply-profile", "gpu-hq"};
  }
  return words;
}

QString translateVideoFilter(const QString& entry) {
  if (entry == "flip") return "vflip";
  if (entry == "mirror") return "hflip";
  return entry;
}

QString videoOutputName(const QString& engineVo) {
  return engineVo == "libmpv" ? QStringLiteral("opengl-cb") : engineVo;
}

std::uint32_t pixelFormatCode(const QString& enginePixelFormat) {
  if (enginePixelFormat == "rgb24" || enginePixelFormat == "bgr24") return 24;
  if (enginePixelFormat == "uyvy422") return 0x32767579;  // '2vuy'
  if (enginePixelFormat == "yuyv422") return 0x79757673;  // 'yuvs'
  // Anything else is handled as a 32-bit format: its first four letters.
  std::uint32_t code = 0;
  const QByteArray latin = enginePixelFormat.toLatin1().leftJustified(4, ' ', true);
  for (int i = 0; i < 4; ++i) code = (code << 8) | static_cast<unsigned char>(latin[i]);
  return code;
}

}  // namespace engine
