/*
 * Runs episode navigation for the player controller. It takes the player's local file, pauses a
 * playing player while EpisodeSearch scans the folder, hands any match to loadFiles, and resumes
 * playback when nothing opened. openingEpisode_ is set only for the length of that hand-off, so
 * the player controller's playMedia can see that it is an episode switch.
 */
#include "player/play_list_controller.h"

#include <QFileInfo>

#include "platform/alert.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/usage_events.h"
#include "player/episode_search.h"
#include "player/player_controller.h"

namespace player {

// A function-local static, so creation on first use is thread-safe and the instance lives until
// exit.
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

void PlayListController::togglePlayPause() {
  // The control UI gets the first chance; when it handles the toggle, the player is not toggled a
  // second time.
  if (controlUI_ && controlUI_->togglePlayPause()) return;
  playerController_->togglePlayPause();
}

bool PlayListController::pauseForSearch() {
  // Only a playing player is paused, so a player the user had already paused is not resumed
  // afterwards.
  if (playerController_->playerState() != engine::kStatePlaying) return false;
  if (controlUI_) controlUI_->setSuppressOSD(true);
  togglePlayPause();
  return true;
}

void PlayListController::resumeAfterSearch(bool paused, bool found) {
  // Resumes only what the search paused, and only when no episode took over. A found episode
  // replaces the playback instead.
  if (paused && !found && playerController_->playerState() == engine::kStatePaused) {
    togglePlayPause();
  }
  if (controlUI_) controlUI_->setSuppressOSD(false);
}

void PlayListController::showNotFound(const char* message) {
  playerController_->hideAllPanels();
  platform::showAlertPanelModal(platform::localized(message));
}

std::optional<QString> PlayListController::localMediaPath() {
  const std::optional<QUrl> current = playerController_->lastPlayedPath();
  if (current && current->isLocalFile()) return current->toLocalFile();
  showNotFound("Next/Previous is only supported on local media");
  return std::nullopt;
}

bool PlayListController::openEpisode(const QString& path, bool fromBeginning) {
  requestingNextOrPrev_ = false;
  openingEpisode_ = true;
  // The player's autoResume is saved and then restored after loading, so skipping the bookmark
  // affects only this one open.
  const bool resume = playerController_->autoResume();
  if (fromBeginning) playerController_->setAutoResume(false);
  playerController_->loadFiles(QStringList{path}, true);
  playerController_->setAutoResume(resume);
  openingEpisode_ = false;
  // Only a switch that waits for the running playback to stop makes that
  // stop a switch; one that opened at once (the player was stopped) or not
  // at all (the file went away) leaves the next stop a stop.
  const QString media = QFileInfo(path).absoluteFilePath();
  const std::optional<QString> pending = playerController_->core().pendingMediaPath();
  // A pending path equal to the absolute path means the engine will open the file once the running
  // playback stops.
  requestingNextOrPrev_ = pending == media;
  // Otherwise the switch counts as opened only when the player is running this very file now.
  return requestingNextOrPrev_ ||
         (playerController_->playerState() != engine::kStateStopped &&
          playerController_->lastPlayedPath() == QUrl::fromLocalFile(media));
}

void PlayListController::playNext(const void* sender) {
  if (!playerController_) return;
  // A call is automatic only when the sender pointer is the player controller itself.
  const bool automatic = sender == playerController_;
  if (automatic) {
    SV_LOG_INFO("Auto play next");
  } else {
    platform::reportEvent("play_next_media");
  }
  // Cleared first, so a non-local file or a failed search leaves it false.
  playNextOK_ = false;
  const std::optional<QString> current = localMediaPath();
  if (!current) return;
  const bool paused = pauseForSearch();
  const std::optional<QString> next = SearchNextMoviePathFrom(*current);
  if (next) {
    // An episode that follows by itself starts from its beginning.
    playNextOK_ = openEpisode(*next, automatic);
  } else if (!automatic) {
    showNotFound("Can't find next episode.\nPerhaps this is already the last episode.");
  }
  resumeAfterSearch(paused, playNextOK_);
}

// Unlike playNext, the sender is ignored: "previous" always counts as manual.
void PlayListController::playPrevious(const void*) {
  if (!playerController_) return;
  platform::reportEvent("play_prev_media");
  const std::optional<QString> current = localMediaPath();
  if (!current) return;
  const bool paused = pauseForSearch();
  const std::optional<QString> previous = SearchPreviousMoviePathFrom(*current);
  bool opened = false;
  if (previous) {
    opened = openEpisode(*previous, false);
  } else {
    showNotFound("Can't find previous episode.\nPerhaps this is already the first episode.");
  }
  resumeAfterSearch(paused, opened);
}

}  // namespace player
