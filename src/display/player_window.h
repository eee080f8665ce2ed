#pragma once
// The video window: borderless, its content the root view. Its sizes come
// from the window geometry, which keeps the content at least 480x360 (in the
// video's shape, so a wide video may be lower). Main thread.

#include <QRect>
#include <QWidget>

#include "display/root_layer_view.h"

namespace display {

class PlayerWindow : public QWidget {
  Q_OBJECT
  // The window's frame for assistive programs: read as it is; set, it goes
  // through the same fitting as every other frame (the picture's shape,
  // fitted inside and centred on the screen), windowed only.
  Q_PROPERTY(QRect AXZelWindowFrame READ accessibleFrame WRITE setAccessibleFrame)
 public:
  explicit PlayerWindow(QWidget* parent = nullptr);
  RootLayerView* rootView() const { return root_; }

  QRect accessibleFrame() const { return geometry(); }
  void setAccessibleFrame(const QRect& frame);
  // A position or a size set by an assistive program: the position moves
  // the frame, the size is applied about its centre; then as above.
  void setAccessiblePosition(const QPoint& position);
  void setAccessibleSize(const QSize& size);

 signals:
  // The user closed the window.
  void closing();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  RootLayerView* root_;
};

}  // namespace display
