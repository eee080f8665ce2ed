#pragma once
// The hover thumbnail over the time slider. The on-screen controller tells it
// where the pointer rests (`updateCurPos`) and where to float (`updateFrame`);
// it asks its HintViewManager for the key frame there, debounced, and shows
// the pictures that come back in a HintView above the slider. A click on the
// picture seeks to the picture's own time.
//
// Debouncing: an update more than 20 ms after the previous one is taken at
// once; one that follows sooner is held and taken 20 ms after the previous
// one, the latest held position winning, so the position the pointer comes
// to rest at is always served. A taken update is decided on the player's
// command queue 100 ms later: the newest is always requested; an older one
// only while the pointer glides mostly sideways, a picture is on screen, none
// is being fetched and the last appeared at least 151 ms ago. Each taken
// update also has the manager decode its key frame at once without showing
// it (while no request waits), so the picture is ready when the debounce
// ends: the worker then decodes along while the pointer glides, one key frame
// at a time.
//
// Threads: main thread, except the 100 ms decision, which runs on the
// player's command queue and shares only atomics and the manager (whose
// members may be called from any thread) with the main thread.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "platform/preferences.h"
#include "thumbnails/hint_view.h"

namespace player {
class PlayerController;
}

namespace thumbnails {

// The picture's size in pixels of the screen's coordinates for a `width` ×
// `height` video on a screen `screenWidth` wide, by "ThumbnailSize2": 0 a sixth
// of the screen's width along the longer side, 1 a fifth, 2 a quarter, any
// other value a fifth. Unturned: a rotation is applied by the caller.
QSize hintThumbnailSize(int screenWidth, std::int64_t sizeSetting, int width, int height);

class HintViewController : public QObject {
  Q_OBJECT
 public:
  explicit HintViewController(
      platform::Preferences& preferences = platform::Preferences::standard(),
      QObject* parent = nullptr);
  ~HintViewController() override;

  // Prepares the manager for the player's current media: restarts it only
  // when the file or "ThumbnailSize2" changed.
  void reload(player::PlayerController* player);
  // The view the hint floats in; by default the anchor's parent at the
  // first `updateFrame`.
  void setSuperView(QWidget* view);
  // Floats the hint view above `anchor` (the controller's hint-time label),
  // in the window content that holds the controller.
  void updateFrame(QWidget* anchor);
  // Asks for the picture at `timeUs`; `pointer` in global coordinates.
  void updateCurPos(std::int64_t timeUs, QPoint pointer);
  // Off: hides the picture (the manager keeps running).
  void enableShow(bool show);

  bool hasHintTime() const { return lastHintTimeUs_ != 0; }
  float getHintTime() const { return static_cast<float>(lastHintTimeUs_ / 1e6); }
  // The pointer (the rectangle's origin, global) lies on the hint view.
  bool cursorInFrame(QRect screenRect) const;

  // Seeks to `seconds`; the picture goes 0.4 s later.
  void onImageClicked(float seconds);
  void onHintViewClicked();

  HintView* hintView() const { return hintView_; }

 signals:
  // A picture was put on screen (after its paint was queued).
  void frameShown(std::int64_t timeUs);

 private:
  struct Shared;
  struct Picture {
    QImage image;
    std::int64_t timeUs = 0;
    int rotation = 0;
  };

  void takeUpdate(std::int64_t timeUs, QPoint pointer);
  void frameArrived(const Picture& picture);
  void hide();
  // The name of the chapter that holds `ms`, or nothing.
  QString chapterAt(std::int64_t ms) const;

  platform::Preferences& ud_;
  std::shared_ptr<Shared> shared_;  // also held by queued decisions
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  QPointer<HintView> hintView_;
  QPointer<QWidget> superView_;
  player::PlayerController* playerController_ = nullptr;
  QString mediaPath_;
  std::int64_t lastThumbSize_ = -1;
  int rotation_ = 0;
  bool showView_ = false;
  std::int64_t lastHintTimeUs_ = 0;
  std::int64_t lastDispTimeMs_ = 0;
  // An update that came within 20 ms of the previous one, taken when the
  // trailing timer fires.
  std::int64_t heldTimeUs_ = 0;
  QPoint heldPointer_;
  QTimer trailing_;
};

}  // namespace thumbnails
