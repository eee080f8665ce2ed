#pragma once
// Paints the frames of a SoftwareRenderer in a widget's paint event.
//
// A paint of the whole view has the engine draw straight into the window's
// backing store, so a frame is written once and copied by nobody. The engine
// may write anywhere from the first row to the end of the last, so that is
// done only where the view spans whole rows of the store (a window or screen
// the picture fills, or bands above and below it).
//
// A paint of part of the view (a widget over the video changed) needs the
// video under that part again, but the store there holds the widget drawn
// over it. Drawing the frame anew costs a whole frame's scaling, so the rows
// such paints asked for (unless they are most of the view) are kept aside,
// clean, at each whole paint, and a later part within them is copied from
// there. Rows not asked for again for a while are let go.
//
// Anywhere else the frame is drawn into an image of the view's size, of
// which the painter copies the part asked for; the image is kept while such
// paints go on.
//
// Main thread.

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QTimer>

class QPainter;
class QRegion;
class QWidget;

namespace display {

class SoftwareRenderer;

class SoftwarePresenter {
 public:
  explicit SoftwarePresenter(SoftwareRenderer& renderer);

  // Paints the frame over `region` of `view`, from its paint event. False
  // when there is no frame to show (nothing was painted).
  bool paint(QWidget& view, const QRegion& region);

 private:
  // The store's image when the engine may draw the view into it at
  // `origin`, device pixels; null otherwise.
  static QImage* directTarget(QPainter& painter, QSize pixels, QPoint* origin);
  // Copies the hot rows of `frame` (rows of the view from `top`) aside.
  void keepCleanRows(const QImage& frame, int top);
  void forgetCleanRows();

  SoftwareRenderer& renderer_;
  QSize pixels_;  // the view's size in device pixels
  QRect hot_;     // rows of the view that paints of a part asked for
  QImage clean_;  // the frame on screen under hot_
  QRect used_;    // rows taken from clean_ since the last turn
  QElapsedTimer turn_;
  QImage scratch_;
  QTimer scratchRelease_;
};

}  // namespace display
