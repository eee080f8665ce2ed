#pragma once
// The video window: borderless, its content the root view, at least 480x360.
// Main thread.

#include <QWidget>

#include "display/root_layer_view.h"

namespace display {

class PlayerWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kContentMinSize{480, 360};

  explicit PlayerWindow(QWidget* parent = nullptr);
  RootLayerView* rootView() const { return root_; }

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
