#pragma once
// What the window geometry needs to know about the window and the screens,
// gathered by the window (or a test) and passed in by value, so that the
// fitting and zoom arithmetic needs no real window or screen.
//
// Coordinates are Qt's global screen coordinates: origin at the top-left of
// the primary screen, y growing downwards, sizes in device-independent
// pixels. Every rule of the geometry is written so that it means on screen
// what it means in a y-up coordinate system ("keep the top edge", centring,
// staying inside the visible frame); the headers that use this struct say how.

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

namespace display {

// One screen: its whole area and the part windows may use (without panels,
// docks and the menu bar), as QScreen::geometry() and availableGeometry().
struct ScreenGeometry {
  QRectF frame;
  QRectF visibleFrame;
};

struct WindowEnvironment {
  // The smallest content size the window accepts.
  QSizeF contentMinSize{480, 360};
  // Every screen; the first is the main (primary) screen.
  std::vector<ScreenGeometry> screens;
  // The window's frame now; used when a request comes without a frame.
  QRectF currentFrame;
  // The video layer's original (format) aspect ratio; <= 0 when unknown.
  double originalAspectRatio = -1;
  // Frame <-> content rectangle of the window. Null means equal, which is
  // right for the frameless player window.
  std::function<QRectF(const QRectF&)> contentRectForFrame;
  std::function<QRectF(const QRectF&)> frameRectForContent;

  QRectF contentRect(const QRectF& frame) const {
    return contentRectForFrame ? contentRectForFrame(frame) : frame;
  }
  QRectF frameRect(const QRectF& content) const {
    return frameRectForContent ? frameRectForContent(content) : content;
  }
};

}  // namespace display
