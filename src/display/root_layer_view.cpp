#include "display/root_layer_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "display/display_start.h"
#include "display/frame_fitting.h"
#include "display/full_screen_geometry.h"
#include "display/letterbox.h"
#include "display/screen_layout.h"
#include "display/window_geometry.h"
#include "engine/core_controller.h"
#include "platform/alert.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/preferences.h"
#include "platform/start_trace.h"

namespace display {

engine::DisplayHost* WindowApplicationHooks::getDisplayView() { return root_; }

RootLayerView::RootLayerView(QWidget* parent) : QWidget(parent), dispView_(new QWidget(this)) {
  // Trackpad fingers, dropped files, and the window's keys: the view is
  // where focus goes when the window becomes active.
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  dispView_->setPalette(black);
  dispView_->setAutoFillBackground(true);
  // In full screen the window floats only while the application is active.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this] { setPlayerWindowLevel(); });
  // Screen changes come in bursts (a screen removed, the others moved):
  // handled once, after the burst.
  auto screensChanged = [this] {
    if (screenChangePending_) return;
    screenChangePending_ = true;
    QTimer::singleShot(0, this, [this] {
      screenChangePending_ = false;
      screenConfigurationChanged();
    });
  };
  auto watchScreen = [this, screensChanged](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, screensChanged);
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [watchScreen, screensChanged](QScreen* s) {
    watchScreen(s);
    screensChanged();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, screensChanged);
  canMoveAcrossMenuBar_ = display::canMoveAcrossMenuBar(windowEnvironment().screens);
}

RootLayerView::~RootLayerView() {
  // The engine session owns the video view: it must not die with its parent.
  if (videoView_) videoView_->setParent(nullptr);
}

std::optional<std::int64_t> RootLayerView::videoHostWindowId() {
  return static_cast<std::int64_t>(dispView_->winId());
}

std::unique_ptr<engine::EngineVideoView> RootLayerView::makeVideoView() {
  const VideoOutput output = chosenVideoOutput();
  SV_LOG_INFO("Video output: %s", output == VideoOutput::Software ? "drawn in memory" : "OpenGL");
  return std::make_unique<VideoView>(nullptr, output);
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
  video->setFailureHandler([this](const QString& message) { videoOutputFailed(message); });
  videoView_ = video;
  layoutPicture();
  video->show();
  video->raise();
  video->installEventFilter(this);
  // Files dropped on the picture open too (see eventFilter).
  video->setAcceptDrops(true);
  for (const OverlayPicture& overlay : overlays_) {
    if (overlay.widget) overlay.widget->raise();
  }
  scheduleOverlayRefresh();
}

void RootLayerView::useHostViewAsVideoView() {
  videoView_ = nullptr;
  layoutPicture();
}

void RootLayerView::detachVideoView() {
  videoView_ = nullptr;
  layoutPicture();
}

void RootLayerView::videoOutputFailed(const QString& message) {
  SV_LOG_ERROR("Fatal error: %@", message);
  // Stopped after the engine's current call into the view returns; the
  // alert says why there is no picture.
  QTimer::singleShot(0, this, [this, message] {
    if (core_ && core_->state() != engine::kStateStopped) core_->performStop();
    platform::showAlertPanelModal(platform::localized("Oops, Solvimedia can't play the media.") +
                                  "\n" + message);
  });
}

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

std::int32_t RootLayerView::coreControllerStartWithFormat(engine::CoreController* core,
                                                          engine::VideoFormat format, void* const*,
                                                          std::uint64_t) {
  platform::markStart(platform::start_stage::kVideoFormat);
  // The engine's render thread waits here while the main thread records the
  // format and sizes the window for it.
  platform::runOnMainAndWait([this, core, format] {
    core_ = core;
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
  contentAspectRatio_ = QSizeF();  // free resizing without a picture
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
  setExternalAspectRatio(-1);
  dispLayer_.setPositoinOffsetRatio({0, 0});
  dispLayer_.setScaleRatio({1, 1});
  redisplay();
}

void RootLayerView::prepareForStartingDisplay() {
  QWidget* window = this->window();
  if (firstDisplay_) {
    firstDisplay_ = false;
    lockAspectRatio_ = true;
    // The picture at the chosen share of its own size, fitted to the screen
    // and to the smallest window.
    platform::Preferences& prefs = platform::Preferences::standard();
    const WindowGeometry geometry(dispLayer_, windowEnvironment());
    if (fullScreenStatus_ == 0) {
      if (firstDisplaySizing(prefs.boolForKey("DontResizeWhenContinuousPlay"),
                             playbackFinalized_) == FirstDisplaySizing::kZoomToInitialSize) {
        const double ratio = prefs.doubleForKey("InitialFrameSizeRatio");
        setWindowFrame(geometry.zoomToSize(static_cast<float>(ratio > 0 ? ratio : 1.0)));
      } else {
        // The next file of a continuous play: the window keeps its size,
        // fitted to the new picture's shape.
        setWindowFrame(geometry.calculateFrameFrom(window->geometry(), dispLayer_.aspectRatio(),
                                                   fit_mode::kKeepDiagonalCentred));
      }
    } else {
      updateFrameForFullScreen();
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
  redisplay();
}

void RootLayerView::prepareForLaterDisplay() {
  // The same playback announced a new format (its picture changed size or
  // shape, or another video track): the window takes the new shape at the
  // same diagonal, unless the user chose a ratio, which stays.
  const double ratio = laterDisplayRatio(frameAspectRatio_, letterboxFactor());
  const WindowGeometry geometry(dispLayer_, windowEnvironment());
  if (fullScreenStatus_ == 0) {
    setWindowFrame(geometry.calculateFrameFrom(
        window()->geometry(), laterDisplayFitRatio(ratio, dispLayer_.originalAspectRatio()),
        fit_mode::kKeepDiagonalCentred));
    if (dispLayer_.externalAspectRatio() > 0) setExternalAspectRatio(ratio);
  } else {
    // Leaving full screen returns to a window of the new shape.
    updateFrameForFullScreen();
    if (ratio > 0) {
      dispLayer_.setExternalAspectRatio(ratio);
    } else if (platform::Preferences::standard().boolForKey("LBAutoHeightInFullScrn") &&
               height() > 0) {
      const double fill = static_cast<double>(width()) / height();
      SV_LOG_INFO("prepare AR: %f", fill);
      dispLayer_.setExternalAspectRatio(fill);
    }
  }
  if (videoView_) {
    // The picture is rendered at the new format's own size.
    const engine::VideoFormat& format = dispLayer_.format();
    videoView_->adjustFrameByVideoSize(static_cast<std::int64_t>(format.width),
                                       static_cast<std::int64_t>(format.height));
  }
}

double RootLayerView::letterboxFactor() const {
  platform::Preferences& prefs = platform::Preferences::standard();
  return display::letterboxFactor(static_cast<int>(prefs.integerForKey("LetterBoxMode")),
                                  prefs.doubleForKey("LetterBoxHeight"));
}

void RootLayerView::setWindowFrame(const QRectF& frame) {
  window()->setGeometry(frame.toRect());
  if (fullScreenStatus_ == 0 && lockAspectRatio_) contentAspectRatio_ = frame.size();
}

void RootLayerView::setExternalAspectRatio(double ratio) {
  frameAspectRatio_ = frameAspectRatioFor(ratio, letterboxFactor());
  dispLayer_.setExternalAspectRatio(ratio);
  redisplay();
}

void RootLayerView::setAspectRatio(double ratio) {
  if (!displaying_) return;
  // The chosen ratio is the picture's with its bands; the video's is less.
  ratio = videoAspectRatioFor(ratio, letterboxFactor());
  const bool glView = core_ && core_->usingGLView();
  QRectF target;
  if (fullScreenStatus_ != 0) {
    if (glView) core_->setLockAspectRatio(true);
    setExternalAspectRatio(ratio);
    updateFrameForFullScreen();
    target = rcBeforeFullScrn_;
  } else {
    // The window takes the shape: the picture fills it.
    if (glView) core_->setLockAspectRatio(false);
    target = WindowGeometry(dispLayer_, windowEnvironment())
                 .calculateFrameFrom(window()->geometry(), ratio, fit_mode::kKeepDiagonalCentred);
    window()->setGeometry(target.toRect());
    setExternalAspectRatio(ratio);
  }
  if (core_) core_->setAspectRatio(static_cast<float>(ratio));
  if (lockAspectRatio_) contentAspectRatio_ = target.size();
  redisplay();
}

void RootLayerView::resetAspectRatio() {
  if (!displaying_) return;
  setLockAspectRatio(true);
  setAspectRatio(-1);
}

void RootLayerView::setLockAspectRatio(bool lock) {
  const bool glView = core_ && core_->usingGLView();
  if (lock == lockAspectRatio_ && !glView) return;
  lockAspectRatio_ = lock;
  if (core_) core_->setLockAspectRatio(lock);
  if (!lock) {
    contentAspectRatio_ = QSizeF();  // free resizing
  } else {
    // The shape the picture has now is the one kept.
    const double ratio = dispLayer_.aspectRatio();
    if (core_) core_->setAspectRatio(static_cast<float>(ratio));
    if (ratio > 0) {
      contentAspectRatio_ = QSizeF(ratio * height(), height());
      setExternalAspectRatio(ratio);
    }
  }
  redisplay();
}

void RootLayerView::windowResizedByWindowSystem() {
  if (fullScreenStatus_ == 2) {
    keepCoveringScreen();
    return;
  }
  if (contentAspectRatio_.isEmpty() || fitPending_) return;
  // After the window system's burst of sizes, from the size it settled on.
  fitPending_ = true;
  QTimer::singleShot(0, this, [this] {
    fitPending_ = false;
    if (contentAspectRatio_.isEmpty() || fullScreenStatus_ != 0) return;
    const QRect frame = window()->geometry();
    const double ratio = contentAspectRatio_.width() / contentAspectRatio_.height();
    if (std::abs(frame.width() - ratio * frame.height()) <= 1.0) return;
    const QRectF target = WindowGeometry(dispLayer_, windowEnvironment())
                              .calculateFrameFrom(frame, ratio, fit_mode::kFitInsideKeepTop);
    window()->setGeometry(target.toRect());
  });
}

void RootLayerView::keepCoveringScreen() {
  // The window system may answer late with a size from before: leaving its
  // own full screen, it puts back the window's old frame after this one was
  // asked for. Qt, which already holds the screen's frame, would not ask
  // again, so the window would stay small. A few more requests at most: a
  // window manager that refuses the frame is not asked forever.
  constexpr int kMaxCoverRequests = 3;
  QWidget* window = this->window();
  if (!coveredScreen_ || window->geometry() == coveredScreen_->geometry() ||
      coverRequests_ >= kMaxCoverRequests) {
    return;
  }
  ++coverRequests_;
  SV_LOG_INFO("full screen frame asked for again");
  window->setGeometry(coveredScreen_->geometry());
}

void RootLayerView::setFrameFromAccessibility(const QRectF& frame) {
  if (fullScreenStatus_ != 0) return;
  setWindowFrame(
      WindowGeometry(dispLayer_, windowEnvironment())
          .calculateFrameFrom(frame, dispLayer_.aspectRatio(), fit_mode::kFitInsideCentred));
}

void RootLayerView::updateFrameForFullScreen() {
  rcBeforeFullScrn_ = WindowGeometry(dispLayer_, windowEnvironment())
                          .calculateFrameFrom(rcBeforeFullScrn_, dispLayer_.aspectRatio(),
                                              fit_mode::kKeepDiagonalCentred)
                          .toRect();
  announceFillScreenMode();
}

void RootLayerView::changeFrameScaleRatioBy(QSizeF delta) {
  WindowGeometry(dispLayer_, windowEnvironment()).changeFrameScaleRatioBy(delta);
  redisplay();
}

void RootLayerView::resetFrameScaleRatio() {
  WindowGeometry(dispLayer_, windowEnvironment()).resetFrameScaleRatio();
  redisplay();
}

void RootLayerView::moveFrameToCenter() {
  WindowGeometry(dispLayer_, windowEnvironment()).moveFrameToCenter();
  redisplay();
}

void RootLayerView::panFrameBy(QPointF delta) {
  const QSizeF bounds = dispLayer_.bounds();
  if (bounds.isEmpty()) return;
  const QPointF offset = dispLayer_.positionOffsetRatio();
  dispLayer_.setPositoinOffsetRatio(
      {offset.x() + delta.x() / bounds.width(), offset.y() + delta.y() / bounds.height()});
  redisplay();
}

void RootLayerView::redisplay() { layoutPicture(); }

void RootLayerView::layoutPicture() {
  const QRectF area(rect());
  QWidget* picture = videoView_ ? static_cast<QWidget*>(videoView_.data()) : dispView_;
  // The layer keeps the picture's size and centre (scale and pan included).
  dispLayer_.reshape({area, QRectF(picture->geometry()), area});
  const double ratio = dispLayer_.aspectRatio();
  // Zoomed and panned (full screen): the layer's size about its centre.
  const bool zoomed = (dispLayer_.isScaleEnabled() || dispLayer_.isPositionOffsetEnabled()) &&
                      !dispLayer_.bounds().isEmpty() && ratio > 0;
  if (videoView_) {
    videoView_->setAspectRatio(static_cast<float>(ratio));
    videoView_->setFillScreen(dispLayer_.fillScreen());
  }
  QRect frame = rect();
  if (zoomed) {
    const QSizeF size = dispLayer_.bounds();
    frame =
        QRectF(dispLayer_.position() - QPointF(size.width() / 2, size.height() / 2), size).toRect();
  } else if (videoView_) {
    videoView_->resizeWithOldSuperviewSize();
    frame = videoView_->geometry();
  } else if (dispLayer_.fillScreen() && ratio > 0) {
    // The engine's own output fits the picture into the host view: the host
    // view covers the window at the picture's ratio and the window crops it.
    frame = aspectCover(rect(), ratio);
  }
  picture->setGeometry(frame);
  if (videoView_) dispView_->setGeometry(rect());
}

QString RootLayerView::fillScreenButtonMode() const {
  return width() <= dispLayer_.aspectRatio() * height() ? QStringLiteral("UB")
                                                        : QStringLiteral("LR");
}

void RootLayerView::announceFillScreenMode() {
  if (fullScreenStatus_ != 0) emit fillScreenModeChanged(fillScreenButtonMode(), fillScreen());
}

bool RootLayerView::toggleFillScreen() {
  dispLayer_.setFillScreen(!dispLayer_.fillScreen());
  redisplay();
  return dispLayer_.fillScreen();
}

void RootLayerView::zoomToSize(float factor) {
  if (!displaying_) return;
  WindowGeometry geometry(dispLayer_, windowEnvironment());
  if (fullScreenStatus_ != 0) {
    geometry.zoomToSizeInFullScreen(factor);
    redisplay();
    return;
  }
  setWindowFrame(geometry.zoomToSize(factor));
}

void RootLayerView::changeWindowSizeBy(QSizeF delta) {
  if (fullScreenStatus_ != 0) return;
  const WindowGeometry geometry(dispLayer_, windowEnvironment());
  setWindowFrame(geometry.changeWindowSizeBy(delta));
}

bool RootLayerView::toggleFullScreen() {
  QWidget* window = this->window();
  platform::Preferences& prefs = platform::Preferences::standard();
  if (fullScreenStatus_ == 0) {
    if (!displaying_) return false;
    lockAspectRatio_ = true;
    if (core_ && core_->usingGLView()) core_->setLockAspectRatio(true);
    rcBeforeFullScrn_ = window->geometry();
    // Zoom and pan apply in full screen; the picture is refitted to every
    // size the window goes through on its way there.
    dispLayer_.enablePositionOffset(true);
    dispLayer_.enableScale(true);
    dispLayer_.forceAdjustToFitBounds(true);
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
      coveredScreen_ = target;
      coverRequests_ = 0;
      window->raise();
      fullScreenStatus_ = 2;
    }
    setPlayerWindowLevel();
    redisplay();
    emit fullScreenChanged();
    announceFillScreenMode();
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
  fullScreenStatus_ = 0;
  dispLayer_.enablePositionOffset(false);
  dispLayer_.enableScale(false);
  dispLayer_.forceAdjustToFitBounds(false);
  if (core_ && core_->usingGLView()) core_->setLockAspectRatio(lockAspectRatio_);
  setWindowFrame(before);
  setPlayerWindowLevel();
  redisplay();
  emit fullScreenChanged();
  return true;
}

void RootLayerView::performZoom() {
  if (fullScreenStatus_ != 0) return;
  QWidget* window = this->window();
  if (zoomedFrom_ && window->geometry() == zoomedTo_) {
    setWindowFrame(*zoomedFrom_);
    zoomedFrom_.reset();
    return;
  }
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!displaying_ || !screen) return;
  const QRectF standard =
      WindowGeometry(dispLayer_, windowEnvironment())
          .calculateFrameFrom(QRectF(screen->availableGeometry()), dispLayer_.aspectRatio(),
                              fit_mode::kFitInsideCentred);
  if (standard.toRect() == window->geometry()) return;
  zoomedFrom_ = window->geometry();
  setWindowFrame(standard);
  zoomedTo_ = window->geometry();
}

void RootLayerView::playBackStarted(bool audioOnly) {
  setPlayerWindowLevel();
  if (!audioOnly || !firstDisplay_ || fullScreenStatus_ != 0) return;
  QWidget* window = this->window();
  window->resize(kPlayerWindowMinSize.toSize());
  contentAspectRatio_ = kPlayerWindowMinSize;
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
  if (!lockAspectRatio_ && displaying_ && fullScreenStatus_ == 0 && height() > 0) {
    // Unlocked, the picture takes the window's shape.
    dispLayer_.setExternalAspectRatio(static_cast<double>(width()) / height());
  }
  layoutPicture();
  if (dropHighlight_) dropHighlight_->setGeometry(rect());
  scheduleOverlayRefresh();
  announceFillScreenMode();
}

void RootLayerView::screenConfigurationChanged() {
  const WindowEnvironment environment = windowEnvironment();
  canMoveAcrossMenuBar_ = display::canMoveAcrossMenuBar(environment.screens);
  SV_LOG_INFO("canMoveAcrossMenuBar:%d", canMoveAcrossMenuBar_ ? 1 : 0);
  if (fullScreenStatus_ == 2 && environment.screens.size() == 1) {
    // The screen it covered may be gone: back to a window on the one left.
    toggleFullScreen();
    return;
  }
  QWidget* window = this->window();
  if (fullScreenStatus_ != 0 || !window->isVisible()) return;
  const QRectF frame = window->geometry();
  for (const ScreenGeometry& screen : environment.screens) {
    if (screen.frame.intersects(frame)) return;
  }
  // Its screen is gone: the window comes back, centred, onto the main one.
  setWindowFrame(
      WindowGeometry(dispLayer_, environment)
          .calculateFrameFrom(frame, dispLayer_.aspectRatio(), fit_mode::kKeepDiagonalCentred));
}

void RootLayerView::addOverlay(QWidget* overlay) {
  overlays_.push_back({overlay, {}, true});
  watchOverlayWidget(overlay);
  overlay->raise();
  scheduleOverlayRefresh();
}

void RootLayerView::watchOverlayWidget(QWidget* widget) {
  // A child may repaint alone (an opaque picture in the hover view), so its
  // paints are watched as well as the overlay's own.
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

RootLayerView::OverlayPicture* RootLayerView::overlayOf(QObject* object) {
  for (; object && object != this; object = object->parent()) {
    for (OverlayPicture& overlay : overlays_) {
      if (overlay.widget == object) return &overlay;
    }
  }
  return nullptr;
}

bool RootLayerView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == videoView_) {
    // The video view moves under the overlays (fill-screen, zoom).
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        scheduleOverlayRefresh();
        break;
      // Files dragged over the picture: as over the window, without the
      // subtitle hint.
      case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (dragEntered(enter->mimeData(), false)) {
          enter->acceptProposedAction();
        } else {
          enter->ignore();
        }
        return true;
      }
      case QEvent::DragMove:
        dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        return true;
      case QEvent::DragLeave:
        dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
        return true;
      case QEvent::Drop:
        dropEvent(static_cast<QDropEvent*>(event));
        return true;
      default:
        break;
    }
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::ChildAdded:
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
        watchOverlayWidget(child);
      }
      break;
    case QEvent::Paint:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Resize:
      if (grabbingOverlays_) break;
      if (OverlayPicture* overlay = overlayOf(watched)) overlay->changed = true;
      scheduleOverlayRefresh();
      break;
    case QEvent::Move:
      // The same picture elsewhere; a child moved inside its overlay
      // changes the overlay's picture.
      if (grabbingOverlays_) break;
      if (OverlayPicture* overlay = overlayOf(watched); overlay && overlay->widget != watched) {
        overlay->changed = true;
      }
      scheduleOverlayRefresh();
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
  // Only a GL window hides the widgets over it: drawn in software, the video
  // is an ordinary widget and Qt composes the overlays over it itself.
  if (!videoView_ || videoView_->drawsInSoftware()) return;
  std::vector<VideoSurface::Overlay> pictures;
  grabbingOverlays_ = true;
  for (OverlayPicture& overlay : overlays_) {
    QWidget* widget = overlay.widget;
    if (!widget || !widget->isVisible()) continue;
    const QRect rect(videoView_->mapFrom(this, widget->pos()), widget->size());
    if (!rect.intersects(videoView_->rect())) continue;
    if (overlay.changed || overlay.image.isNull()) {
      // One pixel format for every overlay: the video view's painter then
      // draws them all with one program. An opaque overlay (the hover
      // picture) would otherwise grab without alpha, and its first
      // appearance would wait for another program to be built (25 ms with
      // software OpenGL).
      overlay.image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      overlay.changed = false;
    }
    pictures.push_back({overlay.image, rect});
  }
  grabbingOverlays_ = false;
  videoView_->setOverlays(std::move(pictures));
}

}  // namespace display
