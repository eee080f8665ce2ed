#pragma once
// The engine session: one libmpv instance per playback.
//
// For each file it creates an engine handle, applies the option list of the
// parameter set, loads the file, drains the engine's events on the "mpv"
// queue, fills the media model, and reports the end with a stop reason.
//
// Threads and ownership:
// - Main thread: construction and destruction, playMedia, performStop,
//   the end-of-playback report, the time poll's timer, the media model, and
//   every delegate call except onPausedForCache and onEndOfFile.
// - The "mpv" queue (getCommandQueue): event draining and handling, queued
//   engine commands, the time poll's read, handle destruction.
// - The render thread ("mpv-render"): runs `start` when a video format is
//   announced; the announcing engine thread waits for it.
// - Engine threads: the wakeup callback (only queues a drain).
// Lock order: the video mutex (engine_extensions.h) is taken alone, on the
// main thread, for the video teardown; the handle mutex guards `mpv_` and is
// never held while calling out.
//
// The engine handle is created on the main thread and destroyed on the "mpv"
// queue; between playbacks there is none.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core_controller_delegate.h"
#include "engine/engine_extensions.h"
#include "engine/movie_info.h"
#include "parameters/parameter_manager.h"
#include "platform/serial_queue.h"
#include "subtitles/sub_converter.h"

struct mpv_event;
struct mpv_node;

namespace engine {

enum PlaybackState : std::int32_t {
  kStateStopped = 0,
  kStateOpened = 1,
  kStatePlaying = 256,
  kStatePaused = 257,
};

// "Stopped", "Opened", "Playing", "Paused", else "Error".
const char* stateName(std::int32_t state);

// The resolution class of a picture: "Unknown", "4K", "1080P", "720P", "VGA",
// "QVGA" or "Below QVGA".
QString resolutionClass(std::int64_t width, std::int64_t height);

// Sets "sub-align-x"/"sub-align-y" from the alignment bits (setSubAlign).
void applySubAlign(mpv_handle* mpv, std::int64_t align);

class CoreController : public EnginePlayer {
 public:
  CoreController();
  ~CoreController() override;
  CoreController(const CoreController&) = delete;
  CoreController& operator=(const CoreController&) = delete;

  // Starts playing a file path or URL; a running playback is stopped first
  // and the path played afterwards. The outcome arrives as playbackOpened or
  // playbackError. Main thread.
  void playMedia(const QString& path);
  // Unpauses the engine, on the "mpv" queue.
  void performStart();
  // Stops the playback; the end arrives as playbackWillStop/playbackStopped.
  void performStop();

  // Adds a subtitle file to the running playback: a text file goes as a UTF-8
  // copy, an .idx/.sub pair as VobSub; the model then lists it as current.
  // Main thread; the engine work is queued.
  void loadSubFile(const QString& path);
  // Merges `path` into the current subtitle (or loads it alone when there is
  // none) and loads the result. False when nothing could be loaded.
  bool mergeSubtitleToCurrentSub(const QString& path);

  // "time-pos" read now, in seconds; 0 without a running playback.
  float getCurrentTime();

  // Commands on the running playback (core_controller_commands.cpp). Called
  // on the main thread. "Queued" ones do their engine work on the "mpv" queue
  // and return at once; the others call the engine before they return.
  // Without a playback no engine call is made and the model keeps its values.

  // Playing <-> Paused at once; the engine follows, queued. Other states: nothing.
  void togglePause();
  // One frame forward; pauses first when playing. Queued.
  void frameStep(std::int64_t frames);
  // Clamped to 0.1..3; the model's speed follows once the engine took it. Queued.
  void setSpeed(float speed);
  // Queued; the model's chapter follows once the engine took it.
  void setChapter(std::int32_t index);
  // Mode 2 seeks to `seconds` (at least 0); kSeekRelativeKeyFrames by
  // `seconds` to the nearest key frame in that direction (a held key's
  // repeats: no decoding up to an exact time); any other mode by `seconds`,
  // exactly. Returns the position the seek goes to (within the media), or -1
  // on failure or without a playback.
  static constexpr std::int32_t kSeekRelativeKeyFrames = 3;
  float setTimePos(float seconds, std::int32_t mode);
  // Loops from `a` to `b` + 0.1 s; -1 for either point clears it.
  void setABLoopFrom(float a, float b);
  // Writes the current video frame (without subtitles) to `path`. Queued.
  void writeSnapshotToFile(const QString& path);

  // Clamped to 0..100 and returned (also without a playback); the engine
  // takes it truncated, queued.
  float setVolume(float volume);
  // -1 (left only) .. 1 (right only).
  void setBalance(float balance);
  // The engine's new mute state: `mute` when it was accepted, else false.
  bool setMute(bool mute);
  // Below 10 microseconds counts as 0 (delayValue).
  void setAudioDelay(float seconds);
  void setAudio(std::int32_t id);
  // Ten band gains in dB (31.25 Hz .. 16 kHz), kept and applied again to
  // every later playback. Any other count changes nothing. Queued.
  void setEqualizer(const QList<float>& gains);
  QList<float> audioEqus() const;
  // Part of the command set; no engine of ours maps channels or boxes letters.
  void mapAudioChannelsTo(std::int64_t) {}
  void setLetterBox(bool, float, float) {}

