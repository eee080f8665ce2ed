#include "display/root_layer_view.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "display/display_start.h"
#include "display/frame_fitting.h"
#include "display/full_screen_geometry.h"
#include "display/window_geometry.h"
#include "platform/main_thread.h"
#include "platform/preferences.h"

namespace display {

engine::DisplayHost* WindowApplicationHooks::getDisplayView() { return root_; }

RootLayerView::RootLayerView(QWidget* parent) : QWidget(parent), dispView_(new QWidget(this)) {
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  dispView_->setPalette(black);
  dispView_->setAutoFillBackground(true);
  // In full screen the window floats only while the application is active.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this] { setPlayerWindowLevel(); });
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
  // A placement that arrives after the playback stopped (a format announced
  // just before the stop) would keep a view the engine is about to delete.
  if (!displaying_) return;
  auto* video = static_cast<VideoView*>(view);
  video->setParent(this);
  // The window keeps the picture's shape unless it was unlocked.
  video->setLockAspectRatio(lockRatio || lockAspectRatio_);
  video->setAspectRatio(aspectRatio > 0 ? aspectRatio
                                        : static_cast<float>(dispLayer_.aspectRatio()));
  video->setFillScreen(dispLayer_.fillScreen());
  video->resizeWithOldSuperviewSize();
  video->show();
  video->raise();
  videoView_ = video;
  video->installEventFilter(this);
  for (const QPointer<QWidget>& overlay : overlays_) {
    if (overlay) overlay->raise();
  }
  scheduleOverlayRefresh();
}

void RootLayerView::useHostViewAsVideoView() { videoView_ = nullptr; }

void RootLayerView::detachVideoView() { videoView_ = nullptr; }

WindowEnvironment RootLayerView::windowEnvironment() const {
  WindowEnvironment environment;
  environment.contentMinSize = kPlayerWindowMinSize;
  QList<QScreen*> screens = QGuiApplication::screens();
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    screens.removeAll(primary);
    screens.prepend(primary);  // the main screen first
  }
  for (const QScreen* screen : screens) {
    environment.screens.push_back({screen->geometry(), screen->availableGeometry()});
  }
  environment.currentFrame = window()->geometry();
  environment.originalAspectRatio = dispLayer_.originalAspectRatio();
  return environment;
}

std::int32_t RootLayerView::coreControllerStartWithFormat(engine::CoreController*,
                                                          engine::VideoFormat format, void* const*,
                                                          std::uint64_t) {
  // The engine's render thread waits here while the main thread records the
  // format and sizes the window for it.
  platform::runOnMainAndWait([this, format] {
    dispLayer_.startWithFormat(format);
    displaying_ = true;
    prepareForStartingDisplay();
  });
  return 0;
}

void RootLayerView::coreControllerStop(engine::CoreController*) {
  dispLayer_.stop();
  displaying_ = false;
  firstDisplay_ = true;
}

void RootLayerView::playBackStopped() {
  firstDisplay_ = true;
  playbackFinalized_ = false;
  setPlayerWindowLevel();
}

void RootLayerView::setPlaybackFinalized() {
  playbackFinalized_ = true;
  if (fullScreenStatus_ != 0) toggleFullScreen();
  if (dispLayer_.fillScreen()) toggleFillScreen();
  // A ratio, pan or zoom chosen for this playback does not carry over to
  // an unrelated next one.
  dispLayer_.setExternalAspectRatio(-1);
  dispLayer_.setPositoinOffsetRatio({0, 0});
  dispLayer_.setScaleRatio({1, 1});
}

