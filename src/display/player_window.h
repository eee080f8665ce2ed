#pragma once
// The video window: borderless, its content the root view. Its sizes come
// from the window geometry, which keeps the content at least 480x360 (in the
// video's shape, so a wide video may be lower). Main thread.

#include <QWidget>

#include "display/root_layer_view.h"

namespace display {

class PlayerWindow : public QWidget {
  Q_OBJECT
 public:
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
