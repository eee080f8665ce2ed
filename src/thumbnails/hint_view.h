#pragma once
// The hover thumbnail's frame: an olive box that holds the
// picture (a ClickedImageView two pixels in from each side) and the time
// written in the picture's bottom-right corner. A press on the frame itself
// (outside the picture) reports `hintViewClicked`.
//
// Threads: main thread only.

#include <QLabel>
#include <QWidget>

#include "thumbnails/clicked_image_view.h"

namespace thumbnails {

class HintView : public QWidget {
  Q_OBJECT
 public:
  explicit HintView(QWidget* parent = nullptr);

  ClickedImageView* imageView() const { return imageView_; }
  QLabel* timeView() const { return timeView_; }
  // The chapter the picture falls in, along the picture's top; hidden when
  // empty.
  QLabel* chapterView() const { return chapterView_; }
  void setChapterText(const QString& text);

  // Sizes the frame for a picture of `picture` (already turned) and puts
  // the time label back in the picture's corner.
  void setPictureSize(QSize picture);
  void setTimeText(const QString& text);

 signals:
  void hintViewClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void placeTimeView();

  ClickedImageView* imageView_;
  QLabel* timeView_;
  QLabel* chapterView_;
};

}  // namespace thumbnails
