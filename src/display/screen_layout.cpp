/*
 * Checks the screen list, taking its first entry as main, for any other screen stacked above it.
 */
#include "display/screen_layout.h"

namespace display {

bool canMoveAcrossMenuBar(const std::vector<ScreenGeometry>& screens) {
  if (screens.empty()) return false;
  const QRectF& main = screens.front().frame;
  for (std::size_t i = 1; i < screens.size(); ++i) {
    const QRectF& frame = screens[i].frame;
    // Example: with the main top at 0, a frame at y −1080 with height 1080 has its bottom at 0,
    // which is ≤ 1, so the result is true.
    if (frame.y() + frame.height() <= main.y() + 1) return true;
  }
  return false;
}

}  // namespace display
