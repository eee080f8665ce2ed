#pragma once
// The arithmetic of full screen: the frame the window returns to when it
// leaves full screen. Pure, any thread.
//
// Coordinates are Qt's (top-left origin, y down); centring is the same rule
// whichever way y points.

#include <QRectF>

namespace display {

// The frame to return to from full screen: `before` itself while it still
// meets the screen's visible frame, else `before` centred on the visible
// frame (its screen is gone or moved).
QRectF frameForLeavingFullScreen(const QRectF& before, const QRectF& visibleFrame);

}  // namespace display
