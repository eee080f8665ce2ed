/*
 * Checks canMoveAcrossMenuBar against a table of screen lists in which the first entry is the main
 * screen. The expected answer is true only when some later screen lies above the first one and
 * overlaps it by at most one pixel.
 */
#include "display/screen_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using display::canMoveAcrossMenuBar;
using display::ScreenGeometry;

// Gives both rectangles of a ScreenGeometry the same area, so these rows never tell the two apart.
ScreenGeometry screenAt(double x, double y, double width, double height) {
  return {QRectF(x, y, width, height), QRectF(x, y, width, height)};
}

TEST(ScreenLayout, CanMoveAcrossMenuBarWhenAScreenIsAboveTheMainOne) {
  const ScreenGeometry main = screenAt(0, 0, 1920, 1080);
  struct Row {
    std::string name;
    std::vector<ScreenGeometry> screens;
    bool expected;
  };
  // Qt's y points down: "above" is a smaller y.
  const std::vector<Row> rows = {
      {"no screens", {}, false},
      {"main screen alone", {main}, false},
      {"second right of it", {main, screenAt(1920, 0, 1280, 1024)}, false},
      {"second below it", {main, screenAt(0, 1080, 1280, 1024)}, false},
      {"second directly above", {main, screenAt(0, -1024, 1280, 1024)}, true},
      {"above and to the side", {main, screenAt(1920, -1200, 1600, 1200)}, true},
      {"overlapping by one pixel", {main, screenAt(0, -1023, 1280, 1024)}, true},
      {"overlapping by two pixels", {main, screenAt(0, -1022, 1280, 1024)}, false},
      {"third above", {main, screenAt(1920, 0, 1280, 1024), screenAt(0, -900, 1600, 900)}, true},
      // Only screens other than the first count, and only above the first.
      {"main itself above the second",
       {screenAt(0, -1080, 1920, 1080), screenAt(0, 0, 1920, 1080)},
       false},
      {"main not at the origin",
       {screenAt(0, 500, 1920, 1080), screenAt(0, -580, 1280, 1080)},
       true},
  };
  // Every row runs even after a failure, and the trace adds the row's name to any failed
  // expectation. In the one-pixel row, the second screen spans y from -1023 to 1, so it reaches
  // one pixel into the main screen.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(canMoveAcrossMenuBar(row.screens), row.expected);
  }
}

}  // namespace
