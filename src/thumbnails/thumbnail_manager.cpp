/*
 * Sets up one preview sheet on the main thread. start computes the grid from the primary screen's
 * available area and the picture size, and starts a retriever that feeds a ThumbListener. It also
 * makes sure the listener's batchEnded runs on the main thread once the batch is over. The
 * destructor stops the retriever before joining the watcher and before destroying the listener,
 * because retriever threads call into the listener.
 */
#include "thumbnails/thumbnail_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/usage_events.h"
#include "thumbnails/flipped_ns_view.h"
#include "thumbnails/thumb_listener.h"
#include "thumbnails/thumbnail_retriever.h"

namespace thumbnails {

ThumbnailManager::ThumbnailManager(QWidget* window, FlippedNSView* view, int width, int height,
                                   int rotation)
    : window_(window), view_(view), width_(width), height_(height), rotation_(rotation) {}

ThumbnailManager::~ThumbnailManager() {
  // The retriever first: its threads call the listener.
  if (retriever_) retriever_->stop();
  // stop has ended the demux thread, which releases waitUntilDone, so this join does not wait on
  // an unfinished batch.
  if (watcher_.joinable()) watcher_.join();
  retriever_.reset();
  listener_.reset();
}

void ThumbnailManager::start(const std::string& path, SeekVideoListener* listener, QObject* guard,
                             std::int64_t sizeIndex) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a 1440 × 900 area and a scale of 1 are assumed.
  const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
  SV_LOG_INFO("screen size: %dx%d", visible.width(), visible.height());
  grid_ = previewSheetGrid(visible.width(), visible.height(), sizeIndex, width_, height_);
  const double scale = screen ? screen->devicePixelRatio() : 1.0;
  SV_LOG_INFO("scaleFactor: %f", scale);
  platform::reportEvent(QStringLiteral("scale_factor"),
                        {{QStringLiteral("Scale Factor"), QString::asprintf("%.1f", scale)}});
  if (view_) view_->setGrid(grid_);

  listener_ = std::make_unique<ThumbListener>(window_, view_, grid_, rotation_, listener, guard);
  retriever_ = startSheetRetriever(path, grid_, scale, rotation_, listener_.get());
  ThumbListener* thumbListener = listener_.get();
  std::weak_ptr<int> alive = thumbListener->aliveToken();
  // ended posts to the main thread and checks the alive token there, so batchEnded is skipped if
  // the listener is gone when the task runs.
  auto ended = [thumbListener, alive] {
    platform::runOnMain([thumbListener, alive] {
      if (alive.lock()) thumbListener->batchEnded();
    });
  };
  // A refused start still ends the batch, so empty cells get their marks and the controller hears
  // the end.
  if (!retriever_) {
    ended();
    return;
  }
  // The batch's end, however it ends (a file that cannot be opened tells the
  // listener nothing).
  watcher_ = std::thread([retriever = retriever_.get(), ended] {
    retriever->waitUntilDone();
    ended();
  });
}

}  // namespace thumbnails
