#include "display/player_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

namespace display {
namespace {

// What assistive programs read of the player window: a window described as
// "PlayerWindow" (its frame is the `AXZelWindowFrame` property).
class AccessiblePlayerWindow : public QAccessibleWidget {
 public:
  explicit AccessiblePlayerWindow(QWidget* window)
      : QAccessibleWidget(window, QAccessible::Window) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return QStringLiteral("PlayerWindow");
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("display::PlayerWindow") && object->isWidgetType()) {
    return new AccessiblePlayerWindow(static_cast<QWidget*>(object));
  }
  return nullptr;
}

}  // namespace

PlayerWindow::PlayerWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), root_(new RootLayerView(this)) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(accessibleFactory);
    return true;
  }();
  (void)factoryInstalled;
  setWindowTitle(QStringLiteral("Solvimedia"));
  resize(kPlayerWindowMinSize.toSize());
  // Centred in the visible part of the main screen until a picture sizes it.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void PlayerWindow::setAccessibleFrame(const QRect& frame) {
  root_->setFrameFromAccessibility(frame);
}

void PlayerWindow::setAccessiblePosition(const QPoint& position) {
  QRectF frame = geometry();
  frame.moveTopLeft(position);
  root_->setFrameFromAccessibility(frame);
}

void PlayerWindow::setAccessibleSize(const QSize& size) {
  QRectF frame(QPointF(), size);
  frame.moveCenter(QRectF(geometry()).center());
  root_->setFrameFromAccessibility(frame);
}

void PlayerWindow::closeEvent(QCloseEvent* event) {
  emit closing();
  QWidget::closeEvent(event);
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  root_->setGeometry(rect());
  // A size the window system chose (the user through the window manager),
  // not one this program asked for.
  if (event->spontaneous()) root_->windowResizedByWindowSystem();
}

}  // namespace display