  void setVideo(std::int32_t id);  // queued
  // Turn the picture upside down / left to right; return the new setting.
  bool toggleFlip();
  bool toggleMirror();
  void setDeintMethod(std::int32_t method);  // queued
  // The picture's forced shape (0 = the video's own) and whether it is kept;
  // to the video view when it is on screen, else to the engine (queued).
  void setAspectRatio(float ratio);
  void setLockAspectRatio(bool lock);
  void resetAspectRatio();
  float aspectRatio() const { return aspectRatio_; }
  bool lockRatio() const { return lockRatio_; }
  void saveGLViewFrame();
  void restoreGLViewFrame();
  // Alternating option name and value ("brightness", 10, ...); each option
  // gets the value's integer value, except "noise" (0..0.1) and "sharpness"
  // (0..2), which are video filters. Queued.
  void setVideoTuner(const QVariantList& namesAndValues);

  // 0-based subtitle track, -1 for none.
  void setSub(std::int32_t id);
  void setSubDelay(float seconds);
  void setSubPos(float position);  // 0..100
  void setSubScale(float scale);   // 0.1..100
  // Bit 4: top (else bottom); low two bits: 1 left, 3 right, else center.
  void setSubAlign(std::int64_t align);
  void setSubFontColor(std::uint32_t rgba);
  void setSubBorderColor(std::uint32_t rgba);
  void setSubFont(const QString& name);

  void setWorkDirectory(const QString& path);
  std::optional<QString> pendingMediaPath() const { return pendingPath_; }
  // Forgets the media asked for while the engine was stopping: a user's stop
  // during a switch of files ends with nothing playing. Main thread.
  void cancelPendingMedia() { pendingPath_.reset(); }
  // Why the current (or last) file ended by an error, in the engine's words
  // ("unrecognized file format"); none when it has not ended so. Any thread.
  std::optional<QString> endFileError() const;
  bool isAudioOnly() const { return audioOnly_; }
  bool isLoadingExtSub() const { return loadingExtSub_; }
  bool usingGLView() const;
  platform::SerialQueue& getCommandQueue() { return queue_; }

  std::int32_t state() const { return state_; }
  MovieInfo& movieInfo() { return movieInfo_; }
  parameters::ParameterManager& pm() { return pm_; }
  const VideoFormat& videoFormat() const { return fmt_; }
  QString videoOut() const;

  void setDelegate(CoreControllerDelegate* d) { delegate_ = d; }
  void setDispDelegate(CoreDisplayDelegate* d) { dispDelegate_ = d; }
  CoreControllerDelegate* delegate() const { return delegate_; }
  void setApplicationHooks(ApplicationHooks* h) { app_ = h; }
  // Told of every detected subtitle charset; may replace it (not owned).
  void setSubConverterDelegate(subtitles::SubConverterDelegate* d) { subConv_->setDelegate(d); }
  // Observer of the media model's changes (key path, new value, kind).
  void setModelObserver(ChangeObserver observer);

  // A silent session sends its sound nowhere (a probe of the file).
  void setSilent(bool silent) { silent_ = silent; }

  bool debug() const { return debug_; }
  void setDebug(bool d) { debug_ = d; }

  // Media information (media_info.cpp).
  QString formatVideoRes() const;
  static QString formatFileSize(std::int64_t bytes);

  // EnginePlayer: the engine announces a video format (engine thread).
  std::int32_t startWithWidth(std::uint64_t width, std::uint64_t height, std::uint32_t pixelFormat,
                              float aspect) override;

  // The engine handle of the running playback, for the commands; use only on
  // the "mpv" queue. Null between playbacks.
  mpv_handle* handle() const;

 private:
  friend class CoreControllerTestAccess;
  // The media model as read from the engine at the first playback restart.
  struct MediaSnapshot {
    float duration = 0;
    bool seekable = false;
    QString hwdec;
    std::optional<QList<AudioInfo>> audio;  // none: the track list could not be read
    std::optional<QList<VideoInfo>> video;
    std::optional<QStringList> subs;
    std::optional<QList<ChapterItem>> chapters;
    std::int32_t audioId = 0, videoId = 0, subId = -1;
    bool audioOnly = false;
  };
  // The decoder's audio format ("audio-params"), as the engine reports it
  // whenever it changes.
  struct AudioFormat {
    std::optional<QString> format;  // sample format
    std::int64_t sampleRate = 0;    // Hz; 0: not known
    std::int64_t channels = 0;      // 0: not known
  };

  // Playback steps (core_controller.cpp).
  void prepareSubtitles(const QString& path);
  void configureHandle(mpv_handle* mpv);
  void startTimePoll();
  void stopTimePoll();
  void onPlaybackFininshed();
  void playerCoreHasTerminated(bool forced);
  void videoTeardown(int uninitMode);
  void destroyHandleOnQueue(mpv_handle* mpv);
  void start();  // render thread

