// The pointer and trackpad input of the player window's content.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScreen>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "display/frame_fitting.h"
#include "display/root_layer_view.h"
#include "display/window_geometry.h"
#include "platform/file_names.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/usage_events.h"

namespace display {
namespace {

// A press this close to the bottom-right corner resizes instead of moving.
constexpr double kResizeCorner = 16;

Qt::KeyboardModifiers heldModifiers(Qt::KeyboardModifiers modifiers) {
  return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The border drawn around the window while files are dragged over it.
constexpr int kDropBorderWidth = 6;
const QColor kDropBorderColor = QColor::fromRgbF(0.392F, 0.643F, 0.812F, 0.75F);

class DropHighlight : public QWidget {
 public:
  explicit DropHighlight(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int w = kDropBorderWidth;
    painter.fillRect(0, 0, width(), w, kDropBorderColor);
    painter.fillRect(0, height() - w, width(), w, kDropBorderColor);
    painter.fillRect(0, w, w, height() - 2 * w, kDropBorderColor);
    painter.fillRect(width() - w, w, w, height() - 2 * w, kDropBorderColor);
  }
};

// The fingers touching (pressed, moved or held still), at positions
// normalised to 0...1: over a trackpad's own area, or, for a touch screen
// (no pad area known), over the screen.
std::vector<QPointF> touchingFingers(const QTouchEvent& event, const QRect& screen) {
  std::vector<QPointF> fingers;
  bool padPositions = false;
  for (const QEventPoint& point : event.points()) {
    if (point.state() == QEventPoint::Released) continue;
    fingers.push_back(point.normalizedPosition());
    if (!point.normalizedPosition().isNull()) padPositions = true;
  }
  if (!padPositions && !screen.isEmpty()) {
    fingers.clear();
    for (const QEventPoint& point : event.points()) {
      if (point.state() == QEventPoint::Released) continue;
      const QPointF p = point.globalPosition() - screen.topLeft();
      fingers.emplace_back(p.x() / screen.width(), p.y() / screen.height());
    }
  }
  return fingers;
}

// Three fingers' spread: |dx| + |dy| summed over the three pairs.
float threeFingerSpread(const std::vector<QPointF>& f) {
  double sum = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const QPointF d = f[i] - f[(i + 1) % 3];
    sum += std::abs(d.x()) + std::abs(d.y());
  }
  return static_cast<float>(sum);
}

// Four fingers' area: the box around them.
float fourFingerArea(const std::vector<QPointF>& f) {
  auto [minX, maxX] =
      std::minmax_element(f.begin(), f.end(), [](auto a, auto b) { return a.x() < b.x(); });
  auto [minY, maxY] =
      std::minmax_element(f.begin(), f.end(), [](auto a, auto b) { return a.y() < b.y(); });
  return static_cast<float>((maxX->x() - minX->x()) * (maxY->y() - minY->y()));
}

}  // namespace

void RootLayerView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragMousePos_ = event->globalPosition();
  const QRect frame = window()->geometry();
  dragShouldResize_ = frame.x() + frame.width() - dragMousePos_.x() < kResizeCorner &&
                      frame.y() + frame.height() - dragMousePos_.y() < kResizeCorner;
  dragMoved_ = false;
  // The click that brings the window forward does not toggle the playback
  // as well.
  activatingClick_ = !window()->isActiveWindow();
  event->accept();
}

