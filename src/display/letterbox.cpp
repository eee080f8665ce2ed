/*
 * Computes the letterbox factor from two preferences and converts ratios between the banded
 * picture and the video inside it.
 */
#include "display/letterbox.h"

#include <cmath>

namespace display {

double letterboxFactor(int mode, double height) {
  double factor = 1.0;
  if (mode == 1 || mode == 2) {
    // Example: height 0.2 gives k 1.2.
    factor = height + 1;
  } else if (mode == 3) {
    factor = 2 * height + 1;
  }
  // Example: mode 1 with height -1 gives 0, replaced by 1.
  return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

double frameAspectRatioFor(double ratio, double factor) { return ratio > 0 ? ratio * factor : -1; }

double videoAspectRatioFor(double ratio, double factor) {
  return ratio > 0 ? ratio / factor : ratio;
}

}  // namespace display
