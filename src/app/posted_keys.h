#pragma once
// Key presses that reach a window as plain events (the script commands post
// "." and "," this way) run the window's menu command bound to that key, as
// if the user had pressed it: Qt matches shortcuts only for keys that come
// from the window system.

#include <QObject>

namespace app {

class PostedKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Install on a window that holds the menu's actions. A key the window
  // system delivers was already taken by its shortcut and never gets here.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace app
