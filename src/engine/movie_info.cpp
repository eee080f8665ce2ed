/*
 * Implements the media model: readable descriptions for tracks and chapters, setters that store a
 * value and report it, and a key-path lookup that returns what the reports carry. PlayingInfo
 * holds a pointer to MovieInfo's observer rather than a copy, so an observer set later with
 * setObserver also receives playing-state reports under the "movieInfo.playingInfo." prefix. Both
 * the setters and valueForKeyPath convert values through the same toVariant overloads, so an
 * absent track id appears as an invalid QVariant in both places.
 */
#include "engine/movie_info.h"

#include "parameters/parameter_manager.h"
#include "platform/format.h"

namespace engine {
namespace {

// For example, id 2 with no name and language "eng" gives "2: noname [eng]"; without a language it
// gives "2: noname".
QString trackDescription(std::int32_t id, const std::optional<QString>& name,
                         const std::optional<QString>& language) {
  const QString shown = name.value_or(QStringLiteral("noname"));
  if (language) return QStringLiteral("%1: %2 [%3]").arg(id).arg(shown, *language);
  return QStringLiteral("%1: %2").arg(id).arg(shown);
}

template <class T>
QVariant toVariant(const T& v) {
  return QVariant::fromValue(v);
}

// An absent track id reports as no value.
QVariant toVariant(const std::optional<std::int32_t>& v) {
  return v ? QVariant::fromValue(*v) : QVariant();
}

}  // namespace

QString AudioInfo::description() const { return trackDescription(ID, name, language); }
QString VideoInfo::description() const { return trackDescription(ID, name, language); }

// start and end are milliseconds; dividing by 1000 truncates to whole seconds, so 90500 prints as
// 90 s. A chapter with no name prints an empty name.
QString ChapterItem::description() const {
  return QStringLiteral("%1 [%2 - %3]")
      .arg(name.value_or(QString()),
           QString::fromStdString(platform::hoursMinutesSeconds(start / 1000)),
           QString::fromStdString(platform::hoursMinutesSeconds(end / 1000)));
}

// Reports only when an observer pointer is present and it holds a function. Every playing-state
// report uses the setting kind.
void PlayingInfo::report(const char* key, const QVariant& value) const {
  if (observer_ && *observer_) {
    (*observer_)(QStringLiteral("movieInfo.playingInfo.") + QLatin1String(key), value,
                 kChangeSetting);
  }
}

// Reports on every call, even when the new value equals the old one.
template <class T>
void PlayingInfo::assign(T& field, const T& value, const char* key) {
  field = value;
  report(key, toVariant(value));
}

// Every field except currentChapter_ goes through its setter, so each reset value is reported. The
// track ids go back to absent.
void PlayingInfo::resetWithParameterManager(const parameters::ParameterManager& pm) {
  currentChapter_ = 0;  // silently, as nothing observes it
  setAudioBalance(0);
  setVolume(pm.volume());
  setSubPos(pm.subPos());
  setSubScale(pm.subScale());
  setMute(false);
  setCurrentTime(0);
  setAudioDelay(0);
  setSubDelay(0);
  setSpeed(1.0f);
  setCachingPercent(0);
  setCurrentAudioID(std::nullopt);
  setCurrentVideoID(std::nullopt);
  setCurrentSubID(std::nullopt);
}

void PlayingInfo::setCurrentChapter(std::uint8_t v) {
  assign(currentChapter_, v, "currentChapter");
}
void PlayingInfo::setCurrentTime(double v) { assign(currentTime_, v, "currentTime"); }
void PlayingInfo::setCurrentAudioID(std::optional<std::int32_t> v) {
  assign(currentAudioID_, v, "currentAudioID");
}
void PlayingInfo::setCurrentVideoID(std::optional<std::int32_t> v) {
  assign(currentVideoID_, v, "currentVideoID");
}
void PlayingInfo::setCurrentSubID(std::optional<std::int32_t> v) {
  assign(currentSubID_, v, "currentSubID");
}
void PlayingInfo::setVolume(float v) { assign(volume_, v, "volume"); }
void PlayingInfo::setAudioBalance(float v) { assign(audioBalance_, v, "audioBalance"); }
void PlayingInfo::setMute(bool v) { assign(mute_, v, "mute"); }
void PlayingInfo::setAudioDelay(double v) { assign(audioDelay_, v, "audioDelay"); }
void PlayingInfo::setSubDelay(double v) { assign(subDelay_, v, "subDelay"); }
void PlayingInfo::setSubPos(float v) { assign(subPos_, v, "subPos"); }
void PlayingInfo::setSubScale(float v) { assign(subScale_, v, "subScale"); }
void PlayingInfo::setSpeed(float v) { assign(speed_, v, "speed"); }
void PlayingInfo::setCachingPercent(double v) { assign(cachingPercent_, v, "cachingPercent"); }

// PlayingInfo keeps the address of observer_. Because MovieInfo cannot be copied, that address
// always refers to this object's member.
MovieInfo::MovieInfo() : playingInfo_(&observer_) {}

// Strips "movieInfo." and then, if present, "playingInfo." before matching the field. For example,
// "movieInfo.playingInfo.volume" returns p.volume(). Any path that is not matched returns an
// invalid QVariant.
QVariant MovieInfo::valueForKeyPath(const QString& keyPath) const {
  static const QString model = QStringLiteral("movieInfo."),
                       playing = QStringLiteral("playingInfo.");
  if (!keyPath.startsWith(model)) return {};
  const QString key = keyPath.mid(model.size());
  if (key.startsWith(playing)) {
    const QString field = key.mid(playing.size());
    const PlayingInfo& p = playingInfo_;
    if (field == "currentChapter") return toVariant(p.currentChapter());
    if (field == "currentTime") return toVariant(p.currentTime());
    if (field == "currentAudioID") return toVariant(p.currentAudioID());
    if (field == "currentVideoID") return toVariant(p.currentVideoID());
    if (field == "currentSubID") return toVariant(p.currentSubID());
    if (field == "volume") return toVariant(p.volume());
    if (field == "audioBalance") return toVariant(p.audioBalance());
    if (field == "mute") return toVariant(p.mute());
    if (field == "audioDelay") return toVariant(p.audioDelay());
    if (field == "subDelay") return toVariant(p.subDelay());
    if (field == "subPos") return toVariant(p.subPos());
    if (field == "subScale") return toVariant(p.subScale());
    if (field == "speed") return toVariant(p.speed());
    if (field == "cachingPercent") return toVariant(p.cachingPercent());
    return {};
  }
  if (key == "demuxer") return toVariant(demuxer_);
  if (key == "length") return toVariant(length_);
  if (key == "seekable") return toVariant(seekable_);
  if (key == "metaData") return toVariant(metaData_);
  if (key == "chapterInfo") return QVariant::fromValue(chapterInfo_);
  if (key == "videoInfo") return QVariant::fromValue(videoInfo_);
  if (key == "audioInfo") return QVariant::fromValue(audioInfo_);
  if (key == "subInfo") return toVariant(subInfo_);
  return {};
}

// Adds the "movieInfo." prefix and passes nothing on while no observer is set.
void MovieInfo::report(const QString& key, const QVariant& value, int kind) const {
  if (observer_) observer_(QStringLiteral("movieInfo.") + key, value, kind);
}

template <class T>
void MovieInfo::assign(T& field, const T& value, const char* key) {
  field = value;
  report(QLatin1String(key), toVariant(value));
}

// metaData_ is cleared without a report, while every other field goes through its setter and
// reports. With a null `pm` the playing state is left untouched.
void MovieInfo::resetWithParameterManager(const parameters::ParameterManager* pm) {
  if (pm) playingInfo_.resetWithParameterManager(*pm);
  metaData_.clear();
  setVideoInfo({});
  setAudioInfo({});
  setSubInfo({});
  setChapterInfo({});
  setSeekable(false);
  setDemuxer(QStringLiteral("unknown"));
  setLength(0);
}

// Returns a pointer into audioInfo_; it no longer refers to the list once setAudioInfo replaces
// it.
const AudioInfo* MovieInfo::audioInfoForID(std::optional<std::int32_t> id) const {
  if (!id) return nullptr;
  for (const AudioInfo& a : audioInfo_) {
    if (a.ID == *id) return &a;
  }
  return nullptr;
}

const VideoInfo* MovieInfo::videoInfoForID(std::optional<std::int32_t> id) const {
  if (!id) return nullptr;
  for (const VideoInfo& v : videoInfo_) {
    if (v.ID == *id) return &v;
  }
  return nullptr;
}

void MovieInfo::setDemuxer(const QString& v) { assign(demuxer_, v, "demuxer"); }
void MovieInfo::setLength(float v) { assign(length_, v, "length"); }
void MovieInfo::setSeekable(bool v) { assign(seekable_, v, "seekable"); }
// Reports the whole map under "metaData", not just the key that changed.
void MovieInfo::setMetaDataValue(const QString& key, const QVariant& value) {
  metaData_.insert(key, value);
  report("metaData", metaData_);
}
void MovieInfo::setChapterInfo(QList<ChapterItem> v) {
  chapterInfo_ = std::move(v);
  report("chapterInfo", QVariant::fromValue(chapterInfo_));
}
void MovieInfo::setVideoInfo(QList<VideoInfo> v) {
  videoInfo_ = std::move(v);
  report("videoInfo", QVariant::fromValue(videoInfo_));
}
void MovieInfo::setAudioInfo(QList<AudioInfo> v) {
  audioInfo_ = std::move(v);
  report("audioInfo", QVariant::fromValue(audioInfo_));
}
void MovieInfo::setSubInfo(QStringList v) {
  subInfo_ = std::move(v);
  report("subInfo", subInfo_);
}
// Reports the whole list with the insertion kind, unlike setSubInfo, which uses the setting kind.
void MovieInfo::appendSubInfo(const QString& label) {
  subInfo_.append(label);
  report("subInfo", subInfo_, kChangeInsertion);
}

}  // namespace engine
