// The geometry of a sheet of thumbnails: the preview sheet's grid for a screen
// and a video, where its cells and labels go, where the position marker
// stands, and the decoders' pixel size.
#include "thumbnails/sheet_grid.h"

#include <gtest/gtest.h>

namespace {

using thumbnails::SheetGrid;
using thumbnails::SheetPoint;

std::string describe(const SheetGrid& g) {
  return std::to_string(g.columns) + "x" + std::to_string(g.rows) + " cells of " +
         std::to_string(g.cellWidth) + "x" + std::to_string(g.cellHeight) + " border " +
         std::to_string(g.border);
}

TEST(SheetGridTest, ThePreviewGridFollowsTheScreenThePictureAndTheSize) {
  struct Row {
    const char* name;
    int screenWidth, screenHeight;
    std::int64_t size;
    int width, height;
    SheetGrid want;
  };
  // clang-format off
  const Row rows[] = {
      // (1440 - 160 - 5·12) / 5 = 244; 244 / (16/9) = 137; (900 - 20 - 12) / 149 = 5.
      {"16:9 large on 1440x900", 1440, 900, 2, 1920, 1080, {5, 5, 244, 137, 12}},
      // Near-square: 7 columns, margin 200, border 10; (1440 - 200 - 70) / 7 = 167.
      {"4:3 normal on 1440x900", 1440, 900, 1, 640, 480, {7, 6, 167, 125, 10}},
      // Tall: the columns fill 80 % of the width: 1152 / 137 = 8.
      {"portrait large on 1440x900", 1440, 900, 2, 1080, 1920, {8, 3, 137, 244, 12}},
      // Square and tall: (1920 - 180 - 64) / 8 = 209, then 1536 / 209 = 7.
      {"square small on 1920x1080", 1920, 1080, 0, 500, 500, {7, 4, 209, 209, 8}},
      {"16:9 normal on 1920x1080", 1920, 1080, 1, 1280, 720, {6, 6, 283, 159, 10}},
      // 1.35 itself is not near-square.
      {"aspect 1.35 exactly", 1440, 900, 2, 135, 100, {5, 4, 244, 180, 12}},
      {"just under 1.35 is near-square", 1440, 900, 2, 134, 100, {6, 5, 191, 142, 12}},
      // Values the program does not offer are taken as Large.
      {"size 7 as large", 1440, 900, 7, 1920, 1080, {5, 5, 244, 137, 12}},
      {"size -1 as large", 1440, 900, -1, 1920, 1080, {5, 5, 244, 137, 12}},
      // A picture that has not said its size is taken as 16:9.
      {"unknown picture size", 1440, 900, 2, 0, 0, {5, 5, 244, 137, 12}},
      // A screen too small for any cell still gives a grid of whole cells.
      {"tiny screen", 200, 100, 2, 1920, 1080, {5, 5, 1, 1, 12}},
      // A needle of a picture: no more columns than the screen holds.
      {"extreme tall picture", 1440, 900, 2, 1, 1000, {109, 3, 1, 244, 12}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SheetGrid got = thumbnails::previewSheetGrid(row.screenWidth, row.screenHeight, row.size,
                                                       row.width, row.height);
    EXPECT_EQ(got, row.want) << describe(got) << " / want " << describe(row.want);
  }
}

TEST(SheetGridTest, CellsAndLabelsArePlacedRowByRowWithTheBorderAround) {
  const SheetGrid grid{5, 5, 244, 137, 12};
  EXPECT_EQ(grid.count(), 25);
  EXPECT_EQ(grid.cellOrigin(0), (SheetPoint{12, 12}));
  EXPECT_EQ(grid.cellOrigin(4), (SheetPoint{12 + 4 * 256, 12}));
  EXPECT_EQ(grid.cellOrigin(6), (SheetPoint{12 + 256, 12 + 149}));
  EXPECT_EQ(grid.cellOrigin(24), (SheetPoint{12 + 4 * 256, 12 + 4 * 149}));
  EXPECT_EQ(grid.contentWidth(), 5 * 256 + 12);
  EXPECT_EQ(grid.contentHeight(), 5 * 149 + 12);
  // The label ends 3 points inside the cell's bottom-right corner.
  EXPECT_EQ(grid.timeLabelOrigin(6, 60, 16),
            (SheetPoint{12 + 256 + 244 - 60 - 3, 12 + 149 + 137 - 16 - 3}));
}

TEST(SheetGridTest, TheMarkerStandsBetweenTheCellsAroundThePosition) {
  // 25 cells over 100 s: cell i shows (i + ½)·4 s.
  const SheetGrid grid{5, 5, 244, 137, 12};
  struct Row {
    const char* name;
    double curTime;
    int cellsBefore;
    SheetPoint top;
  };
  const Row rows[] = {
      {"at the start: left of the first cell", 0, 0, {6, 12}},
      {"just before the first cell's time", 1.99, 0, {6, 12}},
      {"at the first cell's time: after it", 2.0, 1, {6 + 256, 12}},
      {"in the middle: after cell 12, third row", 50, 13, {6 + 3 * 256, 2 * 149 + 12}},
      {"at the end of a row: before the next row's first", 21, 5, {6, 149 + 12}},
      {"after the last cell's time: right of the last cell", 98.5, 25, {6 + 5 * 256, 4 * 149 + 12}},
      {"at the end", 100, 25, {6 + 5 * 256, 4 * 149 + 12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(thumbnails::cellsBefore(grid, 100, row.curTime), row.cellsBefore);
    const SheetPoint top = thumbnails::markerPosition(grid, 100, row.curTime);
    EXPECT_EQ(top, row.top) << top.x << "," << top.y;
  }
  // No duration known: every cell time is 0, all lie before the position.
  EXPECT_EQ(thumbnails::cellsBefore(grid, 0, 0), 25);
}

TEST(SheetGridTest, TheDecodersGetTheStoredOrientationAtTheScreensScale) {
  const SheetGrid grid{5, 5, 244, 137, 12};
  struct Row {
    const char* name;
    double scale;
    int rotation;
    int width, height;
  };
  const Row rows[] = {{"1x", 1.0, 0, 244, 137},
                      {"2x", 2.0, 0, 488, 274},
                      {"1.5x truncated", 1.5, 180, 366, 205},
                      {"turned a quarter", 2.0, 90, 274, 488},
                      {"turned three quarters", 1.0, 270, 137, 244}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int width = 0, height = 0;
    thumbnails::sheetPixelSize(grid, row.scale, row.rotation, width, height);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(height, row.height);
  }
}

}  // namespace
