#include "controls/time_slider_cell.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>

namespace {

using controls::TimeSliderCell;

// Steps: S start, C continue, X stop; `dragging` is isDragging after each step.
TEST(TimeSliderCellTest, DraggingStartsOnTheSecondMoveAndEndsWithTheTracking) {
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

TEST(TimeSliderCellTest, EffectiveRectLeavesTheKnobHalfWidthOnEachSide) {
  QWidget parent;
  auto* slider = new QWidget(&parent);
  slider->setGeometry(10, 20, 300, 16);
  TimeSliderCell cell(slider);
  EXPECT_EQ(cell.effectiveRect(), QRectF(17, 20, 286, 16));

  slider->setGeometry(10, 20, 10, 16);
  EXPECT_EQ(cell.effectiveRect(), QRectF(17, 20, 0, 16)) << "never a negative width";

  delete slider;
  EXPECT_TRUE(cell.effectiveRect().isNull()) << "the view is gone";
  EXPECT_TRUE(TimeSliderCell().effectiveRect().isNull());
}

}  // namespace
