#pragma once
// One preview sheet in the making: computes the grid for the main screen and
// the video, lays it into the sheet's content view, and runs a batch
// (ThumbnailRetriever) whose frames its ThumbListener places as they are
// decoded. A watcher thread tells the listener when the batch is over, also
// when the file could not be opened, so every cell ends with its picture or a
// "No picture" mark.
//
// Destroying the manager stops the batch at once (the retriever cancels and
// joins its threads: at most one block decode each) and drops frames already
// posted to the main thread.
//
// Threads: main thread only.

#include <QPointer>
#include <memory>
#include <string>
#include <thread>

#include "thumbnails/sheet_grid.h"

class QObject;
class QWidget;

namespace thumbnails {

class FlippedNSView;
class SeekVideoListener;
class ThumbListener;
class ThumbnailRetriever;

class ThumbnailManager {
 public:
  // `width` × `height`: the picture as displayed (already swapped for a
  // rotation of 90 or 270 degrees).
  ThumbnailManager(QWidget* window, FlippedNSView* view, int width, int height, int rotation);
  ~ThumbnailManager();
  ThumbnailManager(const ThumbnailManager&) = delete;
  ThumbnailManager& operator=(const ThumbnailManager&) = delete;

  // Starts the sheet of `path` (UTF-8) by "ThumbnailSize" `sizeIndex`;
  // `listener` hears the clicks and the end. `guard`, the listener's QObject,
  // silences it once destroyed.
  void start(const std::string& path, SeekVideoListener* listener, QObject* guard,
             std::int64_t sizeIndex);

  const SheetGrid& grid() const { return grid_; }
  ThumbListener* listener() const { return listener_.get(); }

 private:
  QPointer<QWidget> window_;
  QPointer<FlippedNSView> view_;
  int width_;
  int height_;
  int rotation_;
  SheetGrid grid_;
  std::unique_ptr<ThumbnailRetriever> retriever_;
  std::unique_ptr<ThumbListener> listener_;
  std::thread watcher_;
};

}  // namespace thumbnails
