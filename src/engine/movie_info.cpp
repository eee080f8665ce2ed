#include "engine/movie_info.h"

#include "parameters/parameter_manager.h"
#include "platform/format.h"

namespace engine {
namespace {

QString trackDescription(std::int32_t id, const std::optional<QString>& name,
                         const std::optional<QString>& language) {
  const QString shown = name.value_or(QStringLiteral("noname"));
  if (language) return QStringLiteral("%1: %2 [%3]").arg(id).arg(shown, *language);
  return QStringLiteral("%1: %2").arg(id).arg(shown);
}

QVariant optionalNumber(std::optional<std::int32_t> v) {
  return v ? QVariant::fromValue(*v) : QVariant();
}

}  // namespace

QString AudioInfo::description() const { return trackDescription(ID, name, language); }
QString VideoInfo::description() const { return trackDescription(ID, name, language); }

QString ChapterItem::description() const {
  return QStringLiteral("%1 [%2 - %3]")
      .arg(name.value_or(QString()),
           QString::fromStdString(platform::hoursMinutesSeconds(start / 1000)),
           QString::fromStdString(platform::hoursMinutesSeconds(end / 1000)));
}

void PlayingInfo::report(const char* key, const QVariant& value) const {
  if (observer_ && *observer_) {
    (*observer_)(QStringLiteral("movieInfo.playingInfo.") + QLatin1String(key), value,
                 kChangeSetting);
  }
}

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
  currentChapter_ = v;
  report("currentChapter", v);
}
void PlayingInfo::setCurrentTime(double v) {
  currentTime_ = v;
  report("currentTime", v);
}
void PlayingInfo::setCurrentAudioID(std::optional<std::int32_t> v) {
  currentAudioID_ = v;
  report("currentAudioID", optionalNumber(v));
}
void PlayingInfo::setCurrentVideoID(std::optional<std::int32_t> v) {
  currentVideoID_ = v;
  report("currentVideoID", optionalNumber(v));
}
void PlayingInfo::setCurrentSubID(std::optional<std::int32_t> v) {
  currentSubID_ = v;
  report("currentSubID", optionalNumber(v));
}
void PlayingInfo::setVolume(float v) {
  volume_ = v;
  report("volume", v);
}
void PlayingInfo::setAudioBalance(float v) {
  audioBalance_ = v;
  report("audioBalance", v);
}
void PlayingInfo::setMute(bool v) {
  mute_ = v;
  report("mute", v);
}
void PlayingInfo::setAudioDelay(double v) {
  audioDelay_ = v;
  report("audioDelay", v);
}
void PlayingInfo::setSubDelay(double v) {
  subDelay_ = v;
  report("subDelay", v);
}
void PlayingInfo::setSubPos(float v) {
  subPos_ = v;
  report("subPos", v);
}
void PlayingInfo::setSubScale(float v) {
  subScale_ = v;
  report("subScale", v);
}
void PlayingInfo::setSpeed(float v) {
  speed_ = v;
  report("speed", v);
}
void PlayingInfo::setCachingPercent(double v) {
  cachingPercent_ = v;
  report("cachingPercent", v);
}

MovieInfo::MovieInfo() : playingInfo_(&observer_) {}

void MovieInfo::report(const QString& key, const QVariant& value, int kind) const {
  if (observer_) observer_(QStringLiteral("movieInfo.") + key, value, kind);
}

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

void MovieInfo::setDemuxer(const QString& v) {
  demuxer_ = v;
  report("demuxer", v);
}
void MovieInfo::setLength(float v) {
  length_ = v;
  report("length", v);
}
void MovieInfo::setSeekable(bool v) {
  seekable_ = v;
  report("seekable", v);
}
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
void MovieInfo::appendSubInfo(const QString& label) {
  subInfo_.append(label);
  report("subInfo", subInfo_, kChangeInsertion);
}

}  // namespace engine
