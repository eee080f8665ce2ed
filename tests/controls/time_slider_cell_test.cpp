/*
 * Checks TimeSliderCell's tracking state and knob-inset rectangle, and HudSlider's marks. Tracking
 * steps run in order through startTracking, continueTracking and stopTracking, with isDragging
 * read after each step. The rectangle is read from the view given at construction. The marks are
 * found by comparing grabbed pixels with a grab made before any mark was set.
 */
#include "controls/time_slider_cell.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <limits>
#include <memory>
#include <string>

#include "controls/hud_slider.h"

namespace {

using controls::TimeSliderCell;

// Steps: S start, C continue, X stop; `dragging` is isDragging after each step.
TEST(TimeSliderCellTest, DraggingStartsOnTheSecondMoveAndEndsWithTheTracking) {
  // A drag needs a press and then two moves; a stop ends it, and a new press starts the count
  // again.
  struct Row {
    const char* name;
    std::string steps;
    std::string dragging;
  };
  const Row rows[] = {
      {"press only", "S", "0"},
      {"press and one move is not a drag", "SC", "00"},
      {"second move makes a drag", "SCC", "001"},
      {"later moves keep the drag", "SCCCC", "00111"},
      {"release ends the drag", "SCCCX", "00110"},
      {"click right after a drag is a click", "SCCXSX", "001000"},
      {"a new tracking needs two moves again", "SCCXSCC", "0010001"},
      {"moves without a press are no drag", "CCC", "000"},
      {"moves after the release are no drag", "SCCXCC", "001000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TimeSliderCell cell;
    std::string seen;
    for (char step : row.steps) {
      if (step == 'S') cell.startTracking();
      if (step == 'C') cell.continueTracking();
      if (step == 'X') cell.stopTracking();
      seen += cell.isDragging() ? '1' : '0';
    }
    EXPECT_EQ(seen, row.dragging);
  }
}

// The knob leaves 7 points on each side, so x is 10 + 7 = 17 and the width is 300 - 14 = 286; at
// width 10 the width would be -4 and is held at 0.
TEST(TimeSliderCellTest, EffectiveRectLeavesTheKnobHalfWidthOnEachSide) {
  QWidget parent;
  auto* slider = new QWidget(&parent);
  slider->setGeometry(10, 20, 300, 16);
  TimeSliderCell cell(slider);
  EXPECT_EQ(cell.effectiveRect(), QRectF(17, 20, 286, 16));

  slider->setGeometry(10, 20, 10, 16);
  EXPECT_EQ(cell.effectiveRect(), QRectF(17, 20, 0, 16)) << "never a negative width";

  delete slider;
  // Once the view is deleted the cell gives a null rectangle, as a cell made without a view does.
  EXPECT_TRUE(cell.effectiveRect().isNull()) << "the view is gone";
  EXPECT_TRUE(TimeSliderCell().effectiveRect().isNull());
}

}  // namespace

namespace {

TEST(HudSliderMarks, TheLoopIsShadedBetweenItsEndsAndChaptersAreTicked) {
  QWidget parent;
  parent.resize(220, 30);
  controls::HudSlider slider(&parent);
  slider.setGeometry(0, 0, 214, 18);  // a 200-pixel track from x = 7
  slider.setRange(0, 100);
  slider.setDoubleValue(0);
  const QImage plain = slider.grab().toImage();
  // Whether the slider at `value`, `dy` from the track's middle, is drawn
  // other than without marks, and with more red than blue in the change.
  auto marked = [&](double value, int dy) {
    // The range 0 to 100 spans a 200-point track from x 7, so value v sits at x = 7 + 2v, which
    // puts 50 at 107.
    const QPoint p(7 + static_cast<int>(2 * value), slider.height() / 2 + dy);
    const QColor now = slider.grab().toImage().pixelColor(p), before = plain.pixelColor(p);
    return now != before && now.red() - before.red() >= now.blue() - before.blue();
  };
  EXPECT_FALSE(marked(50, -4));

  slider.setMarkedRange(40, 60);
  EXPECT_TRUE(marked(50, -4)) << "shaded inside the loop";
  EXPECT_FALSE(marked(80, -4)) << "not beyond its end";
  // Only the start set: its end bar alone, no shade.
  slider.setMarkedRange(40, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(marked(40, -5));
  EXPECT_FALSE(marked(50, -4));

  slider.setTicks({25});
  // The tick at value 25 lands at x 57, and x 67, 10 points further on, must stay untouched.
  const QPoint tick(7 + 50, slider.height() / 2 + 4), beside(7 + 60, slider.height() / 2 + 4);
  EXPECT_NE(slider.grab().toImage().pixelColor(tick), plain.pixelColor(tick)) << "a tick";
  EXPECT_EQ(slider.grab().toImage().pixelColor(beside), plain.pixelColor(beside));
}

}  // namespace
