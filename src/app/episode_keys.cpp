#include "app/episode_keys.h"

#include <QKeyEvent>

#include "player/play_list_controller.h"

namespace app {

bool EpisodeKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  player::PlayListController& playList = player::PlayListController::sharedPlayListController();
  // This object as the sender: a manual switch, which resumes the episode
  // from its bookmark and says when there is none.
  if (key->text() == QLatin1String(".")) {
    playList.playNext(this);
    return true;
  }
  if (key->text() == QLatin1String(",")) {
    playList.playPrevious(this);
    return true;
  }
  return false;
}

}  // namespace app
