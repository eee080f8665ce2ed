// The player controller's commands, and what happens when a playback stops.
#include <QFileInfo>

#include "platform/alert.h"
#include "platform/color.h"
#include "platform/file_names.h"
#include "platform/file_problem.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "player/play_list_controller.h"
#include "player/playback_notifications.h"
#include "player/player_controller.h"

namespace player {
namespace {

constexpr int kBufferingOwner = 2;

}  // namespace

// --- transport ---------------------------------------------------------------

void PlayerController::stop() {
  if (playerState() == engine::kStateStopped) return;
  listItems_.clear();  // the user's stop ends the list too
  stopPlayback();
}

void PlayerController::stopPlayback() {
  if (playerState() == engine::kStateStopped) return;
  // A file asked for while the engine stops for a switch would open once it
  // stopped: the stop is for that one too.
  core_->cancelPendingMedia();
  // A stop already under way wrote the bookmark; the stopping engine's
  // position is no longer the one the user left.
  if (stopping_) return;
  stopping_ = true;
  // A playback that never started has no position of its own: the file keeps
  // the bookmark it had (the start time there is only where it would resume).
  if (couldAcceptCommand() && !ud_.boolForKey("DisableLastStopBookmark") && lastPlayedPath_ &&
      lastPlayedPath_->isLocalFile()) {
    const QString key = absoluteString(*lastPlayedPath_);
    // A file watched to its end starts from the beginning next time.
    if (endOfFile_) {
      bookmarks_.remove(key);
    } else {
      // Read now: the model's time is up to a second old.
      const float now = core_->getCurrentTime();
      bookmarks_.setPosition(key, now > 0 ? now : mediaInfo().playingInfo().currentTime());
    }
    saveBookmarks();
  }
  stoppedAtEnd_ = endOfFile_;
  endOfFile_ = false;
  ++openCount_;  // a step queued by the file's end has nothing left to do
  core_->performStop();
}

void PlayerController::saveBookmarks() {
  // A failure is logged by the store, which keeps the positions for the next save.
  bookmarks_.save();
}

void PlayerController::togglePlayPause() {
  if (playerState() != engine::kStateStopped) {
    core_->togglePause();
    if (playerState() == engine::kStatePaused) {
      enablePowerSave(true);
    } else if (playerState() == engine::kStatePlaying) {
      enablePowerSave(false);
    }
    if (pauseChanged_) pauseChanged_();
    return;
  }
  if (lastPlayedPath_) playMedia(*lastPlayedPath_);
}

bool PlayerController::toggleMute() {
  if (!couldAcceptCommand() || isPassingThrough()) return false;
  return core_->setMute(!mediaInfo().playingInfo().mute());
}

float PlayerController::setVolume(float volume) {
  parameters::ParameterManager& pm = core_->pm();
  if (isPassingThrough()) return pm.volume();
  const float applied = core_->setVolume(volume);
  pm.setVolume(applied);
  return applied;
}

bool PlayerController::isPassingThrough() const {
  if (!couldAcceptCommand()) return false;
  const engine::AudioInfo* audio =
      core_->movieInfo().audioInfoForID(core_->movieInfo().playingInfo().currentAudioID());
  if (!audio) return false;
  const QString format = audio->format.value_or(QString()).toUpper();
  SV_LOG_INFO("audio format:%@", format);
  const parameters::ParameterManager& pm = core_->pm();
  return (format == "SPDIF-AC3" && pm.ac3Pass()) || (format == "SPDIF-DTS" && pm.dtsPass());
}

// --- seeking and stepwise changes --------------------------------------------

float PlayerController::seekTo(float target, std::int32_t mode) {
  if (!couldAcceptCommand() || !mediaInfo().seekable()) return -1.0f;
  if (mode == 0) {
    // An absolute target, performed as a relative seek from where we are.
    const float offset = target - static_cast<float>(mediaInfo().playingInfo().currentTime());
    return core_->setTimePos(offset, 0);
  }
  return core_->setTimePos(target, mode);
}

float PlayerController::changeTimeBy(float delta, bool keyFrames) {
  if (!couldAcceptCommand() || !mediaInfo().seekable()) return -1.0f;
  return core_->setTimePos(delta, keyFrames ? engine::CoreController::kSeekRelativeKeyFrames : 0);
}

float PlayerController::changeSpeedBy(float delta) {
  return setSpeed(mediaInfo().playingInfo().speed() + delta);
}

float PlayerController::setSpeed(float speed) {
  if (couldAcceptCommand()) core_->setSpeed(speed);
  return mediaInfo().playingInfo().speed();
}

float PlayerController::changeSubDelayBy(float delta) {
  return setSubDelay(static_cast<float>(mediaInfo().playingInfo().subDelay()) + delta);
}

float PlayerController::setSubDelay(float seconds) {
  if (couldAcceptCommand()) core_->setSubDelay(seconds);
  return static_cast<float>(mediaInfo().playingInfo().subDelay());
}

float PlayerController::changeAudioDelayBy(float delta) {
  return setAudioDelay(static_cast<float>(mediaInfo().playingInfo().audioDelay()) + delta);
}

float PlayerController::setAudioDelay(float seconds) {
  if (couldAcceptCommand()) core_->setAudioDelay(seconds);
  return static_cast<float>(mediaInfo().playingInfo().audioDelay());
}

float PlayerController::changeSubScaleBy(float delta) {
  const engine::PlayingInfo& playing = mediaInfo().playingInfo();
  if (couldAcceptCommand()) core_->setSubScale(playing.subScale() + delta);
  return playing.subScale();
}

float PlayerController::changeSubPosBy(float delta) {
  // Steps are fractions of the picture's height; the engine counts percent.
  const engine::PlayingInfo& playing = mediaInfo().playingInfo();
  if (couldAcceptCommand()) core_->setSubPos(playing.subPos() + delta * 100.0f);
  return playing.subPos();
}

float PlayerController::changeAudioBalanceBy(float delta) {
  const engine::PlayingInfo& playing = mediaInfo().playingInfo();
  if (couldAcceptCommand()) core_->setBalance(playing.audioBalance() + delta);
  return playing.audioBalance();
}

// --- forwarded -----------------------------------------------------------------

void PlayerController::mergeSubtitleToCurrentSub(const QString& path) {
  if (!couldAcceptCommand()) return;
  if (!core_->mergeSubtitleToCurrentSub(path)) {
    platform::showAlertPanelModal(platform::localizedFormat(
        "Could not merge (%@) to the current subtitle.\r\nPlease merge to an EXTERNAL text "
        "subtitle with the SAME format.",
        QFileInfo(path).fileName()));
  }
}

void PlayerController::setLetterBox(bool on, float top, float bottom) {
  if (couldAcceptCommand()) core_->setLetterBox(on, top, bottom);
}

void PlayerController::setVideoTuner(const QVariantList& namesAndValues) {
  if (couldAcceptCommand()) core_->setVideoTuner(namesAndValues);
}

void PlayerController::setEqualizer(const QList<float>& gains) {
  // Also while stopped: the engine keeps the bands for the next file, so
  // stored settings apply from the first playback.
  core_->setEqualizer(gains);
}

void PlayerController::mapAudioChannelsTo(std::int64_t layout) {
  if (couldAcceptCommand()) core_->mapAudioChannelsTo(layout);
}

void PlayerController::startABLoopFrom(float a, float b) {
  if (couldAcceptCommand()) core_->setABLoopFrom(a, b);
}

void PlayerController::setLockGLAspectRatio(bool lock) {
  if (core_->usingGLView()) core_->setLockAspectRatio(lock);
}

// --- subtitle style preferences ----------------------------------------------

void PlayerController::onSubAlignChanged() { core_->setSubAlign(ud_.integerForKey("SubAlign")); }

void PlayerController::onFontColorChanged() {
  if (const auto color = ud_.colorForKey("SubFontColor")) core_->setSubFontColor(color->hexValue());
}

void PlayerController::onBorderColorChanged() {
  if (const auto color = ud_.colorForKey("SubFontBorderColor")) {
    core_->setSubBorderColor(color->hexValue());
  }
}

void PlayerController::onFontPathChanged() {
  core_->setSubFont(QFileInfo(ud_.stringForKey("SubFontPath")).completeBaseName());
}

// --- engine callbacks ----------------------------------------------------------

void PlayerController::playbackStopped(engine::CoreController*, const QVariantMap& info) {
  stopping_ = false;
  if (!lastPlayedPath_) return;
  const bool forced = info.value(engine::kPlayStoppedByForceKey).toBool();
  post(kPlayStoppedNotification);
  std::optional<QString> failure = std::move(failure_);
  failure_.reset();
  if (!failure && info.value(engine::kPlayStoppedAbnormalKey).toBool()) failure = playbackFailure();
  if (failure) {
    const QString media = getMediaPath().value_or(QString());
    SV_LOG_ERROR("Can't play %@: %@", media, *failure);
    platform::showAlertPanelModal(platform::localized("Oops, Solvimedia can't play the media.") +
                                  "\n" + media + ": " + *failure);
  }
  PlayListController& playList = PlayListController::sharedPlayListController();
  if (playList.requestingNextOrPrev()) {
    autoPlayState_ = 1;
    playList.setRequestingNextOrPrev(false);
    return;
  }
  // Another file follows: the one the engine opens next, or the list's next.
  const bool opening = core_->pendingMediaPath().has_value();
  const bool listGoesOn = !opening && !forced && !listItems_.isEmpty();
  if (!opening && !listGoesOn) {
    finalizePlayback(forced);
    return;
  }
  autoPlayState_ = 0;
  app_->setExternalAspectRatio(-1.0);
  core_->resetAspectRatio();
  // The list goes on with its next file once this stop is through.
  if (listGoesOn) postToMain([this] { continueList(); });
}

void PlayerController::finalizePlayback(bool forced) {
  SV_LOG_INFO("Finalize");
  listItems_.clear();
  core_->resetAspectRatio();
  autoPlayState_ = 0;
  enablePowerSave(true);
  post(kPlayFinalizedNotification);
  if (forced) return;
  if (ud_.boolForKey("CloseOnStopped") && ud_.boolForKey("QuitOnClose")) {
    app_->terminate();
  } else {
    app_->onPlaybackStopped();
  }
}

void PlayerController::playbackError(engine::CoreController*) { autoPlayState_ = 0; }

void PlayerController::postToMain(std::function<void()> task) {
  std::weak_ptr<int> alive = alive_;
  platform::runOnMain([alive, task = std::move(task)] {
    if (alive.lock()) task();
  });
}

void PlayerController::onPausedForCache() {
  postToMain([this] {
    if (controlUI_)
      controlUI_->setStringValue(platform::localized("Buffering"), kBufferingOwner, true);
  });
}

std::optional<QString> PlayerController::playbackFailure() const {
  const std::optional<QString> engineError = core_->endFileError();
  if (couldAcceptCommand() && !engineError) return std::nullopt;
  const bool local = lastPlayedPath_ && lastPlayedPath_->isLocalFile();
  if (local) {
    if (auto reason = platform::unreadableFileReason(platform::localPathOf(*lastPlayedPath_))) {
      return reason;
    }
  }
  if (!engineError) return QStringLiteral("not a media file");
  // A stream that cannot be loaded may be unreachable: say what the engine says.
  if (local && (*engineError == QLatin1String("unrecognized file format") ||
                *engineError == QLatin1String("loading failed") ||
                *engineError == QLatin1String("no audio or video data played"))) {
    return QStringLiteral("not a media file");
  }
  if (*engineError == QLatin1String("audio output initialization failed")) {
    return QStringLiteral("no audio output could be opened");
  }
  return engineError;
}

void PlayerController::onEndOfFile() {
  endOfFile_ = true;
  const std::uint64_t opens = openCount_;
  postToMain([this, opens] {
    // The user opened or stopped something since: the finished file is
    // dealt with there, and what runs now is not this step's to replace.
    if (openCount_ != opens) return;
    // A file that failed (it never started, or the engine gave up on it) did
    // not play to its end: its bookmark stays and the failure is reported.
    if (std::optional<QString> failure = playbackFailure()) {
      endOfFile_ = false;
      stoppedAtEnd_ = false;
      failure_ = std::move(failure);
      core_->performStop();
      return;
    }
    // A list of files goes on with its own next file, not the next episode.
    if (!playsListFile_ && ud_.boolForKey("AutoPlayNext") && lastPlayedPath_ &&
        lastPlayedPath_->isLocalFile()) {
      const QUrl finished = *lastPlayedPath_;
      PlayListController& playList = PlayListController::sharedPlayListController();
      playList.playNext(this);
      if (playList.playNextOK()) {
        // The switch stops the finished file without `stop`: forget its
        // position here, as a stop at its end would, and let the next
        // episode's own stop keep its position.
        if (!ud_.boolForKey("DisableLastStopBookmark")) {
          bookmarks_.remove(absoluteString(finished));
          saveBookmarks();
        }
        endOfFile_ = false;
        stoppedAtEnd_ = true;
        return;
      }
    }
    stopPlayback();
  });
}

}  // namespace player
