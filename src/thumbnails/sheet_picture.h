#pragma once
// A sheet of thumbnails as one picture: the grid's cells on a dark
// background, each with a drop shadow and its time ("hh:mm:ss") in its
// bottom-right corner, and the writing of that picture as a PNG file that
// replaces an older one only once it is whole. The contact-sheet command and
// the preview sheet's "Save…" share it, so both write the same kind of
// picture.
//
// Threads: any thread with a QGuiApplication (fonts); no widgets.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "thumbnails/sheet_grid.h"

namespace thumbnails {

struct SheetCellPicture {
  int place = 0;             // index in the grid, row by row
  QImage image;              // as stored: turned by `rotation` when drawn
  int rotation = 0;          // degrees clockwise: 0, 90, 180 or 270
  std::int64_t seconds = 0;  // the time shown in the cell's corner
};

// The picture of `grid` with `cells` drawn in their places, one point a pixel;
// places without a cell stay background. Null when the picture cannot be
// allocated.
QImage drawSheetPicture(const SheetGrid& grid, const std::vector<SheetCellPicture>& cells);

// `sheet` as PNG bytes; empty when it cannot be encoded.
QByteArray encodeSheetPng(const QImage& sheet);

// Writes `bytes` to a temporary file beside `path` (the file system's bytes)
// and renames it over `path`, so a failed write leaves what stood there.
// Empty on success, else why it failed.
QString writeFileReplacing(const QByteArray& path, const QByteArray& bytes);

}  // namespace thumbnails
