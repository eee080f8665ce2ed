#pragma once
// The media model: what the playing file is (length, seekability, tracks,
// chapters, metadata) and the live playback state.
//
// Threads: main thread only. The engine session reads the engine on its
// event queue into fresh records and hands them here on the main thread.
//
// Change reports: every setter reports (key path, new value, change kind) to
// the observer, with key paths as seen from the engine session
// ("movieInfo.length", "movieInfo.playingInfo.currentTime", ...). Change
// kinds: 1 setting, 2 insertion, 3 removal, 4 replacement.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>

namespace parameters {
class ParameterManager;
}

namespace engine {

enum ChangeKind : int {
  kChangeSetting = 1,
  kChangeInsertion = 2,
  kChangeRemoval = 3,
  kChangeReplacement = 4,
};

using ChangeObserver =
    std::function<void(const QString& keyPath, const QVariant& newValue, int changeKind)>;

struct AudioInfo {
  std::int32_t ID = -2;
  std::optional<QString> language;
  std::optional<QString> name;
  std::optional<QString> codec;
  std::optional<QString> format;  // sample format
  std::int32_t bitRate = 0;
  std::int32_t sampleRate = 0;  // Hz
  std::int32_t sampleSize = 0;  // bits
  std::int32_t channels = 0;
  // "ID: name" or "ID: name [language]"; no name prints "noname".
  QString description() const;
};

struct VideoInfo {
  std::int32_t ID = -2;
  std::optional<QString> language;
  std::optional<QString> name;
  std::optional<QString> codec;
  std::optional<QString> format;  // pixel format
  std::int32_t bitRate = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  float fps = 0;
  float aspect = 0;
  std::int32_t rotate = 0;  // degrees
  QString description() const;
};

struct ChapterItem {
  std::optional<QString> name;
  std::int64_t start = 0;  // milliseconds
  std::int64_t end = 0;
  // "name [HH:MM:SS - HH:MM:SS]"
  QString description() const;
};

class PlayingInfo {
 public:
  explicit PlayingInfo(const ChangeObserver* observer) : observer_(observer) {}

  // Back to the start of a playback, with the volume and subtitle position
  // and scale of `pm`.
  void resetWithParameterManager(const parameters::ParameterManager& pm);

  std::uint8_t currentChapter() const { return currentChapter_; }
  void setCurrentChapter(std::uint8_t v);
  double currentTime() const { return currentTime_; }
  void setCurrentTime(double v);
  std::optional<std::int32_t> currentAudioID() const { return currentAudioID_; }
  void setCurrentAudioID(std::optional<std::int32_t> v);
  std::optional<std::int32_t> currentVideoID() const { return currentVideoID_; }
  void setCurrentVideoID(std::optional<std::int32_t> v);
  // The first subtitle track is 0; -1 is no subtitle.
  std::optional<std::int32_t> currentSubID() const { return currentSubID_; }
  void setCurrentSubID(std::optional<std::int32_t> v);
  float volume() const { return volume_; }
  void setVolume(float v);
  float audioBalance() const { return audioBalance_; }
  void setAudioBalance(float v);
  bool mute() const { return mute_; }
  void setMute(bool v);
  double audioDelay() const { return audioDelay_; }
  void setAudioDelay(double v);
  double subDelay() const { return subDelay_; }
  void setSubDelay(double v);
  float subPos() const { return subPos_; }
  void setSubPos(float v);
  float subScale() const { return subScale_; }
  void setSubScale(float v);
  float speed() const { return speed_; }
  void setSpeed(float v);
  double cachingPercent() const { return cachingPercent_; }
  void setCachingPercent(double v);

 private:
  void report(const char* key, const QVariant& value) const;
  // Sets a field and reports its new value.
  template <class T>
  void assign(T& field, const T& value, const char* key);

  const ChangeObserver* observer_;
  std::uint8_t currentChapter_ = 0;
  double currentTime_ = 0.0;
  std::optional<std::int32_t> currentAudioID_;
  std::optional<std::int32_t> currentVideoID_;
  std::optional<std::int32_t> currentSubID_;
  float volume_ = 100.0f;
  float audioBalance_ = 0.0f;
  bool mute_ = false;
  double audioDelay_ = 0.0;
  double subDelay_ = 0.0;
  float subPos_ = 100.0f;
  float subScale_ = 1.5f;
  float speed_ = 1.0f;
  double cachingPercent_ = 0;
};

class MovieInfo {
 public:
  MovieInfo();
  MovieInfo(const MovieInfo&) = delete;
  MovieInfo& operator=(const MovieInfo&) = delete;

  void setObserver(ChangeObserver observer) { observer_ = std::move(observer); }

  // With a parameter set the playing state restarts too; without one (at the
  // end of a playback) the playing state, and its current time, stay.
  void resetWithParameterManager(const parameters::ParameterManager* pm);

  const AudioInfo* audioInfoForID(std::optional<std::int32_t> id) const;

  // The value reported under `keyPath` ("movieInfo.length", ...), as the
  // change reports carry it; invalid for a path that is not reported.
  QVariant valueForKeyPath(const QString& keyPath) const;
  const VideoInfo* videoInfoForID(std::optional<std::int32_t> id) const;

  const QString& demuxer() const { return demuxer_; }
  void setDemuxer(const QString& v);
  float length() const { return length_; }
  void setLength(float v);
  bool seekable() const { return seekable_; }
  void setSeekable(bool v);
  PlayingInfo& playingInfo() { return playingInfo_; }
  const PlayingInfo& playingInfo() const { return playingInfo_; }
  const QVariantMap& metaData() const { return metaData_; }
  void setMetaDataValue(const QString& key, const QVariant& value);

  const QList<ChapterItem>& chapterInfo() const { return chapterInfo_; }
  const QList<VideoInfo>& videoInfo() const { return videoInfo_; }
  const QList<AudioInfo>& audioInfo() const { return audioInfo_; }
  const QStringList& subInfo() const { return subInfo_; }

  // Replace a list and report it.
  void setChapterInfo(QList<ChapterItem> v);
  void setVideoInfo(QList<VideoInfo> v);
  void setAudioInfo(QList<AudioInfo> v);
  void setSubInfo(QStringList v);
  // Add one subtitle label (an external subtitle file was loaded).
  void appendSubInfo(const QString& label);

 private:
  void report(const QString& key, const QVariant& value, int kind = kChangeSetting) const;
  template <class T>
  void assign(T& field, const T& value, const char* key);

  ChangeObserver observer_;
  QString demuxer_ = QStringLiteral("unknown");
  float length_ = 0;
  bool seekable_ = false;
  PlayingInfo playingInfo_;
  QVariantMap metaData_;
  QList<ChapterItem> chapterInfo_;
  QList<VideoInfo> videoInfo_;
  QList<AudioInfo> audioInfo_;
  QStringList subInfo_;
};

}  // namespace engine

Q_DECLARE_METATYPE(engine::AudioInfo)
Q_DECLARE_METATYPE(engine::VideoInfo)
Q_DECLARE_METATYPE(engine::ChapterItem)
