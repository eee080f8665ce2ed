#pragma once
// The arithmetic of full screen: the fill-screen button's mode and the frame
// the window returns to when it leaves full screen. Pure, any thread.
//
// Coordinates are Qt's (top-left origin, y down); centring is the same rule
// whichever way y points.

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace display {

// "UB" (bands above and below would be cropped) when the view is no wider
// than the picture at `aspect` would be, else "LR".
QString fillScreenButtonMode(QSizeF viewSize, double aspect);

// The frame to return to from full screen: `before` itself while it still
// meets the screen's visible frame, else `before` centred on the visible
// frame (its screen is gone or moved).
QRectF frameForLeavingFullScreen(const QRectF& before, const QRectF& visibleFrame);

// The frame for entering full screen: the screen's size at its origin plus
// the floored half of the difference (so whole pixels).
QRectF frameForEnteringFullScreen(const QRectF& screenFrame, QSizeF size);

}  // namespace display
