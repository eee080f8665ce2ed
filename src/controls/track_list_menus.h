#pragma once
// The four lists the controller fills itself: subtitle tracks, audio tracks,
// video tracks and chapters. Each is a menu whose items stand for the tracks
// of the playing media, the chosen one checked; choosing an item selects
// that track (or seeks to that chapter) and says so on the OSD line. The
// menus are shown under the application's Playback, Video, Audio and
// Subtitles menus and in the window's context menu.
//
// Item data: a subtitle item holds its track index (0 is the first track;
// "Disable" holds -1), an audio or video item the track's ID, a chapter item
// its start in milliseconds. The subtitle list always ends with a separator
// and "Disable".
//
// Titles are shown on one line: line breaks become spaces, ampersands stay
// ampersands, and very long titles are cut with an ellipsis.
//
// Threads: main thread.

#include <QList>
#include <QMenu>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

#include "engine/movie_info.h"

namespace player {
class PlayerController;
}

namespace controls {

class TrackListMenus : public QObject {
  Q_OBJECT
 public:
  using Message = std::function<void(const QString&)>;
  explicit TrackListMenus(QObject* parent = nullptr);
  ~TrackListMenus() override;

  void setPlayer(player::PlayerController* player) { player_ = player; }
  void setMessage(Message message) { message_ = std::move(message); }

  QMenu* subtitles() const { return sub_; }
  QMenu* audio() const { return audio_; }
  QMenu* video() const { return video_; }
  QMenu* chapters() const { return chapter_; }

  // The lists changed in the media model. For subtitles, `names` is the
  // whole list; `replaced` means a new one, otherwise names were added at its
  // end (a subtitle file loaded while playing) and the last one is chosen.
  void gotSubInfo(const QStringList& names, bool replaced);
  void gotAudioInfo(const QList<engine::AudioInfo>& tracks);
  void gotVideoInfo(const QList<engine::VideoInfo>& tracks);
  void gotChapterInfo(const QList<engine::ChapterItem>& chapters);
  // The engine's current track changed: the check mark follows.
  void followCurrentAudio(std::optional<std::int32_t> id) { followCurrent(audio_, id); }
  void followCurrentVideo(std::optional<std::int32_t> id) { followCurrent(video_, id); }
  // Empties every list (playback stopped).
  void reset();

  // The next item of a list, wrapping: subtitles go "Disable", track 0, 1,
  // ..., the last, "Disable".
  void stepSubtitles();
  void stepAudios();
  void stepVideos();

  void setSubWithID(QAction* item);
  void setAudioWithID(QAction* item);
  void setVideoWithID(QAction* item);
  void setChapterWithTime(QAction* item);

  // The item of `menu` checked now, or null.
  static QAction* checkedItem(const QMenu* menu);

 signals:
  // A list gained or lost its items: the switch commands follow.
  void listsChanged();

 private:
  void resetSubtitleMenu();
  QAction* addItem(QMenu* menu, const QString& title, qint64 data, QAction* before = nullptr);
  void choose(QMenu* menu, QAction* item);
  void followCurrent(QMenu* menu, std::optional<std::int32_t> id);

  player::PlayerController* player_ = nullptr;
  Message message_;
  QMenu* sub_;
  QMenu* audio_;
  QMenu* video_;
  QMenu* chapter_;
};

// `title` on one line, menu-safe, at most `limit` characters.
QString menuItemTitle(const QString& title, int limit = 80);

}  // namespace controls
