// The engine session's reading of the media model at the first playback
// restart: read on the "mpv" queue into a snapshot, published on the main
// thread.
#include <mpv/client.h>

#include <QHash>
#include <cstring>

#include "engine/core_controller.h"
#include "engine/mpv_calls.h"
#include "platform/log.h"
#include "platform/usage_events.h"

namespace engine {

namespace {

// Maps a sample-format name to bits per sample. The planar names (ending in "p") share the size of
// their packed form, so "s16p" gives 16 like "s16". Any name not in the table gives 0.
std::int32_t sampleSizeOf(const QString& format) {
  static const QHash<QString, std::int32_t> sizes = {
      {"u8", 8},  {"s16", 16},  {"s24", 24},  {"s32", 32},    {"float", 32},   {"double", 64},
      {"u8p", 8}, {"s16p", 16}, {"s32p", 32}, {"floatp", 32}, {"doublep", 64},
  };
  return sizes.value(format, 0);
}

// Reads a string property. A failed read comes back as nullopt rather than an empty string, so
// callers can tell a missing value from an empty one.
std::optional<QString> text(mpv_handle* mpv, const QByteArray& name) {
  auto value = getString(mpv, name.constData());
  if (!value) return std::nullopt;
  return QString::fromStdString(*value);
}

// Builds a per-track property path from the track's position in the list, not its id. For example,
// index 2 and "lang" give "track-list/2/lang".
QByteArray trackProperty(int index, const char* field) {
  return QByteArray("track-list/") + QByteArray::number(index) + '/' + field;
}

// Searches the list in order. Returns null when the list was never filled or when no track carries
// `id`.
template <class Track>
const Track* trackWithId(const std::optional<QList<Track>>& tracks, std::int32_t id) {
  if (!tracks) return nullptr;
  for (const Track& t : *tracks) {
    if (t.ID == id) return &t;
  }
  return nullptr;
}

}  // namespace

// The product is checked from the largest class down, and each dimension alone can lift the class.
// For example, 1920x800 is 1536000 pixels, below 2073600, but its width of 1901 or more still
// gives "1080P". 1280x720 is 921600 pixels and gives "720P". A zero width or height gives
// "Unknown".
QString resolutionClass(std::int64_t width, std::int64_t height) {
  const auto p = static_cast<std::int32_t>(width * height);  // 32-bit, as the classes were drawn
  if (p == 0) return "Unknown";
  if (p >= 8294400) return "4K";
  if (p >= 2073600 || width >= 1901 || height >= 1901) return "1080P";
  if (p >= 921600 || width == 1280 || height == 1280) return "720P";
  if (p >= 307200) return "VGA";
  if (p >= 76800) return "QVGA";
  return "Below QVGA";
}

// Runs on the engine's queue and reads only into the snapshot; its one write to the controller is
// audioOnly_. The track and chapter lists are engaged only when their counts can be read, so an
// absent list means the count failed, not that the file has no tracks.
CoreController::MediaSnapshot CoreController::updateMediaInfo(mpv_handle* mpv) {
  MediaSnapshot m;
  if (getFloat(mpv, "duration", &m.duration) >= 0) SV_LOG_INFO("media duration: %f", m.duration);
  getFlag(mpv, "seekable", &m.seekable);
  // A zero duration, whether unknown or unreadable, marks the media as not seekable whatever the
  // engine says.
  if (m.duration == 0) m.seekable = false;
  SV_LOG_INFO("media seekable: %d", m.seekable);
  m.hwdec = text(mpv, "hwdec-current").value_or("no");

  std::int64_t fileSize = 0;
  if (getInt64(mpv, "file-size", &fileSize) >= 0 && fileSize > 0) {
    platform::reportEvent("media_file_size", {{"Size Desc", formatFileSize(fileSize)}});
  }

  bool hasAudio = false, hasVideo = false;
  std::int64_t count = 0;
  // Each track is read by its position in the list. A track whose type cannot be read is skipped
  // and adds no entry.
  if (checkError(getInt64(mpv, "track-list/count", &count)) >= 0) {
    m.audio.emplace();
    m.video.emplace();
    m.subs.emplace();
    for (int n = 0; n < count; ++n) {
      const std::optional<QString> type = text(mpv, trackProperty(n, "type"));
      if (!type) continue;
      std::int32_t id = 0;
      checkError(getInt(mpv, trackProperty(n, "id"), &id));
      const QString title = text(mpv, trackProperty(n, "title")).value_or("noname");
      const std::optional<QString> lang = text(mpv, trackProperty(n, "lang"));
      bool selected = false;
      checkError(getFlag(mpv, trackProperty(n, "selected"), &selected));
      const std::optional<QString> codec = text(mpv, trackProperty(n, "codec"));

      if (*type == "audio") {
        AudioInfo a;
        a.ID = id;
        a.name = title;
        a.language = lang;
        a.codec = codec;
        std::int64_t rate = 0;
        int rateStatus;
        // The selected track's values come from what the decoder actually outputs. Other tracks
        // fall back to their demuxer values. rateStatus is set in both branches before the check
        // below.
        if (selected) {
          m.audioId = id;
          if (auto format = text(mpv, "audio-params/format")) {
            a.format = format;
            a.sampleSize = sampleSizeOf(*format);
          }
          getInt(mpv, "audio-bitrate", &a.bitRate);
          rateStatus = getInt64(mpv, "audio-params/samplerate", &rate);
        } else {
          rateStatus = getInt64(mpv, trackProperty(n, "demux-samplerate"), &rate);
        }
        // The sample rate is kept only when the read succeeded; otherwise it stays 0.
        if (rateStatus >= 0) a.sampleRate = static_cast<std::int32_t>(rate);
        getInt(mpv, trackProperty(n, "demux-channel-count"), &a.channels);
        m.audio->append(a);
        hasAudio = true;
      } else if (*type == "video") {
        VideoInfo v;
        v.ID = id;
        v.name = title;
        v.language = lang;
        v.codec = codec;
        if (selected) {
          m.videoId = id;
          v.format = text(mpv, "video-params/pixelformat");
          getInt(mpv, "video-params/dw", &v.width);
          getInt(mpv, "video-params/dh", &v.height);
          getFloat(mpv, "video-params/aspect", &v.aspect);
          getInt(mpv, "video-params/rotate", &v.rotate);
          // value_or("") makes an unreadable "video-rotate" count as not "no", so the values
          // already read are kept.
          if (v.rotate == 0 && getString(mpv, "video-rotate").value_or("") == "no") {
            // The engine turns this picture with a filter before the view
            // (CoreController::handleHook): the stream's own size and turn
            // are those before the filter.
            getInt(mpv, "video-dec-params/dw", &v.width);
            getInt(mpv, "video-dec-params/dh", &v.height);
            getInt(mpv, trackProperty(n, "demux-rotation"), &v.rotate);
          }
        } else {
          getInt(mpv, trackProperty(n, "demux-w"), &v.width);
          getInt(mpv, trackProperty(n, "demux-h"), &v.height);
        }
        std::int64_t fps = 0;
        // "demux-fps" is read as an integer, so v.fps always holds a whole number.
        if (getInt64(mpv, trackProperty(n, "demux-fps"), &fps) >= 0)
          v.fps = static_cast<float>(fps);
        m.video->append(v);
        hasVideo = true;
      } else if (*type == "sub") {
        // Shifts the engine's id down by one to the model's numbering, where the first subtitle is
        // 0. For example, engine id 1 is stored as 0.
        if (selected) m.subId = id - 1;
        // The label is "title [lang]" when a language is known, otherwise just the title. Unnamed
        // tracks read as "noname".
        m.subs->append(lang ? QStringLiteral("%1 [%2]").arg(title, *lang) : title);
      }
    }
  }

  // Each chapter ends where the next one starts, so an item is appended only once the following
  // start is known. The last chapter ends at the media duration. For example, starts of 0 s and
  // 90.5 s with a 300 s duration give [0–90500] and [90500–300000] ms.
  std::int64_t chapters = 0;
  if (checkError(getInt64(mpv, "chapter-list/count", &chapters)) >= 0) {
    m.chapters.emplace();
    std::optional<ChapterItem> previous;
    for (int n = 0; n < chapters; ++n) {
      ChapterItem item;
      const QByteArray base = QByteArray("chapter-list/") + QByteArray::number(n);
      item.name = text(mpv, base + "/title");
      double time = 0;
      float t = 0;
      // A time that cannot be read leaves t at 0, so that chapter starts at 0 and the chapter
      // before it ends at 0. Times pass through float before the conversion to milliseconds.
      if (getDouble(mpv, base + "/time", &time) >= 0) {
        t = static_cast<float>(time);
        item.start = static_cast<std::int64_t>(t * 1000.0f);
      }
      if (previous) {
        previous->end = static_cast<std::int64_t>(t * 1000.0f);
        m.chapters->append(*previous);
      }
      previous = item;
    }
    if (previous) {
      // With a zero duration the last chapter keeps an end of 0.
      if (m.duration != 0) previous->end = static_cast<std::int64_t>(m.duration * 1000.0f);
      m.chapters->append(*previous);
    }
  }
  // A file counts as audio-only only if it has at least one audio track and no video track.
  m.audioOnly = hasAudio && !hasVideo;
  audioOnly_ = m.audioOnly;
  return m;
}

// Reports resolution, codec and renderer only for media with video; the audio codec event is sent
// either way. An absent or empty codec is reported as "unknown".
void CoreController::reportFirstStartEvents(const MediaSnapshot& m) {
  auto orUnknown = [](const std::optional<QString>& s) {
    return s && !s->isEmpty() ? *s : QStringLiteral("unknown");
  };
  if (m.audioOnly) {
    platform::reportEvent("audio_only_media");
  } else {
    const VideoInfo* v = trackWithId(m.video, m.videoId);
    platform::reportEvent("video_resolution",
                          {{"Video Res", v ? resolutionClass(v->width, v->height) : "Unknown"}});
    platform::reportEvent("video_codec", {{"Codec Name", orUnknown(v ? v->codec : std::nullopt)}});
    // An empty renderer name is replaced by "unknown" and stored under the mutex, so later readers
    // see the same value that was reported.
    QString vo = videoOut();
    if (vo.isEmpty()) {
      vo = "unknown";
      std::lock_guard lock(videoOutMutex_);
      videoOut_ = vo;
    }
    platform::reportEvent("video_renderer", {{"Renderer Name", vo}});
  }
  const AudioInfo* a = trackWithId(m.audio, m.audioId);
  platform::reportEvent("audio_codec", {{"Codec Name", orUnknown(a ? a->codec : std::nullopt)}});
}

// Publishes the snapshot on the main thread. A list is replaced only when the snapshot carries it,
// so a failed count keeps the previous lists. Audio-only media starts playing at once unless it
// was asked to pause at the start.
void CoreController::afterUpdateMediaInfo(const MediaSnapshot& m) {
  curAudioId_ = m.audioId;
  curVideoId_ = m.videoId;
  curSubId_ = m.subId;
  movieInfo_.setLength(m.duration);
  movieInfo_.setSeekable(m.seekable);
  movieInfo_.setDemuxer(m.hwdec);
  PlayingInfo& playing = movieInfo_.playingInfo();
  playing.setCurrentAudioID(m.audioId);
  playing.setCurrentVideoID(m.videoId);
  playing.setCurrentSubID(m.subId);
  if (m.audio) movieInfo_.setAudioInfo(*m.audio);
  if (m.video) movieInfo_.setVideoInfo(*m.video);
  if (m.subs) movieInfo_.setSubInfo(*m.subs);
  if (m.chapters) movieInfo_.setChapterInfo(*m.chapters);
  if (m.audioOnly && !pauseAtStart_) performStart();
}

// Reads "format", "samplerate" and "channel-count" from the node map and ignores entries of any
// other type. Returns nullopt when neither a positive rate nor a positive channel count was found,
// even if a format was present.
std::optional<CoreController::AudioFormat> CoreController::audioFormatOf(const mpv_node& params) {
  if (params.format != MPV_FORMAT_NODE_MAP || !params.u.list) return std::nullopt;
  AudioFormat f;
  const mpv_node_list& map = *params.u.list;
  for (int i = 0; i < map.num; ++i) {
    const char* key = map.keys[i];
    const mpv_node& value = map.values[i];
    if (std::strcmp(key, "format") == 0 && value.format == MPV_FORMAT_STRING) {
      f.format = QString::fromUtf8(value.u.string);
    } else if (std::strcmp(key, "samplerate") == 0 && value.format == MPV_FORMAT_INT64) {
      f.sampleRate = value.u.int64;
    } else if (std::strcmp(key, "channel-count") == 0 && value.format == MPV_FORMAT_INT64) {
      f.channels = value.u.int64;
    }
  }
  if (f.sampleRate <= 0 && f.channels <= 0) return std::nullopt;
  return f;
}

// Works on a copy of the list and changes only the current audio track. Fields are overwritten
// only when present or positive. The list is reported again only when a field actually differs
// from what it held before.
void CoreController::followAudioFormat(const AudioFormat& format) {
  const std::optional<std::int32_t> current = movieInfo_.playingInfo().currentAudioID();
  if (!current) return;
  QList<AudioInfo> tracks = movieInfo_.audioInfo();
  bool changed = false;
  for (AudioInfo& a : tracks) {
    if (a.ID != *current) continue;
    AudioInfo before = a;
    if (format.format) {
      a.format = format.format;
      a.sampleSize = sampleSizeOf(*format.format);
    }
    if (format.sampleRate > 0) a.sampleRate = static_cast<std::int32_t>(format.sampleRate);
    if (format.channels > 0) a.channels = static_cast<std::int32_t>(format.channels);
    changed = a.format != before.format || a.sampleSize != before.sampleSize ||
              a.sampleRate != before.sampleRate || a.channels != before.channels;
    break;
  }
  if (!changed) return;
  SV_LOG_INFO("audio format: %@, %d Hz, %d channels", format.format.value_or(QString()),
              static_cast<int>(format.sampleRate), static_cast<int>(format.channels));
  movieInfo_.setAudioInfo(std::move(tracks));
}

// Looks up the track through curVideoId_, the id the controller keeps, not the model's
// playing-state id.
QString CoreController::formatVideoRes() const {
  const VideoInfo* v = movieInfo_.videoInfoForID(curVideoId_);
  return v ? resolutionClass(v->width, v->height) : QStringLiteral("Unknown");
}

// Shifting right by 30 gives whole GiB, rounded down. For example, 5000000000 bytes shifts to 4
// and prints "4 GB".
QString CoreController::formatFileSize(std::int64_t bytes) {
  if (bytes <= 0) return "Unknown";
  if (bytes < (1LL << 30)) return "Below 1 GB";
  return QStringLiteral("%1 GB").arg(bytes >> 30);
}

}  // namespace engine
