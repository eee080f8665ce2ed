#pragma once
// The media inspector: a floating panel that describes the playing media
// (name, source, container, track counts, the current video and audio
// formats) and follows the playback, refreshing only the sections a change
// concerns. With nothing playing it shows "No Info" and shrinks to its
// header. Its whole text can be copied.
//
// Threads: main thread.

#include <QObject>
#include <QString>
#include <memory>

#include "platform/notification_center.h"

class QLabel;
class QPushButton;
class QWidget;

namespace engine {
class MovieInfo;
}
namespace player {
class PlayerController;
}

namespace inspector {

// The sections of the panel, as bits of a refresh mask.
enum Section : int {
  kName = 1,
  kSource = 2,
  kContainer = 4,
  kTracks = 8,
  kFormats = 16,
  kEverything = 31,
};

// The format lines of the current tracks ("H264, 1920×1080, 24.0fps\n" and
// "AAC, 48.0kHz, 2 channels"); empty when the track is not there.
QString videoLine(const engine::MovieInfo& info);
QString audioLine(const engine::MovieInfo& info);
// "Video:1, Audio:2, Subtitle:2", the empty counts left out.
QString trackCounts(const engine::MovieInfo& info);

class InspectorController : public QObject {
 public:
  explicit InspectorController(player::PlayerController& player);
  ~InspectorController() override;

  // The menu command: shows the panel (loading it the first time), or hides it.
  void toggleUI();
  bool isPanelVisible() const;
  void autoHide();
  // The menu item is enabled while the engine has a playback.
  bool validateToggleUI() const;

  // Refreshes the sections of `mask`; 0 shows "No Info".
  void loadMediaInfo(int mask);
  // The panel's text, one "Label: value" line per field, as copied.
  QString text() const;
  void copyText() const;

  QWidget& panel();
  QString field(Section section) const;
  bool isExpanded() const;

 private:
  void loadPanel();
  void setExpanded(bool expanded);

  player::PlayerController& player_;
  QString title_;
  std::unique_ptr<QWidget> panel_;
  QLabel* name_ = nullptr;
  QWidget* container_ = nullptr;
  QLabel* source_ = nullptr;
  QLabel* container_format_ = nullptr;
  QLabel* tracks_ = nullptr;
  QLabel* formats_ = nullptr;
  QPushButton* copy_ = nullptr;
  platform::NotificationCenter::ObserverId updated_{}, started_{}, stopped_{}, remote_{};
};

}  // namespace inspector