void RootLayerView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  const QPointF m = event->globalPosition();
  QPointF delta = m - dragMousePos_;
  dragMousePos_ = m;
  // A press that dragged is no click.
  if (!delta.isNull()) dragMoved_ = true;
  const Qt::KeyboardModifiers modifiers = heldModifiers(event->modifiers());
  QWidget* window = this->window();
  if (modifiers == Qt::NoModifier) {
    if (fullScreenStatus_ != 0) return;
    if (dragShouldResize_) {
      // Left and top edges stay; the bottom-right corner follows the pointer.
      const QRect f = window->geometry();
      const QRectF frame(f.x(), f.y(), m.x() - f.x(), m.y() - f.y());
      const double ratio = displaying_ && lockAspectRatio_ ? dispLayer_.aspectRatio()
                           : frame.height() > 0            ? frame.width() / frame.height()
                                                           : -1;
      setWindowFrame(WindowGeometry(dispLayer_, windowEnvironment())
                         .calculateFrameFrom(frame, ratio, fit_mode::kFitInsideKeepTop));
      return;
    }
    QPointF origin = window->pos() + delta;
    // The window's top stays below the main screen's top panel unless a
    // screen above lets it through.
    const QScreen* main = QGuiApplication::primaryScreen();
    if (main && !canMoveAcrossMenuBar_ && window->screen() == main) {
      origin.setY(std::max(origin.y(), static_cast<double>(main->availableGeometry().top())));
    }
    window->move(origin.toPoint());
    return;
  }
  if (fullScreenStatus_ == 0) return;
  if (modifiers == (Qt::AltModifier | Qt::ShiftModifier)) {
    // Along one axis only, the one the move clearly follows.
    if (std::abs(8 * delta.y()) < std::abs(delta.x())) {
      delta.setY(0);
    } else if (std::abs(8 * delta.x()) < std::abs(delta.y())) {
      delta.setX(0);
    } else {
      return;
    }
  } else if (modifiers != Qt::AltModifier) {
    return;
  }
  panFrameBy(delta);
}

void RootLayerView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // Qt's double click is press, release, double click, release: the first
  // release is the single click, the double click acts by itself and its
  // release does nothing more.
  const bool endsDoubleClick = std::exchange(doubleClickRelease_, false);
  const bool dragged = std::exchange(dragMoved_, false);
  const bool activating = std::exchange(activatingClick_, false);
  clickToggled_ = !endsDoubleClick && !dragged && !activating && clickTogglesPlayback();
  if (clickToggled_) togglePlayPauseByUser();
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void RootLayerView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  // A second press starts a drag like the first.
  mousePressEvent(event);
  doubleClickRelease_ = true;
  if (heldModifiers(event->modifiers()) != Qt::NoModifier) return;
  // The first click's toggle is undone.
  if (std::exchange(clickToggled_, false)) togglePlayPauseByUser();
  toggleFullScreenByUser();
}

bool RootLayerView::clickTogglesPlayback() const {
  return platform::Preferences::standard().boolForKey("ClickTogPlayPause") && displaying_;
}

void RootLayerView::togglePlayPauseByUser() {
  if (inputTarget_) inputTarget_->togglePlayPause();
}

void RootLayerView::toggleFullScreenByUser() {
  if (inputTarget_) {
    inputTarget_->toggleFullScreen();
  } else {
    toggleFullScreen();
  }
}

void RootLayerView::wheelEvent(QWheelEvent* event) {
  const Qt::KeyboardModifiers modifiers = heldModifiers(event->modifiers());
  if (modifiers == Qt::NoModifier) {
    scrollWithoutModifiers(event);
    event->accept();
    return;
  }
  if (modifiers != Qt::AltModifier || fullScreenStatus_ == 0) {
    return QWidget::wheelEvent(event);
  }
  // Pixels from a trackpad, else the wheel's degrees (15 a notch). The X
  // server's Qt turns a vertical wheel horizontal while Alt is held.
  const QPoint pixels = event->pixelDelta();
  const QPointF degrees = QPointF(event->angleDelta()) / 8;
  const QPointF d = pixels.isNull() ? degrees : QPointF(pixels);
  const double dy = d.y() != 0 ? d.y() : d.x();
  changeFrameScaleRatioBy({dy / 100, dy / 100});
  event->accept();
}

void RootLayerView::scrollWithoutModifiers(QWheelEvent* event) {
  // In wheel notches: a trackpad's pixels count ten to a notch, a wheel's
  // angle 120 eighths of a degree. A notch up raises the volume by a fifth
  // of "VolumeStep"; a notch sideways seeks one second.
  constexpr double kPixelsPerNotch = 10;
  constexpr double kAnglePerNotch = 120;
  const QPointF d = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / kAnglePerNotch
                                                 : QPointF(event->pixelDelta()) / kPixelsPerNotch;
  // Natural scrolling turns the deltas round: the wheel's own direction
  // counts.
  const float sign = event->inverted() ? -1.0F : 1.0F;
  const float dx = sign * static_cast<float>(d.x());
  const float dy = sign * static_cast<float>(d.y());
  platform::Preferences& prefs = platform::Preferences::standard();
  if (std::abs(dx) > 8 * std::abs(dy)) {
    if (prefs.boolForKey("DisableHScrollSeek") || !inputTarget_) return;
    const double t = static_cast<double>(event->timestamp()) / 1000;
    if (lastScrollLR_ && t - *lastScrollLR_ <= prefs.doubleForKey("KBSeekStepPeriod")) return;
    if (isPlaying_ && isPlaying_()) {
      inputTarget_->changeTimeBy(-dx);
    } else if (inputTarget_->paused() && dx < 0) {
      inputTarget_->frameStep();
    }
    lastScrollLR_ = t;
  } else if (std::abs(8 * dx) < std::abs(dy)) {
    if (prefs.boolForKey("DisableVScrollVol") || !inputTarget_) return;
    inputTarget_->changeVolumeBy(dy * 0.2F);
  }
}

