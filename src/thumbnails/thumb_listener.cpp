/*
 * Places each decoded thumbnail as a widget on the sheet's view and decides when the window shows
 * and when the controller hears that the batch is over. onFrame copies the pixels on the
 * retriever's thread and posts place to the main thread, guarded by the alive token. place builds
 * the cell and its time label, counts it and may show the window. batchEnded marks the cells still
 * empty, forces the window up and calls finish. finish acts once, so a full sheet followed by
 * batchEnded tells the controller a single time.
 */
#include "thumbnails/thumb_listener.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include "platform/localization.h"
#include "platform/main_thread.h"
#include "thumbnails/clicked_image_view.h"
#include "thumbnails/diagnostics.h"
#include "thumbnails/flipped_ns_view.h"

namespace thumbnails {
namespace {

// The window waits this long for the sheet to fill before it shows anyway.
constexpr std::chrono::milliseconds kShowAfter{301};

// The label is sized by hand from the font metrics (text width plus 4) so timeLabelOrigin can
// place it before it is shown.
QLabel* makeTimeLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(11);
  label->setFont(font);
  label->setAccessibleName(text);
  // Clicks on the label are clicks on its cell.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setStyleSheet(
      QStringLiteral("QLabel { color: white; background: rgb(51, 51, 51); padding: 0 2px; }"));
  const QFontMetrics metrics(font);
  label->resize(metrics.horizontalAdvance(text) + 4, metrics.height());
  return label;
}

}  // namespace

// startTime_ starts the 301 ms wait when the listener is made, not when the first frame arrives.
ThumbListener::ThumbListener(QWidget* window, FlippedNSView* view, const SheetGrid& grid,
                             int rotation, SeekVideoListener* controller, QObject* controllerGuard)
    : window_(window),
      view_(view),
      grid_(grid),
      rotation_(rotation),
      controller_(controller),
      seekHandler_(std::make_unique<SeekHandler>(controller, controllerGuard)),
      startTime_(std::chrono::steady_clock::now()) {}

ThumbListener::~ThumbListener() = default;

void ThumbListener::onFrame(std::unique_ptr<VideoFrame> frame) {
  // Copied here, off the main thread; alpha is ignored.
  Picture picture{QImage(frame->pixels(), frame->width(), frame->height(), frame->bytesPerLine(),
                         QImage::Format_RGBX8888)
                      .copy(),
                  frame->index, frame->rotation, frame->time};
  // If the listener is destroyed before the posted task runs, lock fails and the picture is
  // dropped without touching its members.
  std::weak_ptr<int> alive = alive_;
  platform::runOnMain([this, alive, picture = std::move(picture)] {
    if (alive.lock()) place(picture);
  });
}

// Only logged; the sheet learns of the batch's end through batchEnded.
void ThumbListener::onFrameDone(bool) { printDiagnostic("onFrameDone"); }

void ThumbListener::onError(const std::string&) { printDiagnostic("onError"); }

void ThumbListener::place(const Picture& picture) {
  // A gone view, an index outside the grid or a cell already filled is ignored, so a repeated
  // index never stacks two widgets or counts twice.
  if (!view_ || picture.index < 0 || picture.index >= grid_.count() || view_->cell(picture.index)) {
    return;
  }
  const SheetPoint origin = grid_.cellOrigin(picture.index);
  auto* cell = new ClickedImageView(view_);
  cell->setGeometry(origin.x, origin.y, grid_.cellWidth, grid_.cellHeight);
  // timeUs is in microseconds: 2 500 000 gives 2.5 s here and 2 whole seconds for the label.
  cell->setTime(static_cast<float>(picture.timeUs / 1e6));
  cell->setImage(picture.image, picture.rotation);
  auto* shadow = new QGraphicsDropShadowEffect(cell);
  shadow->setColor(Qt::black);
  shadow->setBlurRadius(4);
  shadow->setOffset(4, 4);
  cell->setGraphicsEffect(shadow);
  QObject::connect(cell, &ClickedImageView::imageClicked, seekHandler_.get(),
                   &SeekHandler::onImageClicked);
  view_->setCell(picture.index, cell);
  cell->show();

  QLabel* label = makeTimeLabel(view_, hintTimeText(picture.timeUs / 1000000));
  const SheetPoint corner = grid_.timeLabelOrigin(picture.index, label->width(), label->height());
  label->move(corner.x, corner.y);
  label->show();
  // The label is kept above its cell, which shares the same parent view.
  label->raise();

  ++placed_;
  showWindowIfDue(false);
  // When the last cell arrives, finish runs now; batchEnded later finds no empty cell, and its
  // finish returns at once.
  if (placed_ == grid_.count()) finish();
}

void ThumbListener::batchEnded() {
  if (!view_) return;
  for (int i = 0; i < grid_.count(); ++i) {
    if (view_->cell(i)) continue;
    // A time the pipeline could not give a picture for: said, not guessed.
    const SheetPoint origin = grid_.cellOrigin(i);
    auto* mark = new QLabel(platform::localized("No picture"), view_);
    mark->setAccessibleName(platform::localized("No picture"));
    mark->setAlignment(Qt::AlignCenter);
    mark->setWordWrap(true);
    mark->setStyleSheet(
        QStringLiteral("QLabel { color: rgb(190, 190, 190); background: rgb(45, 45, 45); "
                       "border: 1px dashed rgb(120, 120, 120); }"));
    mark->setGeometry(origin.x, origin.y, grid_.cellWidth, grid_.cellHeight);
    view_->setCell(i, mark);
    mark->show();
  }
  // force shows the window even before 301 ms when the batch ends early, as with a file that
  // cannot be opened.
  showWindowIfDue(true);
  finish();
}

void ThumbListener::finish() {
  if (finished_) return;
  finished_ = true;
  // The controller hears the end only while the seek handler still reports a seek listener.
  if (controller_ && seekHandler_->seekListener()) controller_->onFrameDone();
}

void ThumbListener::showWindowIfDue(bool force) {
  // The window shows once: windowHidden_ is cleared after the first show.
  if (!windowHidden_ || !window_ || !view_) return;
  const bool due = std::chrono::steady_clock::now() - startTime_ >= kShowAfter;
  // Without force, it waits for 301 ms or a full sheet. This is checked only when a frame is
  // placed or the batch ends, so no timer shows the window between frames.
  if (!force && !due && placed_ < grid_.count()) return;
  view_->setGeometry(0, 0, grid_.contentWidth(), grid_.contentHeight());
  window_->setFixedSize(grid_.contentWidth(), grid_.contentHeight());
  // Centred on the main screen's visible area.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), window_->size());
    // The window is centred on the primary screen's available area, not its full geometry.
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  view_->setFocus();
  windowHidden_ = false;
}

}  // namespace thumbnails
