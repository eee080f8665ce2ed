#include "display/software_presenter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <cmath>
#include <cstring>

#include "display/software_renderer.h"

namespace display {
namespace {

// Every so long, the rows kept aside become those paints of a part used
// since; the others are let go.
constexpr qint64 kHotRowsKeptMs = 2000;

// The rows of the view `region` touches, in device pixels, as a band as wide
// as the view.
QRect rowsOf(const QRegion& region, qreal ratio, QSize pixels) {
  const QRect bounds = region.boundingRect();
  const int top = std::max(0, static_cast<int>(std::floor(bounds.top() * ratio)));
  const int bottom =
      std::min(pixels.height(), static_cast<int>(std::ceil((bounds.bottom() + 1) * ratio)));
  return {0, top, pixels.width(), std::max(0, bottom - top)};
}

}  // namespace

SoftwarePresenter::SoftwarePresenter(SoftwareRenderer& renderer) : renderer_(renderer) {
  scratchRelease_.setSingleShot(true);
  scratchRelease_.setInterval(1000);
  QObject::connect(&scratchRelease_, &QTimer::timeout, [this] { scratch_ = QImage(); });
}

QImage* SoftwarePresenter::directTarget(QPainter& painter, QSize pixels, QPoint* origin) {
  QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  const QTransform toDevice = painter.deviceTransform();
  if (!device || device->devType() != QInternal::Image || toDevice.type() > QTransform::TxScale) {
    return nullptr;
  }
  auto* store = static_cast<QImage*>(device);
  const QImage::Format format = store->format();
  *origin = toDevice.map(QPointF(0, 0)).toPoint();
  const bool engineFormat =
      format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
  const bool wholeRows = origin->x() == 0 && pixels.width() == store->width() && origin->y() >= 0 &&
                         origin->y() + pixels.height() <= store->height();
  return engineFormat && wholeRows ? store : nullptr;
}

bool SoftwarePresenter::paint(QWidget& view, const QRegion& region) {
  QPainter painter(&view);
  const qreal ratio = view.devicePixelRatio();
  const QSize pixels = view.size() * ratio;
  if (pixels != pixels_) {
    pixels_ = pixels;
    forgetCleanRows();
  }
  QPoint origin;
  QImage* store = directTarget(painter, pixels, &origin);
  const bool whole = (QRegion(view.rect()) - region).isEmpty();
  if (store && whole) {
    painter.end();
    uchar* first = store->bits() + origin.y() * store->bytesPerLine();
    if (!renderer_.drawInto(first, pixels, store->bytesPerLine())) return false;
    if (!hot_.isEmpty() && turn_.elapsed() > kHotRowsKeptMs) {
      // Only the rows used since the last turn stay.
      hot_ = used_;
      used_ = QRect();
      turn_.restart();
      if (hot_.isEmpty()) clean_ = QImage();
    }
    keepCleanRows(*store, origin.y());
    return true;
  }
  // The video is opaque: its pixels replace what is there.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect rows = rowsOf(region, ratio, pixels);
  if (store && !clean_.isNull() && hot_.contains(rows)) {
    painter.drawImage(QRectF(0, rows.top() / ratio, view.width(), rows.height() / ratio), clean_,
                      QRectF(0, rows.top() - hot_.top(), rows.width(), rows.height()));
    used_ = used_.united(rows);
    return true;
  }
  if (scratch_.size() != pixels) scratch_ = frameImage(pixels);
  if (scratch_.isNull() || !renderer_.drawInto(scratch_.bits(), pixels, scratch_.bytesPerLine())) {
    return false;
  }
  painter.drawImage(view.rect(), scratch_);
  if (store) {
    // From now on these rows are kept aside at each frame, unless they are
    // most of the view: then keeping them costs nearly a frame.
    if (rows.height() <= pixels.height() / 4) {
      if (hot_.isEmpty()) turn_.start();
      hot_ = hot_.united(rows);
      used_ = used_.united(rows);
      keepCleanRows(scratch_, 0);
    }
    scratch_ = QImage();
  } else {
    scratchRelease_.start();
  }
  return true;
}

void SoftwarePresenter::keepCleanRows(const QImage& frame, int top) {
  if (hot_.isEmpty()) return;
  if (clean_.size() != hot_.size()) clean_ = QImage(hot_.size(), QImage::Format_RGB32);
  if (clean_.isNull()) return;
  const std::size_t rowBytes = static_cast<std::size_t>(hot_.width()) * 4;
  for (int y = 0; y < hot_.height(); ++y) {
    std::memcpy(clean_.scanLine(y), frame.constScanLine(top + hot_.top() + y), rowBytes);
  }
}

void SoftwarePresenter::forgetCleanRows() {
  hot_ = QRect();
  used_ = QRect();
  clean_ = QImage();
}

}  // namespace display
