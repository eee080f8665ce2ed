#pragma once
// The preview sheet's FrameListener: each thumbnail of the batch is copied
// off the decoder thread and placed on the main thread as a cell of the
// sheet's content view (a ClickedImageView with its time label), the window
// is shown once 301 ms have passed or every cell is filled, and when the
// batch is over every cell still empty gets a "No picture" mark. Clicks on
// the cells go through its SeekHandler to the controller.
//
// Threads: `onFrame`, `onFrameDone` and `onError` on the retriever's threads;
// everything else on the main thread. Work posted to the main thread is
// dropped once the listener is destroyed.

#include <QImage>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <memory>

#include "thumbnails/frame_listener.h"
#include "thumbnails/seek_handler.h"
#include "thumbnails/sheet_grid.h"

class QWidget;

namespace thumbnails {

class FlippedNSView;

class ThumbListener : public FrameListener {
 public:
  // `window` shows `view` as its content; `grid` is the view's grid.
  ThumbListener(QWidget* window, FlippedNSView* view, const SheetGrid& grid, int rotation,
                SeekVideoListener* controller, QObject* controllerGuard);
  ~ThumbListener() override;

  // FrameListener (retriever threads)
  void onFrame(std::unique_ptr<VideoFrame> frame) override;
  void onFrameDone(bool canceled) override;
  void onError(const std::string& message) override;

  // The batch has ended (also when the file could not be opened): the empty
  // cells get their mark, the window shows, the controller hears
  // `onFrameDone` if it has not yet. Main thread.
  void batchEnded();

  int framesPlaced() const { return placed_; }
  SeekHandler* seekHandler() const { return seekHandler_.get(); }
  // A token that lives as long as the listener, for work posted to the main
  // thread.
  std::weak_ptr<int> aliveToken() const { return alive_; }

 private:
  struct Picture {
    QImage image;
    int index = 0;
    int rotation = 0;
    std::int64_t timeUs = 0;
  };
  void place(const Picture& picture);
  void showWindowIfDue(bool force);
  void finish();

  QPointer<QWidget> window_;
  QPointer<FlippedNSView> view_;
  SheetGrid grid_;
  int rotation_ = 0;
  SeekVideoListener* controller_;
  std::unique_ptr<SeekHandler> seekHandler_;
  std::chrono::steady_clock::time_point startTime_;
  bool windowHidden_ = true;
  bool finished_ = false;
  int placed_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace thumbnails
