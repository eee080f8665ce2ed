#pragma once
// A picture that seeks when clicked: the hover thumbnail's picture (and a
// cell of the preview sheet). It remembers the media time its picture shows
// and reports it on a mouse press. The pointer turns into a pointing hand
// over it. A picture with a rotation is painted turned clockwise by that many
// degrees, so a phone's portrait clip shows upright; the view's own size is
// then the turned size.
//
// It is a button to assistive technology ("Seek to hh:mm:ss") but never takes
// keyboard focus: the keys stay with the video.
//
// Threads: main thread only.

#include <QAbstractButton>
#include <QImage>

namespace thumbnails {

class ClickedImageView : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ClickedImageView(QWidget* parent = nullptr);

  // `rotation` in degrees clockwise: 0, 90, 180 or 270.
  void setImage(const QImage& image, int rotation);
  const QImage& image() const { return image_; }
  int rotation() const { return rotation_; }

  // Seconds of the media the picture shows.
  float time() const { return time_; }
  void setTime(float seconds);

 signals:
  void imageClicked(float seconds);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  int rotation_ = 0;
  float time_ = 0;
};

// "%02d:%02d:%02d" of whole seconds (hours may exceed two digits).
QString hintTimeText(int64_t seconds);

}  // namespace thumbnails