void RootLayerView::prepareForStartingDisplay() {
  QWidget* window = this->window();
  if (firstDisplay_) {
    firstDisplay_ = false;
    // The picture at the chosen share of its own size, fitted to the screen
    // and to the smallest window.
    platform::Preferences& prefs = platform::Preferences::standard();
    const WindowGeometry geometry(dispLayer_, windowEnvironment());
    if (fullScreenStatus_ == 0) {
      if (!prefs.boolForKey("DontResizeWhenContinuousPlay") || playbackFinalized_) {
        const double ratio = prefs.doubleForKey("InitialFrameSizeRatio");
        window->setGeometry(
            geometry.zoomToSize(static_cast<float>(ratio > 0 ? ratio : 1.0)).toRect());
      } else {
        // The next file of a continuous play: the window keeps its size,
        // fitted to the new picture's shape.
        window->setGeometry(geometry
                                .calculateFrameFrom(window->geometry(), dispLayer_.aspectRatio(),
                                                    fit_mode::kKeepDiagonalCentred)
                                .toRect());
      }
    }
    playbackFinalized_ = false;
    window->show();
    window->raise();
    window->activateWindow();
    if (fullScreenStatus_ == 0 && prefs.boolForKey("StartByFullScreen")) toggleFullScreen();
    if (startPlayback_ && prefs.boolForKey("PlayWhenOpened")) {
      startPlayback_();
    }
  } else {
    prepareForLaterDisplay();
  }
  if (videoView_) videoView_->resizeWithOldSuperviewSize();
}

void RootLayerView::prepareForLaterDisplay() {
  // The same playback announced a new format (its picture changed size or
  // shape, or another video track): the window takes the new shape at the
  // same diagonal, unless the user forced a ratio, which stays.
  const double ratio =
      laterDisplayFitRatio(dispLayer_.externalAspectRatio(), dispLayer_.originalAspectRatio());
  const WindowGeometry geometry(dispLayer_, windowEnvironment());
  if (fullScreenStatus_ == 0) {
    window()->setGeometry(
        geometry.calculateFrameFrom(window()->geometry(), ratio, fit_mode::kKeepDiagonalCentred)
            .toRect());
  } else {
    // Leaving full screen returns to a window of the new shape.
    rcBeforeFullScrn_ =
        geometry.calculateFrameFrom(rcBeforeFullScrn_, ratio, fit_mode::kKeepDiagonalCentred)
            .toRect();
  }
  if (videoView_) {
    // The picture is rendered at the new format's own size and fitted to
    // its new shape.
    const engine::VideoFormat& format = dispLayer_.format();
    videoView_->setAspectRatio(static_cast<float>(dispLayer_.aspectRatio()));
    videoView_->adjustFrameByVideoSize(static_cast<std::int64_t>(format.width),
                                       static_cast<std::int64_t>(format.height));
  }
}

bool RootLayerView::toggleFillScreen() {
  dispLayer_.setFillScreen(!dispLayer_.fillScreen());
  if (videoView_) {
    videoView_->setFillScreen(dispLayer_.fillScreen());
    videoView_->resizeWithOldSuperviewSize();
  }
  return dispLayer_.fillScreen();
}

void RootLayerView::zoomToSize(float factor) {
  if (!displaying_) return;
  WindowGeometry geometry(dispLayer_, windowEnvironment());
  if (fullScreenStatus_ != 0) {
    geometry.zoomToSizeInFullScreen(factor);
    return;
  }
  window()->setGeometry(geometry.zoomToSize(factor).toRect());
}

void RootLayerView::changeWindowSizeBy(QSizeF delta) {
  if (fullScreenStatus_ != 0) return;
  const WindowGeometry geometry(dispLayer_, windowEnvironment());
  window()->setGeometry(geometry.changeWindowSizeBy(delta).toRect());
}

