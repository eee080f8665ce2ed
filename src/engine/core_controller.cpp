#include "engine/core_controller.h"

#include <mpv/client.h>

#include <QFileInfo>
#include <QUrl>
#include <clocale>

#include "engine/engine_translation.h"
#include "engine/mpv_calls.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/paths.h"
#include "platform/start_trace.h"
#include "platform/usage_events.h"
#include "subtitles/playback_subtitles.h"

namespace engine {
namespace {

// The lower-cased extension of a path or of a URL's path.
QString mediaExtension(const QString& path) {
  const QUrl url(path);
  const QString file = url.scheme().size() > 1 ? url.path() : path;
  return QFileInfo(file).suffix().toLower();
}

}  // namespace

const char* stateName(std::int32_t state) {
  switch (state) {
    case kStateStopped:
      return "Stopped";
    case kStateOpened:
      return "Opened";
    case kStatePlaying:
      return "Playing";
    case kStatePaused:
      return "Paused";
    default:
      return "Error";
  }
}

std::uint64_t bytesPerPixel(std::uint32_t pixelFormat) {
  if (pixelFormat == 24) return 3;
  if (pixelFormat == 0x32767579 || pixelFormat == 0x79757673) return 2;
  return 4;
}

CoreController::CoreController() : subConv_(std::make_unique<subtitles::SubConverter>()) {
  movieInfo_.resetWithParameterManager(&pm_);
  SetPlayerProto(this);
}

CoreController::~CoreController() {
  if (registeredPlayer() == this) SetPlayerProto(nullptr);
  delegate_ = nullptr;
  dispDelegate_ = nullptr;
  stopTimePoll();
  // A playback still running when the player goes away: tear it down now.
  if (mpv_handle* mpv = takeHandle()) {
    mpv_set_wakeup_callback(mpv, nullptr, nullptr);
    videoTeardown(0);
    queue_.sync([mpv] { mpv_terminate_destroy(mpv); });
  }
  announcer_.shutdown();
  renderThread_.shutdown();
  queue_.shutdown();
}

void CoreController::postToMain(std::function<void()> task) {
  std::weak_ptr<int> alive = alive_;
  platform::runOnMain([alive, task = std::move(task)] {
    if (alive.lock()) task();
  });
}

void CoreController::setModelObserver(ChangeObserver observer) {
  movieInfo_.setObserver(std::move(observer));
}

mpv_handle* CoreController::handle() const {
  std::lock_guard lock(handleMutex_);
  return mpv_;
}

mpv_handle* CoreController::takeHandle() {
  std::lock_guard lock(handleMutex_);
  mpv_handle* mpv = mpv_;
  mpv_ = nullptr;
  initialized_ = false;
  return mpv;
}

QString CoreController::videoOut() const {
  std::lock_guard lock(videoOutMutex_);
  return videoOut_;
}

DisplayHost* CoreController::displayHost() const {
  ApplicationHooks* app = app_.load();
  return app ? app->getDisplayView() : nullptr;
}

std::optional<QString> CoreController::endFileError() const {
  std::lock_guard lock(endFileErrorMutex_);
  return endFileError_;
}

bool CoreController::usingGLView() const { return glView_ && glView_->hasSuperview(); }

void CoreController::setWorkDirectory(const QString& path) { subConv_->setWorkDirectory(path); }

void CoreController::playMedia(const QString& path) {
  SV_LOG_INFO("Play media, cur state: %s, media path: %@", stateName(state_), path);
  if (state_ != kStateStopped) {
    pendingPath_ = path;
    selfClose_ = false;
    performStop();
    return;
  }

  platform::reportEvent("play_media", {{"Media Ext", mediaExtension(path)}});
  const bool local = platform::isLocalPath(path);
  fileEnded_ = false;
  {
    std::lock_guard lock(endFileErrorMutex_);
    endFileError_.reset();
  }
  subConv_->clearWorkDirectory();
  prepareSubtitles(path);
  if (auto* app = app_.load(); !local && app) app->showWaitPanel(platform::localized("Loading..."));

  movieInfo_.playingInfo().resetWithParameterManager(pm_);
  pauseAtStart_ = pm_.pauseAtStart();
  {
    std::lock_guard lock(audioFilterMutex_);
    balance_ = 0;  // a new engine starts centred
  }

  mpv_handle* mpv = handle();
  if (!mpv) {
    // libmpv refuses to start under a locale whose decimal point is not ".".
    std::setlocale(LC_NUMERIC, "C");
    mpv = mpv_create();
    if (!mpv) {
      SV_LOG_ERROR("Cannot create the engine");
      pm_.reset();
      if (auto* d = delegate_.load()) d->playbackError(this);
      return;
    }
    platform::markStart(platform::start_stage::kEngineCreated);
    std::lock_guard lock(handleMutex_);
    mpv_ = mpv;
  }
  checkError(mpv_request_log_messages(mpv, "info"));
  configureHandle(mpv);
  mpv_set_wakeup_callback(mpv, &CoreController::wakeup, this);

  // Opened before the command: the first playback restart may be drained on
  // the "mpv" queue before this thread gets past the command.
  state_ = kStateOpened;
  if (command(mpv, {"loadfile", path}) == 0) {
    platform::markStart(platform::start_stage::kFileOpened);
    if (auto* d = delegate_.load()) d->playbackOpened(this);
    if (pm_.startTime() > 0) movieInfo_.playingInfo().setCurrentTime(pm_.startTime());
    startTimePoll();
    pm_.reset();
    // The equalizer stays with the player from one file to the next.
    if (const QList<float> gains = audioEqus(); !gains.isEmpty()) setEqualizer(gains);
  } else {
    state_ = kStateStopped;
    pm_.reset();
    if (auto* d = delegate_.load()) d->playbackError(this);
  }
}

void CoreController::prepareSubtitles(const QString& path) {
  // The subtitle search reads the folder: skip web and FTP mounts, and paths
  // whose file system cannot be queried (URLs).
  const std::optional<QString> type = platform::fileSystemTypeOf(path);
  const QString cls = type ? platform::networkClassOfFileSystem(*type) : QString();
  const bool search = pm_.guessSubCP() && type && cls != "web" && cls != "ftp";
  const subtitles::PlaybackSubtitles found = subtitles::prepareSubtitlesForPlayback(
      *subConv_, path, pm_.subNameRule(), search, pm_.subCP().value_or(QString()));
  if (found.searched) pm_.setSubCP(found.subCP);
  if (!found.textSubs.isEmpty()) pm_.setTextSubs(found.textSubs);
}

void CoreController::configureHandle(mpv_handle* mpv) {
  applyOptions(mpv, pm_.mpvOptionArray());
  // The subtitle alignment goes right after the list, as the command sets it.
  applySubAlign(mpv, pm_.subAlign());
  setIntOption(mpv, "screenshot-jpeg-quality", 85);

  DisplayHost* host = displayHost();
  const bool compatible = compatibleRendererForced();
  if (host && compatible) {
    if (auto wid = host->videoHostWindowId()) setIntOption(mpv, "wid", *wid);
    // The engine's own output in its plainest mode: its filtered passes,
    // on a software GL under load, can leave the window black for the
    // whole playback, which is what the compatible renderer is chosen to
    // avoid.
    setStringOption(mpv, "gpu-dumb-mode", "yes");
  }
  setStringOption(mpv, "hwdec", "videotoolbox");
  setStringOption(mpv, "pause", "");  // every playback starts paused
  setStringOption(mpv, "hr-seek", "yes");
  if (!host) {
    // No window to draw in: decode, but show the video nowhere.
    checkError(mpv_set_option_string(mpv, "vo", "null"));
  }
  if (silent_) checkError(mpv_set_option_string(mpv, "ao", "null"));

  checkError(mpv_observe_property(mpv, 0, "cache-buffering-state", MPV_FORMAT_INT64));
  checkError(mpv_observe_property(mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG));
  // The decoder's audio format may change within a playback (joined
  // streams): the model follows it.
  checkError(mpv_observe_property(mpv, 0, "audio-params", MPV_FORMAT_NODE));

  if (!initialized_) {
    checkError(mpv_initialize(mpv));
    platform::markStart(platform::start_stage::kEngineInitialized);
    initialized_ = true;
  }

  glView_.reset();
  if (host && !compatible) {
    glView_ = host->makeVideoView();
    if (glView_) glView_->startMPVOpenGLCBWithMpv(mpv);
  }
  if (glView_ && glView_->drawsInSoftware()) {
    // The engine draws at the view's size and the view has the picture's
    // shape, a chosen ratio included: the picture fills it.
    setStringOption(mpv, "keepaspect", "no");
    // Drawing into memory cannot turn the picture: the stream's turn is done
    // by a filter instead, set once the file is open and before its decoders
    // start (see handleHook).
    setStringOption(mpv, "video-rotate", "no");
    checkError(mpv_hook_add(mpv, 0, "on_preloaded", 0));
    // The view draws each frame into its one image as the frame is handed
    // over, without waiting inside the engine for its time: the engine hands
    // it over at its time rather than ahead of it.
    setStringOption(mpv, "video-timing-offset", "0");
  }
  if (pm_.flip()) checkError(addVideoFilter(mpv, "flip"));
  if (pm_.mirror()) checkError(addVideoFilter(mpv, "mirror"));
  setStringOption(mpv, "deinterlace", pm_.deinterlace() != 0 ? "yes" : "no");
}

void CoreController::performStart() {
  queue_.async([this] {
    if (mpv_handle* mpv = handle()) setStringProperty(mpv, "pause", "no");
  });
}

void CoreController::performStop() {
  stopTimePoll();
  mpv_handle* mpv = handle();
  if (!mpv) return;
  if (auto* d = dispDelegate_.load()) d->coreControllerStop(this);

  if (usingOpenGLCB_) {
    if (DisplayHost* host = displayHost()) host->detachVideoView();
    if (glView_) {
      glView_->setDrawPaused(true);
      glView_->removeFromSuperview();
    }
    // The shutdown event finishes the teardown (events).
    command(mpv, {"quit"});
    return;
  }
  videoTeardown(0);
  mpv = takeHandle();
  mpv_set_wakeup_callback(mpv, nullptr, nullptr);
  destroyHandleOnQueue(mpv);
}

void CoreController::destroyHandleOnQueue(mpv_handle* mpv) {
  queue_.async([this, mpv] {
    mpv_terminate_destroy(mpv);
    postToMain([this] { onPlaybackFininshed(); });
  });
}

void CoreController::videoTeardown(int uninitMode) {
  // The crash trap returns here if the video output crashes while it is torn
  // down; nothing with a destructor may live in this frame between the two.
  lock_mutex();
  if (sigsetjmp(catch_env, 1) != 0) {
    SV_LOG_INFO("Uninit glView error!");
  } else {
    set_signal_handler();
    set_uninit_video(uninitMode);
    if (glView_) {
      glView_->uninit();
      glView_->clearGLContext();
      glView_.reset();
    }
  }
  restore_signal_handler();
  unlock_mutex();
}

void CoreController::onPlaybackFininshed() {
  const bool forced = !selfClose_;
  selfClose_ = false;
  playerCoreHasTerminated(forced);
  if (pendingPath_) {
    // The pending path stays readable while it opens: the delegate's
    // playbackOpened learns from it what is being opened.
    const QString next = *pendingPath_;
    if (DisplayHost* host = displayHost()) host->setPlaybackFinalized();
    playMedia(next);
    if (pendingPath_ == next) pendingPath_.reset();
  }
}

void CoreController::playerCoreHasTerminated(bool forced) {
  const std::int32_t reached = state_;
  const bool abnormal = !forced && (reached == kStateStopped || reached == kStateOpened);
  if (auto* d = delegate_.load()) d->playbackWillStop(this);
  state_ = kStateStopped;
  stopTimePoll();
  subConv_->clearWorkDirectory();
  movieInfo_.resetWithParameterManager(nullptr);
  if (auto* d = delegate_.load()) {
    d->playbackStopped(this, {{kPlayStoppedByForceKey, forced},
                              {kPlayStoppedTimeKey, movieInfo_.playingInfo().currentTime()},
                              {kPlayStoppedAbnormalKey, abnormal ? 1 : 0}});
  }
  SV_LOG_INFO("terminated:%d", forced);
}

void CoreController::startTimePoll() {
  pollingTimer_ = std::make_unique<QTimer>();
  pollingTimer_->setInterval(1000);
  QObject::connect(pollingTimer_.get(), &QTimer::timeout, [this] { getCurrentTimeTick(); });
  pollingTimer_->start();
}

void CoreController::stopTimePoll() { pollingTimer_.reset(); }

void CoreController::getCurrentTimeTick() {
  queue_.async([this] {
    mpv_handle* mpv = handle();
    if (!mpv || (state_ != kStatePlaying && state_ != kStatePaused)) return;
    double t = 0;
    if (mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &t) < 0) return;
    postToMain([this, t] { movieInfo_.playingInfo().setCurrentTime(t); });
  });
}

