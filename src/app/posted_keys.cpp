/*
 * Posted key presses skip Qt's shortcut map, so this filter finds the window's enabled action
 * bound to the same key and triggers it in the shortcut's place.
 */
#include "app/posted_keys.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace app {

bool PostedKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* window = qobject_cast<QWidget*>(watched);
  if (!window) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const QKeySequence pressed(key->keyCombination());
  for (QAction* action : window->actions()) {
    // The key and modifiers must match exactly, and the first enabled action in the window's list
    // wins and consumes the event.
    if (action->isEnabled() && action->shortcut() == pressed) {
      action->trigger();
      return true;
    }
  }
  return false;
}

}  // namespace app
