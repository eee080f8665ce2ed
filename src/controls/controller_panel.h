#pragma once
// The controller's bar as a widget: a dark, rounded HUD panel with the
// play/pause, episode, volume, full-screen and fill-screen buttons, the time
// slider between the elapsed and the alternate time texts. It only lays out
// and draws; ControlUIView wires the controls to the player.
//
// The panel's opacity (shown: "CtrlUIBackGroundAlpha", hidden: 0) is a
// graphics opacity effect, so the controls fade with the background.
//
// Threads: main thread only.

#include <QLabel>
#include <QWidget>
#include <optional>

#include "controls/arrow_text_field.h"
#include "controls/float_wrap_formatter.h"
#include "controls/hud_button.h"
#include "controls/hud_slider.h"

class QGraphicsOpacityEffect;

namespace controls {

class ControllerPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double alphaValue READ alphaValue WRITE setAlphaValue)
 public:
  explicit ControllerPanel(QWidget* parent);

  double alphaValue() const;
  // Also hides the panel at 0, so a hidden controller takes no clicks.
  void setAlphaValue(double alpha);

  HudButton* playButton;
  HudButton* previousButton;
  HudButton* nextButton;
  HudButton* volumeButton;
  HudSlider* volumeSlider;
  HudButton* fillScreenButton;
  HudButton* fullScreenButton;
  HudSlider* timeSlider;
  QLabel* elapsedText;
  QLabel* alternateText;
  // The auxiliary row, shown and hidden by its button.
  HudButton* auxiliaryButton;
  QWidget* auxiliaryRow;
  ArrowTextField* speedField;
  ArrowTextField* subDelayField;
  ArrowTextField* audioDelayField;

  void setAuxiliaryRowShown(bool shown);

 signals:
  // A drag on the panel's background moved it by this much.
  void dragged(QPoint delta);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  FloatWrapFormatter formatter_;
  QGraphicsOpacityEffect* effect_;
  std::optional<QPointF> dragFrom_;  // global position of the last drag step
};

}  // namespace controls
