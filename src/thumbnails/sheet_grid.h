#pragma once
// The geometry of a sheet of thumbnails: columns and rows of equal cells with
// a gap (the border) between them and around them, in points, y growing
// downwards. The preview sheet computes it for the screen and the video
// (`previewSheetGrid`); the contact-sheet command for its own options. Both
// place cells, time labels and the position marker through it, and start
// their batch with `startSheetRetriever`.
//
// Threads: plain values and functions, any thread.

#include <cstdint>
#include <memory>
#include <string>

#include "thumbnails/frame_listener.h"
#include "thumbnails/thumbnail_retriever.h"

namespace thumbnails {

struct SheetPoint {
  int x = 0;
  int y = 0;
  bool operator==(const SheetPoint&) const = default;
};

struct SheetGrid {
  int columns = 1;
  int rows = 1;
  int cellWidth = 0;  // as displayed (already turned for rotations of 90 and 270)
  int cellHeight = 0;
  int border = 0;

  int count() const { return columns * rows; }
  // Top-left corner of the cell at `index` (row by row).
  SheetPoint cellOrigin(int index) const;
  // Top-left corner of the time label of the cell at `index`: in the cell's
  // bottom-right corner, 3 points in from both edges.
  SheetPoint timeLabelOrigin(int index, int labelWidth, int labelHeight) const;
  // The whole sheet: every cell with the border between and around them.
  int contentWidth() const { return columns * (cellWidth + border) + border; }
  int contentHeight() const { return rows * (cellHeight + border) + border; }
  bool operator==(const SheetGrid&) const = default;
};

// The picture is near-square: 1/1.35 < aspect < 1.35.
bool isNearSquare(double aspect);

// The preview sheet's grid for a screen whose visible area is `screenWidth` ×
// `screenHeight` points and a picture of `width` × `height` as displayed, by
// "ThumbnailSize" (0 Small, 1 Normal, 2 Large; other values are taken as
// Large). Columns and rows are at least 1, cells at least 1 × 1.
SheetGrid previewSheetGrid(int screenWidth, int screenHeight, std::int64_t sizeIndex, int width,
                           int height);

// Where the position marker stands for `curTime` on a sheet of `grid` cells
// spread evenly over `duration` seconds: between the last cell whose time
// (i + ½)·duration/n is not after `curTime` and the next one; after the last
// cell of the last row when all are. `top` is its upper end; it runs down
// `grid.cellHeight` points.
SheetPoint markerPosition(const SheetGrid& grid, double duration, double curTime);
// The number of cells whose time is not after `curTime` (0 … count).
int cellsBefore(const SheetGrid& grid, double duration, double curTime);

// The decoders' output size in pixels for cells of the grid at `scale` pixels
// per point: the stored orientation, so width and height are swapped for a
// rotation of 90 or 270 degrees.
void sheetPixelSize(const SheetGrid& grid, double scale, int rotation, int& width, int& height);

// A started batch of `grid.count()` thumbnails of `path` (UTF-8) at the
// grid's cell size for `scale` and `rotation`, delivered to `listener`; none
// when the retriever refused to start. The listener must outlive the
// retriever's `stop`.
std::unique_ptr<ThumbnailRetriever> startSheetRetriever(const std::string& path,
                                                        const SheetGrid& grid, double scale,
                                                        int rotation, FrameListener* listener);

}  // namespace thumbnails
