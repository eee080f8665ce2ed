// The pointer and trackpad input of the player window's content.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "display/frame_fitting.h"
#include "display/root_layer_view.h"
#include "display/window_geometry.h"

namespace display {
namespace {

// A press this close to the bottom-right corner resizes instead of moving.
constexpr double kResizeCorner = 16;

Qt::KeyboardModifiers heldModifiers(Qt::KeyboardModifiers modifiers) {
  return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

}  // namespace

void RootLayerView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragMousePos_ = event->globalPosition();
  const QRect frame = window()->geometry();
  dragShouldResize_ = frame.x() + frame.width() - dragMousePos_.x() < kResizeCorner &&
                      frame.y() + frame.height() - dragMousePos_.y() < kResizeCorner;
  event->accept();
}

void RootLayerView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  const QPointF m = event->globalPosition();
  QPointF delta = m - dragMousePos_;
  dragMousePos_ = m;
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

void RootLayerView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || heldModifiers(event->modifiers()) != Qt::NoModifier) {
    return QWidget::mouseDoubleClickEvent(event);
  }
  toggleFullScreen();
  event->accept();
}

void RootLayerView::wheelEvent(QWheelEvent* event) {
  if (heldModifiers(event->modifiers()) != Qt::AltModifier || fullScreenStatus_ == 0) {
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

void RootLayerView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && fullScreenStatus_ != 0) {
    toggleFullScreen();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool RootLayerView::event(QEvent* event) {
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
    default:
      return QWidget::event(event);
  }
}

}  // namespace display
