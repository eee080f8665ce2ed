#pragma once
// The application's player: owns the one engine session for the life of the
// application and is its delegate. It opens what the user hands it (files,
// folders, URLs, a subtitle that leads to its movie), fills every playback's
// parameters afresh from the preferences, resumes where a file was last
// stopped, forwards the user's adjustments to the engine within their
// guards, keeps the machine awake while media plays, writes the resume
// bookmark when a playback stops, and follows a finished file with its next
// episode.
//
// It announces playback through the default notification centre (names in
// playback_notifications.h), with itself as the sender.
//
// Threads: main thread, except onPausedForCache and onEndOfFile, which the
// engine calls from its event queue and which move their work here.

#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core_controller.h"
#include "platform/notification_center.h"
#include "platform/preferences.h"
#include "platform/sleep_inhibitor.h"
#include "player/bookmark_store.h"
#include "player/player_hooks.h"
#include "subtitles/charset_decision.h"

namespace player {

class FileClassifier;

class PlayerController : public engine::CoreControllerDelegate {
 public:
  // `bookmarks` is the application's resume store (loaded by the caller,
  // outliving the player). Creates the engine session and the work folder.
  PlayerController(platform::Preferences& preferences, BookmarkStore& bookmarks,
                   std::unique_ptr<platform::SleepInhibitor> sleepInhibitor =
                       std::make_unique<platform::SleepInhibitor>());
  ~PlayerController() override;
  PlayerController(const PlayerController&) = delete;
  PlayerController& operator=(const PlayerController&) = delete;

  // Wiring (not owned; null restores the default that does nothing).
  void setControlUI(ControlUIHooks* controlUI) { controlUI_ = controlUI; }
  void setAppHooks(AppHooks* app);
  void setCharsetQuestion(subtitles::CharsetQuestion* question);
  // The engine's display delegate and the application side it draws through.
  engine::CoreController& setDisplayDelegateForCore(engine::CoreDisplayDelegate* display);

  // Re-broadcasts the media model's changes as "kZIDPlayInfoUpdatedNotification",
  // with a first report of each of its 13 key paths now. Once.
  void setupKVO();

  // --- opening (player_controller.cpp) ---
  // Walks `items` (QString or QUrl) in order until one plays: strings are
  // local paths when `fromLocal`, else URL texts. Missing and unsupported
  // files are reported and passed over; a lone subtitle opens its movie, or
  // joins the running playback; a folder stands for its media files in
  // natural name order. The items after the one that plays stay as the
  // player's list: when a playback ends by itself or fails, the walk goes on
  // with them, each file a playback of its own. A new walk replaces the
  // list; a stop by the user ends it.
  void loadFiles(const QVariantList& items, bool fromLocal);
  void loadFiles(const QStringList& items, bool fromLocal);
  // Starts `url` (a file, a folder or a network URL) with a parameter set
  // filled from the preferences, resuming from its bookmark.
  void playMedia(const QUrl& url);
  // Opens a network medium whose sound comes from a second address (a site
  // that keeps the two apart) as its audio track; an empty `audio`: alone.
  void playRemoteMedia(const QUrl& media, const QUrl& audio);
  // The movie in the subtitle's folder chosen by "SubFileNameRule", or none.
  std::optional<QUrl> findFirstMediaFileFromSubFile(const QString& subtitlePath);
  // "NumberOfThreads" kept within 1..8 and written back.
  void setMultiThreadMode();
  // false keeps the machine awake (display for video, system for audio).
  void enablePowerSave(bool allowSleep);
  bool isHoldingPowerAssertion() const { return sleep_->isHoldingAssertion(); }

  std::int32_t playerState() const { return core_->state(); }
  bool couldAcceptCommand() const { return (playerState() & 0x100) != 0; }
  engine::MovieInfo& mediaInfo() { return core_->movieInfo(); }
  engine::CoreController& core() { return *core_; }
  std::optional<QUrl> lastPlayedPath() const { return lastPlayedPath_; }
  std::optional<QString> getMediaPath() const;
  bool autoResume() const { return autoResume_; }
  void setAutoResume(bool v) { autoResume_ = v; }
  bool endOfFile() const { return endOfFile_; }
  // Whether the last stop came at the end of the file (not by a request).
  bool stoppedAtEndOfFile() const { return stoppedAtEnd_; }
  int autoPlayState() const { return autoPlayState_; }

  // --- commands (player_controller_commands.cpp) ---
  void stop();
  void start() { core_->performStart(); }
  void togglePlayPause();
  // Called on the main thread after togglePlayPause paused or resumed the
  // playback (the window's level follows it).
  void setPauseChanged(std::function<void()> changed) { pauseChanged_ = std::move(changed); }
  void frameStep() { core_->frameStep(1); }
  bool toggleMute();
  bool toggleFlip() { return core_->toggleFlip(); }
  bool toggleMirror() { return core_->toggleMirror(); }
  void setDeintMethod(std::int32_t method) { core_->setDeintMethod(method); }
  float setVolume(float volume);
  bool isPassingThrough() const;

  float seekTo(float target, std::int32_t mode);
  // By `delta` seconds, exactly, or to the nearest key frame that way.
  float changeTimeBy(float delta, bool keyFrames = false);
  float changeSpeedBy(float delta);
  float changeSubDelayBy(float delta);
  float changeAudioDelayBy(float delta);
  float changeSubScaleBy(float delta);
  float changeSubPosBy(float delta);
  float changeAudioBalanceBy(float delta);
  float setSpeed(float speed);
  float setSubDelay(float seconds);
  float setAudioDelay(float seconds);

