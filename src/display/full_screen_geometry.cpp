#include "display/full_screen_geometry.h"

#include <cmath>

namespace display {

QString fillScreenButtonMode(QSizeF viewSize, double aspect) {
  return viewSize.width() <= aspect * viewSize.height() ? QStringLiteral("UB")
                                                        : QStringLiteral("LR");
}

QRectF frameForLeavingFullScreen(const QRectF& before, const QRectF& visibleFrame) {
  if (before.intersects(visibleFrame)) return before;
  QRectF centred(QPointF(), before.size());
  centred.moveCenter(visibleFrame.center());
  return centred;
}

QRectF frameForEnteringFullScreen(const QRectF& screenFrame, QSizeF size) {
  return {screenFrame.x() + std::floor((screenFrame.width() - size.width()) / 2),
          screenFrame.y() + std::floor((screenFrame.height() - size.height()) / 2), size.width(),
          size.height()};
}

}  // namespace display