bool RootLayerView::toggleFullScreen() {
  QWidget* window = this->window();
  platform::Preferences& prefs = platform::Preferences::standard();
  if (fullScreenStatus_ == 0) {
    if (!displaying_) return false;
    lockAspectRatio_ = true;
    rcBeforeFullScrn_ = window->geometry();
    if (!prefs.boolForKey("OldFullScreenMethod2")) {
      window->showFullScreen();
      fullScreenStatus_ = 1;
    } else {
      const QList<QScreen*> screens = QGuiApplication::screens();
      QScreen* target = screens.size() >= 2 && prefs.boolForKey("AlwaysUseSecondaryScreen")
                            ? screens[1]
                            : window->screen();
      if (target && window->windowHandle()) window->windowHandle()->setScreen(target);
      if (target) window->setGeometry(target->geometry());
      window->raise();
      fullScreenStatus_ = 2;
    }
    setPlayerWindowLevel();
    return true;
  }
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRectF visible = screen ? QRectF(screen->availableGeometry()) : QRectF();
  QRectF before = frameForLeavingFullScreen(rcBeforeFullScrn_, visible);
  if (fullScreenStatus_ == 2) {
    // The picture may have changed shape meanwhile.
    before =
        WindowGeometry(dispLayer_, windowEnvironment())
            .calculateFrameFrom(before, dispLayer_.aspectRatio(), fit_mode::kKeepDiagonalCentred);
  } else {
    window->showNormal();
  }
  window->setGeometry(before.toRect());
  fullScreenStatus_ = 0;
  setPlayerWindowLevel();
  return true;
}

void RootLayerView::playBackStarted(bool audioOnly) {
  setPlayerWindowLevel();
  if (!audioOnly || !firstDisplay_ || fullScreenStatus_ != 0) return;
  QWidget* window = this->window();
  window->resize(kPlayerWindowMinSize.toSize());
  if (QGuiApplication::applicationState() == Qt::ApplicationHidden) return;
  window->show();
  window->raise();
  window->activateWindow();
}

void RootLayerView::setPlayerWindowLevel() {
  QWidget* window = this->window();
  const std::int64_t onTop = platform::Preferences::standard().integerForKey("OnTopMode");
  const bool playing = isPlaying_ && isPlaying_();
  // Over a chosen screen the window must stay above the others to cover it.
  const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
  const bool floating = fullScreenStatus_ != 0 ? active || fullScreenStatus_ == 2
                                               : onTop == 1 || (onTop == 2 && playing);
  if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == floating) return;
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, floating);
  if (QWindow* handle = window->windowHandle()) {
    // Told to the window system directly: QWidget::setWindowFlags would
    // hide the window and make its native window anew, which drops the
    // video surface embedded in it.
    window->overrideWindowFlags(flags);
    handle->setFlags(flags);
  } else {
    window->setWindowFlags(flags);  // no native window yet: taken when it is made
  }
}

void RootLayerView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  dispView_->setGeometry(rect());
  if (videoView_) videoView_->resizeWithOldSuperviewSize();
  scheduleOverlayRefresh();
}

void RootLayerView::addOverlay(QWidget* overlay) {
  overlays_.emplace_back(overlay);
  overlay->installEventFilter(this);
  overlay->raise();
  scheduleOverlayRefresh();
}

bool RootLayerView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == videoView_) {
    // The video view moves under the overlays (fill-screen, zoom).
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      scheduleOverlayRefresh();
    }
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
      if (!grabbingOverlays_) scheduleOverlayRefresh();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void RootLayerView::scheduleOverlayRefresh() {
  if (overlayRefreshPending_) return;
  overlayRefreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    overlayRefreshPending_ = false;
    refreshOverlays();
  });
}

void RootLayerView::refreshOverlays() {
  if (!videoView_) return;
  std::vector<VideoSurface::Overlay> pictures;
  grabbingOverlays_ = true;
  for (const QPointer<QWidget>& overlay : overlays_) {
    if (!overlay || !overlay->isVisible()) continue;
    const QRect rect(videoView_->mapFrom(this, overlay->pos()), overlay->size());
    if (!rect.intersects(videoView_->rect())) continue;
    pictures.push_back({overlay->grab().toImage(), rect});
  }
  grabbingOverlays_ = false;
  videoView_->setOverlays(std::move(pictures));
}

}  // namespace display