  void setSubtitle(std::int32_t id) { core_->setSub(id); }
  void setAudio(std::int32_t id) { core_->setAudio(id); }
  void setVideo(std::int32_t id) { core_->setVideo(id); }
  void setAudioBalance(float balance) { core_->setBalance(balance); }
  void loadSubFile(const QString& path) { core_->loadSubFile(path); }
  void mergeSubtitleToCurrentSub(const QString& path);
  void setLetterBox(bool on, float top, float bottom);
  void setVideoTuner(const QVariantList& namesAndValues);
  void setEqualizer(const QList<float>& gains);
  void mapAudioChannelsTo(std::int64_t layout);
  void startABLoopFrom(float a, float b);
  void stopABLoop() { core_->setABLoopFrom(-1.0f, -1.0f); }
  void writeSnapshotToFile(const QString& path) { core_->writeSnapshotToFile(path); }
  float getCurrentTime() { return core_->getCurrentTime(); }
  float getDuration() { return mediaInfo().length(); }
  bool isAudioOnly() const { return core_->isAudioOnly(); }
  bool isLoadingExtSub() const { return core_->isLoadingExtSub(); }
  bool usingGLView() const { return core_->usingGLView(); }
  void setAspectRatio(float ratio) { core_->setAspectRatio(ratio); }
  void setLockAspectRatio(bool lock) { core_->setLockAspectRatio(lock); }
  void setLockGLAspectRatio(bool lock);
  void saveGLViewFrame() { core_->saveGLViewFrame(); }
  void restoreGLViewFrame() { core_->restoreGLViewFrame(); }
  void hideAllPanels() { app_->hideAllPanels(); }

  // The subtitle style preferences changed: apply them to the playback.
  void onSubAlignChanged();
  void onFontColorChanged();
  void onBorderColorChanged();
  void onFontPathChanged();

  // engine::CoreControllerDelegate
  void playbackOpened(engine::CoreController* core) override;
  void playbackStarted(engine::CoreController* core) override;
  void playbackWillStop(engine::CoreController* core) override;
  void playbackStopped(engine::CoreController* core, const QVariantMap& info) override;
  void playbackError(engine::CoreController* core) override;
  void onPausedForCache() override;
  void onEndOfFile() override;

 private:
  void gotRemoteMediaInfo(const platform::Notification& notification);
  void rebroadcast(const QString& keyPath, const QVariant& value, int kind);
  void post(const char* name, const QVariantMap& userInfo = {});
  // Runs `task` on the main thread if this controller still exists then.
  void postToMain(std::function<void()> task);
  // `stop` without ending the list: the stop at a file's natural end.
  void stopPlayback();
  // Plays the next playable item of the list; reports and drops the others.
  void walkList();
  // After a playback ended by itself: the list's next file, or the end.
  void continueList();
  // Nothing follows the stopped playback.
  void finalizePlayback(bool forced);
  // The position a playback of `url` resumes from: its bookmark when that
  // lies within the media.
  std::optional<double> usableBookmark(const QUrl& url) const;
  // Writes the stop's bookmark to the file right away: a crash later in the
  // session must not lose it.
  void saveBookmarks();
  // Alerts (and logs) that `path` cannot be opened, with the reason.
  void reportUnopenable(const QString& path, const QString& reason);
  // What a walk of the list could not use is said once the walk ends, in
  // one alert however many items failed: a drop of a thousand files that
  // cannot play must not ask for a thousand clicks.
  void listAlert(const QString& text);
  void flushListAlerts();
  // Why the playback that ends now failed, or none when it played: the file's
  // own problem, else the engine's error, else that it never started.
  std::optional<QString> playbackFailure() const;

  platform::Preferences& ud_;
  platform::NotificationCenter& notifCenter_;
  BookmarkStore& bookmarks_;
  std::unique_ptr<engine::CoreController> core_;
  std::unique_ptr<platform::SleepInhibitor> sleep_;
  subtitles::KeepDetectedCharsetQuestion keepDetected_;
  subtitles::CharsetDecider charsetDecider_;
  AppHooks defaultApp_;
  AppHooks* app_ = &defaultApp_;
  ControlUIHooks* controlUI_ = nullptr;
  std::function<void()> pauseChanged_;

  std::optional<QUrl> lastPlayedPath_;
  std::optional<QUrl> lastPlayedPathPre_;
  // The separate sound of the network medium being opened.
  QUrl remoteAudio_;
  std::atomic<bool> endOfFile_{false};  // set on the engine's queue
  bool stoppedAtEnd_ = false;
  bool stopping_ = false;           // stopPlayback asked the engine to stop; not yet stopped
  std::optional<QString> failure_;  // why the stopping playback failed
  // Counts the opens (playMedia) and the stops; the end-of-file step checks
  // against it that nothing was opened or stopped since the file ended.
  std::atomic<std::uint64_t> openCount_{0};
  // The player's list: the items the walk has not reached yet.
  QVariantList listItems_;
  QStringList listAlerts_;
  bool listFromLocal_ = true;
  bool continuingList_ = false;    // the list's next file is being opened
  bool walkOpenedFolder_ = false;  // the running walk put a folder's files in the list
  // The playback is a file of a list: its end leads to the list's next file
  // or to the end, never to the next episode of its name.
  bool playsListFile_ = false;
  // The usable bookmark of the media playMedia hands to the engine.
  std::optional<double> openingBookmark_;
  bool kvoSetuped_ = false;
  int autoPlayState_ = 0;
  bool autoResume_ = true;
  platform::NotificationCenter::ObserverId remoteInfoObserver_{};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The URL's absolute text, the key of its bookmark ("file:///a%20b.mkv").
QString absoluteString(const QUrl& url);

}  // namespace player
