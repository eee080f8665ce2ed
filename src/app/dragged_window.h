#pragma once
// The start window: shown whenever nothing plays. It takes files dropped on
// it and has a button for the open panel; it can be moved by dragging
// anywhere in it. Main thread.

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app {

class DraggedWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DraggedWindow(QWidget* parent = nullptr);
  // The layout the menu bar goes into.
  QVBoxLayout* contentLayout() const { return layout_; }
  // Whether the drop box is shown (a drag with file names is over the window).
  bool dropBoxShown() const { return dropBox_; }

 signals:
  // Local paths dropped on the window, in order.
  void filesDropped(const QStringList& paths);
  // The button asks for the open panel.
  void openRequested();
  // The user closed the window.
  void closed();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void setDropBox(bool shown);

  QVBoxLayout* layout_;
  QPushButton* openButton_;
  bool dropBox_ = false;
};

}  // namespace app
