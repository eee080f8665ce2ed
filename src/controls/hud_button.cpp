/*
 * Paints each HudButton glyph as vector shapes around the widget's centre, in one ink colour
 * picked from the enabled and pressed state. setLevel and setTurned repaint only when the value
 * actually changes. paintEvent turns the painter a quarter turn when turned_ is set. It then
 * either gathers filled shapes into one path drawn at the end (play, previous, next) or strokes
 * outlines directly and returns early (every other glyph). The check state picks the alternate
 * face for the play, volume, auxiliary, full-screen and fill-screen glyphs.
 */
#include "controls/hud_button.h"

#include <QPainter>
#include <QPainterPath>

namespace controls {

HudButton::HudButton(Glyph glyph, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(accessibleName);
  setToolTip(accessibleName);
  // The size is fixed at the 26x24 sizeHint.
  setFixedSize(sizeHint());
  setCursor(Qt::ArrowCursor);
}

void HudButton::setLevel(int level) {
  if (level == level_) return;
  level_ = level;
  update();
}

void HudButton::setTurned(bool turned) {
  if (turned == turned_) return;
  turned_ = turned;
  update();
}

void HudButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Disabled draws faintest, held down draws half-transparent, and otherwise the glyph is
  // near-opaque light grey.
  const QColor ink = !isEnabled() ? QColor(255, 255, 255, 70)
                     : isDown()   ? QColor(255, 255, 255, 150)
                                  : QColor(235, 235, 235);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // For the 26x24 rect, center() is (12, 11), so c is (12.5, 11.5).
  const QPointF c = rect().center() + QPointF(0.5, 0.5);
  if (turned_) {
    // The rotation is about c, so the glyph turns in place.
    p.translate(c);
    p.rotate(90);
    p.translate(-c);
  }
  QPainterPath path;
  // The triangle's vertical base is at x and is 12 pixels tall. Its tip lies 9 pixels away in the
  // direction of `dir` (+1 right, −1 left).
  auto triangle = [&](qreal x, qreal dir) {
    path.moveTo(x, c.y() - 6);
    path.lineTo(x + dir * 9, c.y());
    path.lineTo(x, c.y() + 6);
    path.closeSubpath();
  };
  switch (glyph_) {
    case Glyph::kPlay:
      if (isChecked()) {  // playing: the pause bars
        path.addRect(c.x() - 6, c.y() - 7, 4, 14);
        path.addRect(c.x() + 2, c.y() - 7, 4, 14);
      } else {
        // The base at c.x − 4 and the tip at c.x + 5 keep the triangle about centred.
        triangle(c.x() - 4, 1);
      }
      break;
    case Glyph::kPrevious:
      path.addRect(c.x() - 7, c.y() - 6, 2, 12);
      // The base is at c.x + 4 and the tip at c.x − 5, pointing left towards the bar at c.x − 7.
      triangle(c.x() + 4, -1);
      break;
    case Glyph::kNext:
      path.addRect(c.x() + 5, c.y() - 6, 2, 12);
      triangle(c.x() - 4, 1);
      break;
    case Glyph::kVolume: {
      // The speaker is filled and drawn at once, because the rest of this glyph is stroked with
      // another pen and no brush.
      path.addRect(c.x() - 8, c.y() - 3, 4, 6);
      path.moveTo(c.x() - 4, c.y() - 3);
      path.lineTo(c.x() + 1, c.y() - 7);
      path.lineTo(c.x() + 1, c.y() + 7);
      path.lineTo(c.x() - 4, c.y() + 3);
      path.closeSubpath();
      p.drawPath(path);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
      if (isChecked()) {  // muted
        p.drawLine(QPointF(c.x() + 3, c.y() - 3), QPointF(c.x() + 8, c.y() + 3));
        p.drawLine(QPointF(c.x() + 3, c.y() + 3), QPointF(c.x() + 8, c.y() - 3));
      } else {
        // Wave n has radius 3 + 3n, so the radii are 3, 6 and 9 at level 3. The angles are in
        // sixteenths of a degree: −50° spanning 100°, an arc on the right side. Level 0 draws no
        // waves.
        for (int wave = 0; wave < level_; ++wave) {
          const qreal r = 3 + 3 * wave;
          p.drawArc(QRectF(c.x() + 1 - r, c.y() - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
        }
      }
      return;
    }
    case Glyph::kAuxiliary: {  // a chevron: up to unfold the row, down to fold it
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // Checked puts the middle point 3 pixels below the ends; unchecked puts it 3 pixels above.
      const qreal d = isChecked() ? 3 : -3;
      p.drawPolyline(QPolygonF{QPointF(c.x() - 6, c.y() - d), QPointF(c.x(), c.y() + d),
                               QPointF(c.x() + 6, c.y() - d)});
      return;
    }
    case Glyph::kFullScreen: {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.6));
      const bool inward = isChecked();  // leaving: the corners point inwards
      const qreal r = 7, a = 4;
      for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
          const QPointF corner(c.x() + sx * r, c.y() + sy * r);
          // The corners lie 7 pixels out from c. With inward, each 4-pixel arm runs from the
          // corner towards the centre; otherwise it runs away from it.
          const qreal dx = inward ? sx * a : -sx * a, dy = inward ? sy * a : -sy * a;
          p.drawLine(corner, corner - QPointF(dx, 0));
          p.drawLine(corner, corner - QPointF(0, dy));
        }
      }
      return;
    }
    case Glyph::kFillScreen: {  // a frame with a double arrow across it
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.4));
      p.drawRect(QRectF(c.x() - 8, c.y() - 6, 16, 12));
      // Checked puts the tips at ±2 with the heads' backs at ±5, so the heads point inwards.
      // Unchecked uses ±6 and ±3, so they point outwards.
      const qreal tip = isChecked() ? 2 : 6, back = isChecked() ? 5 : 3;
      p.drawLine(QPointF(c.x() - tip, c.y()), QPointF(c.x() + tip, c.y()));
      for (int s : {-1, 1}) {
        p.drawLine(QPointF(c.x() + s * tip, c.y()), QPointF(c.x() + s * back, c.y() - 2.5));
        p.drawLine(QPointF(c.x() + s * tip, c.y()), QPointF(c.x() + s * back, c.y() + 2.5));
      }
      return;
    }
    case Glyph::kMenu: {  // three bars
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
      for (int row = -1; row <= 1; ++row) {
        // The bars are at 4 pixels below, at and above the centre.
        p.drawLine(c + QPointF(-5, 4 * row), c + QPointF(5, 4 * row));
      }
      return;
    }
    case Glyph::kClose:
    case Glyph::kMinimize:
    case Glyph::kZoom: {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
      const qreal r = 4.5;
      if (glyph_ == Glyph::kClose) {
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
      } else if (glyph_ == Glyph::kMinimize) {
        p.drawLine(c + QPointF(-r, r), c + QPointF(r, r));
      } else {
        p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
      }
      return;
    }
  }
  // Only the play, previous and next glyphs get here; every other case returns after stroking its
  // own shapes.
  p.drawPath(path);
}

}  // namespace controls