float CoreController::getCurrentTime() {
  return queue_.syncValue(
      [this]() -> float {
        mpv_handle* mpv = handle();
        if (!mpv || state_ == kStateStopped) return 0;
        double t = 0;
        const int status = mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &t);
        if (status < 0) {
          checkError(status);
          return 0;
        }
        return static_cast<float>(t);
      },
      0.0f);
}

std::int32_t CoreController::startWithWidth(std::uint64_t width, std::uint64_t height,
                                            std::uint32_t pixelFormat, float aspect) {
  if (selfClose_ || !dispDelegate_.load()) return 1;
  fmt_.width = width;
  fmt_.height = height;
  fmt_.pixelFormat = pixelFormat;
  fmt_.aspect = aspect;
  fmt_.bytes = bytesPerPixel(pixelFormat);
  renderThread_.sync([this] { start(); });
  return 1;
}

void CoreController::start() {
  const VideoFormat format = fmt_;
  if (auto* d = dispDelegate_.load()) d->coreControllerStartWithFormat(this, format, nullptr, 2);
  queue_.async([this, format] {
    mpv_handle* mpv = handle();
    if (!mpv) return;
    const QString vo = videoOutputName(QString::fromStdString(getString(mpv, "vo").value_or("")));
    if (vo != "opengl-cb") {
      SV_LOG_INFO("Apply high quality profile");
      command(mpv, {"apply-profile", "opengl-hq"});
      postToMain([this] {
        if (DisplayHost* host = displayHost()) {
          host->useHostViewAsVideoView();
        }
      });
    } else {
      postToMain([this, format] {
        DisplayHost* host = displayHost();
        if (!glView_ || glView_->hasSuperview() || !host) return;
        SV_LOG_INFO("init video view");
        host->placeVideoView(glView_.get(), format, lockRatio_, aspectRatio_);
        glView_->adjustFrameByVideoSize(static_cast<std::int64_t>(format.width),
                                        static_cast<std::int64_t>(format.height));
        usingOpenGLCB_ = true;
      });
    }
    std::lock_guard lock(videoOutMutex_);
    videoOut_ = vo;
  });
}

}  // namespace engine
