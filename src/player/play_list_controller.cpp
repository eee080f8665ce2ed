#include "player/play_list_controller.h"

#include "player/episode_search.h"

namespace player {

PlayListController& PlayListController::sharedPlayListController() {
  static PlayListController controller;
  return controller;
}

std::optional<QString> PlayListController::SearchNextMoviePathFrom(const QString& path) {
  return EpisodeSearch().nextEpisode(path);
}

std::optional<QString> PlayListController::SearchPreviousMoviePathFrom(const QString& path) {
  return EpisodeSearch().previousEpisode(path);
}

std::optional<QStringList> PlayListController::enumerateAllFilesAt(const QString& folder) {
  return EpisodeSearch().playableFiles(folder);
}

}  // namespace player
