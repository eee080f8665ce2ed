#include "display/root_layer_view.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/main_thread.h"
#include "platform/preferences.h"

namespace display {

RootLayerView::RootLayerView(QWidget* parent) : QWidget(parent), dispView_(new QWidget(this)) {
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  dispView_->setPalette(black);
  dispView_->setAutoFillBackground(true);
}

RootLayerView::~RootLayerView() {
  // The engine session owns the video view: it must not die with its parent.
  if (videoView_) videoView_->setParent(nullptr);
}

std::optional<std::int64_t> RootLayerView::videoHostWindowId() {
  return static_cast<std::int64_t>(dispView_->winId());
}

std::unique_ptr<engine::EngineVideoView> RootLayerView::makeVideoView() {
  return std::make_unique<VideoView>();
}

void RootLayerView::placeVideoView(engine::EngineVideoView* view, const engine::VideoFormat&,
                                   bool lockRatio, float aspectRatio) {
  auto* video = static_cast<VideoView*>(view);
  video->setParent(this);
  // The window keeps the picture's shape unless it was unlocked.
  video->setLockAspectRatio(lockRatio || lockAspectRatio_);
  video->setAspectRatio(aspectRatio > 0 ? aspectRatio : static_cast<float>(originalAspectRatio()));
  video->resizeWithOldSuperviewSize();
  video->show();
  video->raise();
  videoView_ = video;
}

void RootLayerView::useHostViewAsVideoView() { videoView_ = nullptr; }

void RootLayerView::detachVideoView() { videoView_ = nullptr; }

double RootLayerView::originalAspectRatio() const {
  std::lock_guard lock(formatMutex_);
  return fmt_.aspect > 0 ? fmt_.aspect : -1.0;
}

QSizeF RootLayerView::displaySize() const {
  std::lock_guard lock(formatMutex_);
  const double w = static_cast<double>(fmt_.width), h = static_cast<double>(fmt_.height);
  const double a = fmt_.aspect;
  if (a <= 0) return {w, h};
  return h * a < w ? QSizeF(w, w / a) : QSizeF(h * a, h);
}

std::int32_t RootLayerView::coreControllerStartWithFormat(engine::CoreController*,
                                                          engine::VideoFormat format, void* const*,
                                                          std::uint64_t) {
  {
    std::lock_guard lock(formatMutex_);
    fmt_ = format;
  }
  platform::runOnMainAndWait([this] {
    displaying_ = true;
    prepareForStartingDisplay();
  });
  return 0;
}

void RootLayerView::coreControllerStop(engine::CoreController*) {
  {
    std::lock_guard lock(formatMutex_);
    fmt_ = engine::VideoFormat{};
    fmt_.aspect = -1;
  }
  displaying_ = false;
  firstDisplay_ = true;
}

void RootLayerView::prepareForStartingDisplay() {
  QWidget* window = this->window();
  if (firstDisplay_) {
    firstDisplay_ = false;
    playbackFinalized_ = false;
    // The picture at the chosen share of its own size, inside the screen.
    const double ratio = platform::Preferences::standard().doubleForKey("InitialFrameSizeRatio");
    QSizeF size = displaySize() * (ratio > 0 ? ratio : 1.0);
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
      const QSizeF room = screen->availableGeometry().size();
      if (size.width() > room.width() || size.height() > room.height()) {
        size.scale(room, Qt::KeepAspectRatio);
      }
    }
    window->resize(size.toSize().expandedTo(window->minimumSize()));
    window->show();
    window->raise();
    window->activateWindow();
    if (startPlayback_ && platform::Preferences::standard().boolForKey("PlayWhenOpened")) {
      startPlayback_();
    }
  }
  if (videoView_) videoView_->resizeWithOldSuperviewSize();
}

void RootLayerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  dispView_->setGeometry(rect());
  if (videoView_) videoView_->resizeWithOldSuperviewSize();
}

}  // namespace display
