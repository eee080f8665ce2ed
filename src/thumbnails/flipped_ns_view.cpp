/*
 * Holds the sheet grid's geometry, one guarded pointer per grid cell, the key highlight and the
 * playback marker. Time updates place the marker through markerPosition and, until a key moves it,
 * the highlight through cellsBefore. Painting draws the highlight frame first; unless the view is
 * cleared, it then draws the marker, shadow first.
 */
#include "thumbnails/flipped_ns_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "platform/localization.h"
#include "thumbnails/clicked_image_view.h"

namespace thumbnails {
namespace {

const QColor kMarkerColor(78, 136, 21);
const QColor kShadowColor(0, 0, 0, 110);
const QColor kHighlightColor(255, 214, 10);
constexpr int kShadowOffset = 4;

}  // namespace

FlippedNSView::FlippedNSView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(platform::localized("Preview Thumbnails"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(30, 30, 30));
  setPalette(p);
}

void FlippedNSView::setGrid(const SheetGrid& grid) {
  grid_ = grid;
  // One null slot per grid cell; the highlight is forgotten because the old index may not fit the
  // new grid.
  cells_ = QVector<QPointer<QWidget>>(grid.count());
  highlighted_ = -1;
  highlightMoved_ = false;
  setFixedSize(grid.contentWidth(), grid.contentHeight());
}

void FlippedNSView::setCurTime(float seconds) {
  curTime_ = seconds;
  if (!highlightMoved_) {
    // The highlight goes one cell back from the count cellsBefore gives: a count of 3 highlights
    // index 2, and a count of 0 gives 0.
    setHighlighted(std::max(cellsBefore(grid_, duration_, curTime_) - 1, 0));
    // setHighlighted marks the highlight as moved. Clearing the flag again lets later times keep
    // driving it until a key moves it.
    highlightMoved_ = false;
  }
  prepareData();
}

void FlippedNSView::clearData() {
  clear_ = true;
  update();
}

void FlippedNSView::prepareData() {
  computeMarker();
  clear_ = false;
  update();
}

void FlippedNSView::computeMarker() {
  const SheetPoint top = markerPosition(grid_, duration_, curTime_);
  markerStart_ = QPoint(top.x, top.y);
  // The marker runs down from its top point for exactly one cell height.
  markerEnd_ = QPoint(top.x, top.y + grid_.cellHeight);
}

void FlippedNSView::setCell(int index, QWidget* cell) {
  if (index < 0 || index >= cells_.size()) return;
  cells_[index] = cell;
}

QWidget* FlippedNSView::cell(int index) const {
  return index >= 0 && index < cells_.size() ? cells_[index] : nullptr;
}

ClickedImageView* FlippedNSView::picture(int index) const {
  return qobject_cast<ClickedImageView*>(cell(index));
}

QList<ClickedImageView*> FlippedNSView::pictures() const {
  return findChildren<ClickedImageView*>(QString(), Qt::FindDirectChildrenOnly);
}

void FlippedNSView::removeAllSubviews() {
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    delete child;
  }
  // The vector keeps its size, so setCell still accepts every grid index after the sheet is
  // emptied.
  for (QPointer<QWidget>& c : cells_) c = nullptr;
  highlighted_ = -1;
  highlightMoved_ = false;
  update();
}

void FlippedNSView::setHighlighted(int index) {
  if (grid_.count() <= 0) return;
  // Out-of-range indexes land on the first or last cell, and an empty grid ignores the call.
  highlighted_ = std::clamp(index, 0, grid_.count() - 1);
  highlightMoved_ = true;
  if (QWidget* c = cell(highlighted_)) {
    setAccessibleDescription(c->accessibleName());
  }
  update();
}

void FlippedNSView::keyPressEvent(QKeyEvent* event) {
  const int columns = std::max(grid_.columns, 1);
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      step = -1;
      break;
    case Qt::Key_Right:
      step = 1;
      break;
    case Qt::Key_Up:
      step = -columns;
      break;
    case Qt::Key_Down:
      step = columns;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (highlighted_ >= 0) emit cellActivated(highlighted_);
      return;
    case Qt::Key_Escape:
      emit closeRequested();
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // With nothing highlighted yet, any arrow key first highlights cell 0 instead of stepping.
  const int from = highlighted_ < 0 ? 0 : highlighted_;
  const int to = highlighted_ < 0 ? 0 : from + step;
  // Up from the first row and down from the last stay put.
  if (to >= 0 && to < grid_.count()) setHighlighted(to);
}

void FlippedNSView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (highlighted_ >= 0) {
    const SheetPoint o = grid_.cellOrigin(highlighted_);
    // Example: border 10 gives a gap of 4, so the frame sits 2 points outside each edge of the
    // cell; small borders keep a gap of at least 2.
    const int gap = std::max(grid_.border / 2 - 1, 2);
    p.setPen(QPen(kHighlightColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(
        QRectF(o.x - gap / 2.0, o.y - gap / 2.0, grid_.cellWidth + gap, grid_.cellHeight + gap));
  }
  if (clear_) return;
  // The ticks reach a quarter of the border to each side of the line's ends.
  const int tick = grid_.border / 4;
  auto drawMarker = [&](QPoint offset, const QColor& color) {
    const QPoint a = markerStart_ + offset;
    const QPoint b = markerEnd_ + offset;
    p.setPen(QPen(color, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
    p.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPoint(a.x() - tick, a.y()), QPoint(a.x() + tick, a.y()));
    p.drawLine(QPoint(b.x() - tick, b.y()), QPoint(b.x() + tick, b.y()));
  };
  // The shadow: down and to the right of the marker.
  drawMarker(QPoint(kShadowOffset, kShadowOffset), kShadowColor);
  // Drawn after the shadow so that the marker lies on top of it.
  drawMarker(QPoint(), kMarkerColor);
}

}  // namespace thumbnails
