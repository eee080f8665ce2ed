#pragma once
// What the borderless player window draws of its own frame, in the
// controller's dark look: the title bar along the content's top (the title,
// and the close, minimise and zoom buttons) and the resize grip in the
// bottom-right corner. Both fade in and out with the controller. A press on
// either is not taken, so it reaches the content view, which moves the
// window from the title bar and resizes it from the corner.
//
// Threads: main thread only.

#include <QWidget>

#include "controls/hud_button.h"

class QGraphicsOpacityEffect;

namespace controls {

// An opacity for the fading: at 0 the widget is hidden, so it takes no
// clicks and is left out of the picture drawn over the video.
class FadingWidget : public QWidget {
  Q_OBJECT
 public:
  explicit FadingWidget(QWidget* parent);
  double alphaValue() const;
  void setAlphaValue(double alpha);

 protected:
  // A click on the window's frame is no click on the picture: the release
  // stops here, while the press and the drag go on to the content view.
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QGraphicsOpacityEffect* effect_;
};

class WindowTitleBar : public FadingWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 24;

  // Spans the top of `superview`, the window content, and shows the title
  // of the window `superview` is in, following its changes.
  explicit WindowTitleBar(QWidget* superview);

  HudButton* closeButton;
  HudButton* minimizeButton;
  HudButton* zoomButton;
  // At the left end: the application's menus (the window has no menu bar).
  HudButton* menuButton;

  QString title() const { return title_; }
  // Spans the superview's top again (after a resize).
  void resetPosition();

 signals:
  // A double click on the bar away from its buttons.
  void doubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString title_;
};

class ResizeGrip : public FadingWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 16;
  explicit ResizeGrip(QWidget* superview);
  // Back in the superview's bottom-right corner (after a resize).
  void resetPosition();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace controls