  // Events (core_controller_events.cpp).
  static void wakeup(void* context);
  void readEvents();
  void handleEvent(const mpv_event& event);
  void handlePlaybackRestart();
  void handlePropertyChange(const mpv_event& event);
  void handleVideoReconfig();
  // The engine waits at a hook until it is answered.
  void handleHook(const mpv_event& event);
  void getCurrentTimeTick();

  // Media information (media_info.cpp).
  MediaSnapshot updateMediaInfo(mpv_handle* mpv);
  void afterUpdateMediaInfo(const MediaSnapshot& snapshot);
  void reportFirstStartEvents(const MediaSnapshot& snapshot);
  static std::optional<AudioFormat> audioFormatOf(const mpv_node& params);
  // The current audio track's record takes a format that changed within the
  // playback (a stream whose later part is sampled otherwise). Main thread.
  void followAudioFormat(const AudioFormat& format);

  mpv_handle* takeHandle();
  // A delay this close to zero is zero: a user's steps add up to float
  // noise around it.
  static double delayValue(float seconds);
  // Sets "af" from the kept equalizer text and balance. The caller holds
  // audioFilterMutex_ from the change of either through this call, so
  // changes from two threads are composed and set in one order: a balance
  // and an equalizer change at the same moment cannot undo each other. The
  // engine never takes that lock, so holding it over the call is safe.
  int applyAudioFiltersLocked(mpv_handle* mpv);
  bool toggleVideoFilter(bool on, const char* filter);
  void setCleanUpFilter(mpv_handle* mpv, const QString& name, double value);
  // The window's display view, or null without one. Main thread.
  DisplayHost* displayHost() const;

  bool debug_ = true;
  bool silent_ = false;  // main
  std::atomic<std::int32_t> state_{kStateStopped};
  MovieInfo movieInfo_;
  parameters::ParameterManager pm_;
  std::unique_ptr<subtitles::SubConverter> subConv_;  // main thread
  std::atomic<CoreDisplayDelegate*> dispDelegate_{nullptr};
  std::atomic<CoreControllerDelegate*> delegate_{nullptr};
  // Set on the main thread, read on the "mpv" queue too; the hand-over runs
  // through libmpv's own threads, which the sanitizer cannot see.
  std::atomic<ApplicationHooks*> app_{nullptr};
  // Main-thread tasks queued from other threads run only while this lives.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  void postToMain(std::function<void()> task);
  std::unique_ptr<QTimer> pollingTimer_;  // main thread

  mutable std::mutex handleMutex_;
  mpv_handle* mpv_ = nullptr;  // guarded by handleMutex_

  // Fields below: written on the "mpv" queue or the main thread as noted;
  // those both touch are atomic.
  std::atomic<std::int64_t> cachePercent_{0};  // "mpv" queue
  std::atomic<bool> fileEnded_{false};         // "mpv" queue, main (cleared at start)
  std::atomic<bool> selfClose_{false};         // "mpv" queue, main
  std::atomic<bool> audioOnly_{false};         // "mpv" queue
  std::optional<QString> pendingPath_;         // main
  VideoFormat fmt_;                            // render thread, while the announcer waits
  std::atomic<bool> loadingExtSub_{false};
  std::atomic<bool> usingOpenGLCB_{false};  // "mpv" queue (set via main), main
  bool lockRatio_ = false;                  // main
  float aspectRatio_ = 0;                   // main
  // The audio filters: the equalizer text ("equalizer=g1:...:g10") and gains
  // kept by setEqualizer on the "mpv" queue, the balance set on the main thread.
  mutable std::mutex audioFilterMutex_;
  QString equalizerFilter_;                                       // guarded by audioFilterMutex_
  QList<float> audioEqus_;                                        // guarded by audioFilterMutex_
  double balance_ = 0;                                            // guarded by audioFilterMutex_
  std::int32_t curAudioId_ = 0, curVideoId_ = 0, curSubId_ = -1;  // main
  std::unique_ptr<EngineVideoView> glView_;                       // main
  mutable std::mutex videoOutMutex_;
  QString videoOut_;                            // guarded by videoOutMutex_
  std::atomic<bool> pauseAtStart_{false};       // copied from pm at playMedia
  bool initialized_ = false;                    // main: mpv_initialize ran on mpv_
  std::uint64_t lastAnnounced_[3] = {0, 0, 0};  // "mpv" queue: w, h, pixel format
  mutable std::mutex endFileErrorMutex_;
  std::optional<QString> endFileError_;  // guarded by endFileErrorMutex_

  platform::SerialQueue queue_{"mpv"};
  platform::SerialQueue renderThread_{"mpv-render"};
  // Stands in for the engine's video-output thread that announces formats.
  platform::SerialQueue announcer_{"mpv-vo"};
};

}  // namespace engine
