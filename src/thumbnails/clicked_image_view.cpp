/*
 * A seek button showing one thumbnail: the picture, its rotation and its media time are set from
 * outside, painting turns the picture about the view's centre, and a left press emits the stored
 * time.
 */
#include "thumbnails/clicked_image_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/localization.h"

namespace thumbnails {

QString hintTimeText(int64_t seconds) {
  // Hours are not wrapped, so 3725 seconds gives 01:02:05 and 360000 gives 100:00:00.
  return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                           static_cast<long long>(seconds % 3600 / 60),
                           static_cast<long long>(seconds % 60));
}

ClickedImageView::ClickedImageView(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setTime(0);
}

void ClickedImageView::setImage(const QImage& image, int rotation) {
  image_ = image;
  rotation_ = rotation;
  update();
}

void ClickedImageView::setTime(float seconds) {
  time_ = seconds;
  // Negative times are named as zero and the fraction is cut off, so 61.9 reads 00:01:01.
  setAccessibleName(platform::localizedFormat(
      "Seek to %@", hintTimeText(static_cast<int64_t>(seconds > 0 ? seconds : 0))));
}

void ClickedImageView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Turn about the view's centre, then draw the picture centred: for a
  // quarter turn the picture's width lies along the view's height.
  const bool quarter = rotation_ % 180 != 0;
  // Example: rotation 90 in a 100×200 view draws a 200×100 rectangle, which fills the view once
  // turned.
  const QSizeF drawn = quarter ? QSizeF(height(), width()) : QSizeF(size());
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(rotation_);
  p.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), image_);
}

void ClickedImageView::mousePressEvent(QMouseEvent* event) {
  QAbstractButton::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) emit imageClicked(time_);
}

}  // namespace thumbnails
