/*
 * Computes the preview sheet's layout from the screen size, the size preference and the picture's
 * aspect. previewSheetGrid picks the columns, border and cell size, the point helpers turn a cell
 * index or the playing time into positions, and startSheetRetriever sizes and starts a
 * ThumbnailRetriever that makes one picture per cell. Cells run row by row, with a border before
 * each column and each row.
 */
#include "thumbnails/sheet_grid.h"

#include <algorithm>

namespace thumbnails {
namespace {

// Indexed by "ThumbnailSize": Small, Normal, Large.
constexpr int kColumnsNearSquare[] = {8, 7, 6};
constexpr int kColumnsOther[] = {7, 6, 5};
constexpr int kMarginNearSquare[] = {180, 200, 220};
constexpr int kMarginOther[] = {160, 160, 160};
constexpr int kBorder[] = {8, 10, 12};

// Space kept free above and below the rows.
constexpr int kVerticalReserve = 20;

}  // namespace

SheetPoint SheetGrid::cellOrigin(int index) const {
  // A column count of zero or below is taken as one, so the division never divides by zero. With 7
  // columns, border 10 and a 200x112 cell, index 9 is column 2, row 1, at (430, 132).
  const int c = columns > 0 ? columns : 1;
  const int column = index % c;
  const int row = index / c;
  return {border + column * (cellWidth + border), border + row * (cellHeight + border)};
}

SheetPoint SheetGrid::timeLabelOrigin(int index, int labelWidth, int labelHeight) const {
  const SheetPoint cell = cellOrigin(index);
  // The label sits in the cell's lower-right corner, 3 points in from both edges.
  return {cell.x + cellWidth - labelWidth - 3, cell.y + cellHeight - labelHeight - 3};
}

// An aspect strictly between 1/1.35 (about 0.74) and 1.35 counts as near square: 4:3 (1.33) does,
// 16:9 (1.78) does not.
bool isNearSquare(double aspect) { return aspect > 1 / 1.35 && aspect < 1.35; }

SheetGrid previewSheetGrid(int screenWidth, int screenHeight, std::int64_t sizeIndex, int width,
                           int height) {
  // Size values outside 0..2 use the Large column.
  const int s = sizeIndex >= 0 && sizeIndex <= 2 ? static_cast<int>(sizeIndex) : 2;
  // A picture that has not said its size is taken as 16:9.
  const double aspect = width > 0 && height > 0 ? static_cast<double>(width) / height : 16.0 / 9.0;
  const bool square = isNearSquare(aspect);
  SheetGrid grid;
  int columns = square ? kColumnsNearSquare[s] : kColumnsOther[s];
  const int margin = square ? kMarginNearSquare[s] : kMarginOther[s];
  grid.border = kBorder[s];

  // A 1920x1080 screen at Normal with 16:9 pictures has 6 columns, margin 160 and border 10: base
  // (1920-160-60)/6 = 283, cell height 283/1.78 = 159, and rows (1080-20-10)/169 = 6.
  const int base = (screenWidth - margin - grid.border * columns) / columns;
  if (aspect > 1) {
    grid.cellWidth = base;
    grid.cellHeight = static_cast<int>(base / aspect);
  } else {
    grid.cellHeight = base;
    grid.cellWidth = static_cast<int>(base * aspect);
    // Tall pictures: as many columns as fill four fifths of the screen, and
    // never more than the screen holds (a needle of a picture has cells a
    // point wide).
    const int cell = std::max(grid.cellWidth, 1);
    // For a 9:16 picture at Normal the cell is 159x283, so 1920*0.8/159 = 9 columns; the screen
    // cap of (1920-10)/169 = 11 leaves 9.
    columns = static_cast<int>(screenWidth * 0.8 / cell);
    columns = std::min(columns, std::max((screenWidth - grid.border) / (cell + grid.border), 1));
  }
  grid.cellWidth = std::max(grid.cellWidth, 1);
  grid.cellHeight = std::max(grid.cellHeight, 1);
  const int rows =
      (screenHeight - kVerticalReserve - grid.border) / (grid.border + grid.cellHeight);
  grid.columns = std::max(columns, 1);
  grid.rows = std::max(rows, 1);
  return grid;
}

// Counts the cells whose middle time lies at or before curTime. With 36 cells over 3600 s each
// step is 100 s, so at 260 s the middles at 50, 150 and 250 pass and k is 3.
int cellsBefore(const SheetGrid& grid, double duration, double curTime) {
  const int n = std::max(grid.count(), 1);
  const double step = duration / n;
  int k = 0;
  while (k < n && (k + 0.5) * step <= curTime) ++k;
  return k;
}

SheetPoint markerPosition(const SheetGrid& grid, double duration, double curTime) {
  const int n = std::max(grid.count(), 1);
  const int columns = std::max(grid.columns, 1);
  const int k = cellsBefore(grid, duration, curTime);
  int row = k / columns;
  int column = k % columns;
  // Past the last cell's middle the marker goes after the last column of the last row instead of
  // onto a new row.
  if (k == n) {
    column = columns;
    row = std::max(grid.rows, 1) - 1;
  }
  // x falls half a border before the cell's left edge, in the middle of the gap before it.
  return {grid.border / 2 + (grid.cellWidth + grid.border) * column,
          (grid.cellHeight + grid.border) * row + grid.border};
}

void sheetPixelSize(const SheetGrid& grid, double scale, int rotation, int& width, int& height) {
  const int w = static_cast<int>(grid.cellWidth * scale);
  const int h = static_cast<int>(grid.cellHeight * scale);
  // At 90 or 270 the requested size swaps width and height: a 159x283 cell at scale 2 asks for
  // 566x318.
  const bool quarter = rotation == 90 || rotation == 270;
  width = std::max(quarter ? h : w, 1);
  height = std::max(quarter ? w : h, 1);
}

std::unique_ptr<ThumbnailRetriever> startSheetRetriever(const std::string& path,
                                                        const SheetGrid& grid, double scale,
                                                        int rotation, FrameListener* listener) {
  auto retriever = std::make_unique<ThumbnailRetriever>();
  retriever->setFrameListener(listener);
  retriever->setPath(path);
  int width = 0;
  int height = 0;
  sheetPixelSize(grid, scale, rotation, width, height);
  retriever->setSize(width, height);
  retriever->setCount(grid.count());
  // A retriever that fails to start is discarded and nullptr is returned.
  if (!retriever->start()) return nullptr;
  return retriever;
}

}  // namespace thumbnails
