#pragma once
// The one fitting operation every size and position of the player window goes
// through, and the screen a rectangle belongs to. Pure functions: they read
// only their arguments and may run on any thread.
//
// Coordinates are Qt's (top-left origin, y down; see window_environment.h).
// The placement rules keep their on-screen meaning:
//  - "keep the top edge" keeps the content's top, i.e. its y, unchanged;
//  - centring keeps the centre of the working rectangle;
//  - staying inside the visible frame limits x to [left, right - width] and
//    y to [top, bottom - height]. When the window is larger than the visible
//    frame, the left and the top edges win, so the window's own title bar and
//    buttons (at its top) stay reachable below the panels.

#include <QRectF>
#include <cstddef>
#include <optional>
#include <vector>

#include "display/window_environment.h"

namespace display {

// The mode is two byte-wide fields: the low byte chooses the size rule, the
// high byte the placement rule.
namespace fit_mode {
inline constexpr unsigned kSizeFitInside = 0x02;   // any other low byte: keep the diagonal
inline constexpr unsigned kPlaceKeepTop = 0x0200;  // any other high byte: centre, keep on screen
inline constexpr unsigned kKeepDiagonalCentred = 0x101;
inline constexpr unsigned kFitInsideCentred = 0x102;
inline constexpr unsigned kFitInsideKeepTop = 0x202;  // resizing with the pointer
}  // namespace fit_mode

// The index in `screens` of the screen whose frame has the largest
// intersection area with `rect`. Areas are compared as 32-bit floats and the
// earlier screen wins a tie. None when no screen's frame meets `rect` with a
// positive area (also when there are no screens).
std::optional<std::size_t> findScreenFor(const QRectF& rect,
                                         const std::vector<ScreenGeometry>& screens);

// Fits the window frame `frame` to the picture ratio `ratio` (width / height).
//
// 1. The working rectangle R is the content rectangle of `frame`, or of the
//    environment's current frame when `frame` has no positive size.
// 2. A ratio <= 0 (or not finite) is replaced by the original aspect ratio,
//    then by R's shape, then by the minimum size's shape.
// 3. Size: fit inside R (kSizeFitInside), or keep R's diagonal (computed in
//    32-bit floats, as the window server's own arithmetic).
// 4. The size is reduced to the content area of the visible frame of R's
//    screen (findScreenFor; the main screen when R lies on none; no limit
//    when there are no screens), keeping the ratio, and then raised to the
//    content minimum size, keeping the ratio (the minimum wins).
// 5. Placement: kPlaceKeepTop keeps R's left and top edges; otherwise the new
//    size is centred on R and the result kept inside that visible frame.
// Returns the window frame of the resulting content rectangle. Never fails.
QRectF calculateFrameFrom(const QRectF& frame, double ratio, unsigned mode,
                          const WindowEnvironment& environment);

}  // namespace display
