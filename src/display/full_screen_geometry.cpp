/*
 * Picks the frame to restore after full screen, recentring it only when it no longer meets the
 * visible frame.
 */
#include "display/full_screen_geometry.h"

namespace display {

QRectF frameForLeavingFullScreen(const QRectF& before, const QRectF& visibleFrame) {
  if (before.intersects(visibleFrame)) return before;
  QRectF centred(QPointF(), before.size());
  centred.moveCenter(visibleFrame.center());
  return centred;
}

}  // namespace display
