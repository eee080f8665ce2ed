/*
 * Three one-line decisions: whether the first picture resizes the window, and which ratio a later
 * format announcement is fitted to.
 */
#include "display/display_start.h"

namespace display {

FirstDisplaySizing firstDisplaySizing(bool dontResizeWhenContinuousPlay, bool playbackFinalized) {
  // Continuous play keeps the size only if the previous playback was not finalized.
  return !dontResizeWhenContinuousPlay || playbackFinalized ? FirstDisplaySizing::kZoomToInitialSize
                                                            : FirstDisplaySizing::kKeepWindowSize;
}

double laterDisplayRatio(double frameAspectRatio, double letterboxFactor) {
  // Example: 16:9 (1.778) with k 1.25 gives about 1.422.
  return frameAspectRatio > 0 ? frameAspectRatio / letterboxFactor : -1;
}

double laterDisplayFitRatio(double ratio, double originalAspectRatio) {
  return ratio > 0 ? ratio : originalAspectRatio;
}

}  // namespace display
