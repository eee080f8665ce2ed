#pragma once
// The preview sheet's content view: it holds the grid's geometry and the
// cells placed in it, and draws the marker that shows where playback stands
// between two cells (a 3-point green line as high as a cell, with short ticks
// at both ends). Its y grows downwards from the top, as the grid's does.
//
// Keys: the arrows move a highlighted cell (drawn as a frame around it),
// Return or Enter asks for the highlighted cell's picture
// (`cellActivated`), Escape asks for the sheet to close (`closeRequested`).
//
// Threads: main thread only.

#include <QPoint>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include "thumbnails/sheet_grid.h"

namespace thumbnails {

class ClickedImageView;

class FlippedNSView : public QWidget {
  Q_OBJECT
 public:
  explicit FlippedNSView(QWidget* parent = nullptr);

  // The grid the cells are laid out in (columns, rows, cell size, border).
  void setGrid(const SheetGrid& grid);
  const SheetGrid& grid() const { return grid_; }
  int xCount() const { return grid_.columns; }
  int yCount() const { return grid_.rows; }
  int cxThumb() const { return grid_.cellWidth; }
  int cyThumb() const { return grid_.cellHeight; }
  int border() const { return grid_.border; }

  float duration() const { return duration_; }
  void setDuration(float seconds) { duration_ = seconds; }
  float curTime() const { return curTime_; }
  // Stores the time and places the marker (and the highlight, until the
  // user moves it) by it.
  void setCurTime(float seconds);
  // Draws nothing until the next `prepareData` or `setCurTime`.
  void clearData();
  // Recomputes the marker and draws again.
  void prepareData();
  bool cleared() const { return clear_; }
  // The marker's upper and lower ends.
  QPoint markerStart() const { return markerStart_; }
  QPoint markerEnd() const { return markerEnd_; }

  // The cell at `index` of the grid (a picture, or the mark of a missing
  // one); the view does not own it beyond Qt's parenting.
  void setCell(int index, QWidget* cell);
  QWidget* cell(int index) const;
  // The picture at `index`, or null (missing, or not there yet).
  ClickedImageView* picture(int index) const;
  QList<ClickedImageView*> pictures() const;
  // Removes every cell, label and mark: an empty sheet.
  void removeAllSubviews();

  // The cell the keys act on; -1 before any.
  int highlighted() const { return highlighted_; }
  void setHighlighted(int index);

 signals:
  void cellActivated(int index);
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void computeMarker();

  SheetGrid grid_;
  float duration_ = 0;
  float curTime_ = 0;
  QPoint markerStart_;
  QPoint markerEnd_;
  bool clear_ = true;
  bool highlightMoved_ = false;  // the user moved it: the time no longer does
  int highlighted_ = -1;
  QVector<QPointer<QWidget>> cells_;  // gone when the widget goes
};

}  // namespace thumbnails
