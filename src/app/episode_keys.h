#pragma once
// The keys "." and "," of the player window open the next and the previous
// episode (the script commands "goto next episode" and "goto previous
// episode" press them). Stands in for the menu's key bindings of the two
// episode commands: once the menu binds them, this filter goes.

#include <QObject>

namespace app {

class EpisodeKeys : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 protected:
  // Install on the player window: a "." or "," press without modifiers that
  // reaches it (from the window or any child that left it) opens an episode.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace app
