#pragma once
// Facts about the arrangement of the screens. Pure, any thread.
//
// Coordinates are Qt's (top-left origin, y down): a screen "above" the main
// screen has its bottom edge at or above the main screen's top edge.

#include <vector>

#include "display/window_environment.h"

namespace display {

// True when some screen other than the first (main) one lies above it: its
// bottom edge is no lower than one pixel below the main screen's top edge.
// Then a window may be dragged up across the main screen's top panel.
// False with fewer than two screens.
bool canMoveAcrossMenuBar(const std::vector<ScreenGeometry>& screens);

}  // namespace display