void RootLayerView::keyPressEvent(QKeyEvent* event) {
  // Escape leaves full screen; windowed it closes the window when asked
  // and is passed on otherwise.
  if (event->key() == Qt::Key_Escape && heldModifiers(event->modifiers()) == Qt::NoModifier) {
    if (fullScreenStatus_ != 0) {
      toggleFullScreenByUser();
      event->accept();
      return;
    }
    if (platform::Preferences::standard().boolForKey("CloseWndOnEsc")) {
      window()->close();
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void RootLayerView::swipe(QPointF delta) {
  // Swiping towards one side acts as the arrow key of the other, as if the
  // picture were pushed along.
  int key = 0;
  const char* word = nullptr;
  if (delta.x() < 0) {
    key = Qt::Key_Right;
    word = "Right";
  } else if (delta.x() > 0) {
    key = Qt::Key_Left;
    word = "Left";
  } else if (delta.y() > 0) {
    key = Qt::Key_Up;
    word = "Up";
  } else if (delta.y() < 0) {
    key = Qt::Key_Down;
    word = "Down";
  } else {
    return;
  }
  SV_LOG_INFO("swipeWithEvent: %@", QString::fromLatin1(word));
  if (!inputTarget_) return;
  // Control+Option+Command: the unthrottled arrows of synthesized events.
  const QKeyEvent arrow(QEvent::KeyPress, key,
                        Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier);
  inputTarget_->processKeyDown(arrow);
}

void RootLayerView::clearTouchGestures() {
  threeFingersTap_ = 0;
  threeFingersPinch_ = false;
  fourFingersPinch_ = false;
}

void RootLayerView::touchEvent(QTouchEvent* event) {
  const QScreen* screen = this->screen();
  const std::vector<QPointF> fingers =
      touchingFingers(*event, screen ? screen->geometry() : QRect());
  platform::Preferences& prefs = platform::Preferences::standard();
  bool began = event->type() == QEvent::TouchBegin;
  bool moved = false;
  for (const QEventPoint& point : event->points()) {
    if (point.state() == QEventPoint::Pressed) began = true;
    if (point.state() == QEventPoint::Updated) moved = true;
  }
  if (event->type() == QEvent::TouchCancel) {
    clearTouchGestures();
    return;
  }
  if (began) {
    if (fingers.size() == 4) {
      threeFingersTap_ = 0;
      threeFingersPinch_ = false;
      if (!fourFingersPinch_) {
        fourFingersPinch_ = true;
        fourFingersPinchDistance_ = fourFingerArea(fingers);
        SV_LOG_INFO("Init 4f Dist:%f", static_cast<double>(fourFingersPinchDistance_));
      }
    } else if (fingers.size() == 3) {
      if (threeFingersTap_ == 0) threeFingersTap_ = 1;
      if (!threeFingersPinch_) {
        threeFingersPinch_ = true;
        threeFingersPinchDistance_ = threeFingerSpread(fingers);
        SV_LOG_INFO("Init 3f Dist:%f", static_cast<double>(threeFingersPinchDistance_));
      }
    }
  } else if (moved) {
    threeFingersTap_ = -1;
    if (threeFingersPinch_ && fingers.size() == 3) {
      const float d = threeFingerSpread(fingers);
      const auto t = prefs.floatForKey("TFPThreshRatio");
      if ((fullScreenStatus_ == 0 && d > t * threeFingersPinchDistance_) ||
          (fullScreenStatus_ != 0 && threeFingersPinchDistance_ > t * d)) {
        SV_LOG_INFO("Curr 3f Dist:%f", static_cast<double>(d / threeFingersPinchDistance_));
        threeFingersPinch_ = false;
        toggleFullScreenByUser();
      }
    }
    if (fourFingersPinch_ && fingers.size() == 4) {
      const float a = fourFingerArea(fingers);
      if (fourFingersPinchDistance_ > prefs.floatForKey("FFPThreshRatio") * a) {
        SV_LOG_INFO("Curr 4f Dist:%f", static_cast<double>(a / fourFingersPinchDistance_));
        fourFingersPinch_ = false;
        window()->close();
        return;
      }
    }
  }
  if (fingers.empty()) {
    // Three fingers went down and up without moving: a tap.
    const bool tapped = threeFingersTap_ == 1;
    clearTouchGestures();
    if (tapped) togglePlayPauseByUser();
  }
}

bool RootLayerView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      // Taken, so that the rest of the touch sequence comes here too.
      touchEvent(static_cast<QTouchEvent*>(event));
      event->accept();
      return true;
    default:
      break;
  }
  if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
  auto* gesture = static_cast<QNativeGestureEvent*>(event);
  const Qt::KeyboardModifiers modifiers = heldModifiers(gesture->modifiers());
  switch (gesture->gestureType()) {
    case Qt::ZoomNativeGesture: {
      const double g = gesture->value();
      if (fullScreenStatus_ != 0) {
        changeFrameScaleRatioBy({g / 2, g / 2});
      } else {
        changeWindowSizeBy({g, g});
      }
      return true;
    }
    case Qt::RotateNativeGesture: {
      // Turning reshapes the picture between about 1:1 and 5.8:1, four
      // times slower with Shift.
      if (lockAspectRatio_ && !modifiers.testFlag(Qt::AltModifier)) return true;
      const double aspect = dispLayer_.aspectRatio();
      if (aspect <= 0) return true;
      const float start = std::atan(1.0F / static_cast<float>(aspect));
      const double turn = gesture->value() * 3.1415926;
      double theta = start + turn / (modifiers.testFlag(Qt::ShiftModifier) ? 720 : 180);
      theta = std::clamp(theta, 0.17, 0.785);
      setAspectRatio(1 / std::tan(theta));
      return true;
    }
    case Qt::SwipeNativeGesture:
      swipe(gesture->delta());
      return true;
    default:
      return QWidget::event(event);
  }
}

bool RootLayerView::dropHighlightShown() const {
  return dropHighlight_ && dropHighlight_->isVisible();
}

void RootLayerView::setDropHighlight(bool shown) {
  if (!dropHighlight_) {
    if (!shown) return;
    dropHighlight_ = new DropHighlight(this);
    dropHighlight_->setGeometry(rect());
    addOverlay(dropHighlight_);
  }
  dropHighlight_->setVisible(shown);
  if (shown) dropHighlight_->raise();
}

bool RootLayerView::dragEntered(const QMimeData* data, bool showSubtitleHint) {
  const QStringList paths = platform::localPathsOf(data);
  if (paths.isEmpty()) return false;
  setDropHighlight(true);
  if (showSubtitleHint && inputTarget_ && inputTarget_->isFileSubtitle(paths.first())) {
    inputTarget_->showDropHint(platform::localized("Drop to apply the subtitle."));
  }
  return true;
}

void RootLayerView::dropped(const QMimeData* data) {
  setDropHighlight(false);
  const QStringList paths = platform::localPathsOf(data);
  if (paths.isEmpty()) return;
  platform::reportEvent(QStringLiteral("drag_open_file"));
  if (inputTarget_) inputTarget_->loadFiles(paths);
}

void RootLayerView::dragEnterEvent(QDragEnterEvent* event) {
  if (dragEntered(event->mimeData(), true)) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void RootLayerView::dragMoveEvent(QDragMoveEvent* event) {
  if (platform::localPathsOf(event->mimeData()).isEmpty()) {
    event->ignore();
  } else {
    event->acceptProposedAction();
  }
}

void RootLayerView::dragLeaveEvent(QDragLeaveEvent* event) {
  setDropHighlight(false);
  event->accept();
}

void RootLayerView::dropEvent(QDropEvent* event) {
  const bool files = !platform::localPathsOf(event->mimeData()).isEmpty();
  dropped(event->mimeData());
  if (files) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

}  // namespace display
