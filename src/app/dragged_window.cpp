/*
 * The start window's widget: a centred hint and an Open button sit between two stretches in one
 * vertical layout, and a click on the button is forwarded as openRequested. A drag is accepted
 * only when its data names local paths. The drop-box outline is shown from drag enter until the
 * drag leaves or drops. An accepted drop reports a usage event and emits filesDropped with those
 * paths. A left press hands the move to the window manager, and an accepted close emits closed.
 */
#include "app/dragged_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/file_names.h"
#include "platform/localization.h"
#include "platform/usage_events.h"

namespace app {
namespace {

// The drop box's colour.
const QColor kDropBoxColor =
    QColor::fromRgbF(0.6392156862745098f, 0.7686274509803922f, 0.9019607843137255f, 1.0f);

}  // namespace

DraggedWindow::DraggedWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), layout_(new QVBoxLayout(this)) {
  setWindowTitle(QStringLiteral("Solvimedia"));
  setAccessibleName(platform::localized("Start Window"));
  setAcceptDrops(true);
  setMinimumSize(360, 240);
  auto* hint = new QLabel(platform::localized("Drop media files here"), this);
  hint->setAlignment(Qt::AlignCenter);
  hint->setAccessibleName(hint->text());
  openButton_ = new QPushButton(platform::localized("Open…"), this);
  openButton_->setAccessibleName(platform::localized("Open"));
  layout_->addStretch();
  layout_->addWidget(hint);
  layout_->addWidget(openButton_, 0, Qt::AlignHCenter);
  layout_->addStretch();
  connect(openButton_, &QPushButton::clicked, this, &DraggedWindow::openRequested);
}

void DraggedWindow::setDropBox(bool shown) {
  // Repaints only when the state changes, so repeated drag-enter calls cause no extra paint.
  if (dropBox_ == shown) return;
  dropBox_ = shown;
  update();
}

void DraggedWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (platform::localPathsOf(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  setDropBox(true);
  event->acceptProposedAction();
}

void DraggedWindow::dragLeaveEvent(QDragLeaveEvent* event) {
  setDropBox(false);
  QWidget::dragLeaveEvent(event);
}

void DraggedWindow::dropEvent(QDropEvent* event) {
  const QStringList paths = platform::localPathsOf(event->mimeData());
  // Cleared before the path check, so the outline also goes away on a drop that is then ignored.
  setDropBox(false);
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  platform::reportEvent(QStringLiteral("drag_open_file"));
  emit filesDropped(paths);
}

void DraggedWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!dropBox_) return;
  QPainter painter(this);
  painter.setPen(QPen(kDropBoxColor, 4));
  // Inset by 6 on every side, so the 4-pixel pen, which is centred on the path, stays inside the
  // widget.
  painter.drawRoundedRect(rect().adjusted(6, 6, -6, -6), 8, 8);
}

void DraggedWindow::mousePressEvent(QMouseEvent* event) {
  // Moved by dragging anywhere in it, through the window manager.
  if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void DraggedWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // QWidget's handler accepts by default, so closed is emitted unless something ignored the event.
  if (event->isAccepted()) emit closed();
}

}  // namespace app
