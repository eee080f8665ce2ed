#include "display/player_window.h"

namespace display {

PlayerWindow::PlayerWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), root_(new RootLayerView(this)) {
  setWindowTitle(QStringLiteral("Solvimedia"));
  resize(kPlayerWindowMinSize.toSize());
}

void PlayerWindow::closeEvent(QCloseEvent* event) {
  emit closing();
  QWidget::closeEvent(event);
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  root_->setGeometry(rect());
}

}  // namespace display
