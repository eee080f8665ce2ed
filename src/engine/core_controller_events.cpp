// The engine session's event handling, on the "mpv" queue.
#include <mpv/client.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/core_controller.h"
#include "engine/engine_translation.h"
#include "engine/mpv_calls.h"
#include "platform/log.h"
#include "platform/usage_events.h"

namespace engine {

void CoreController::wakeup(void* context) {
  // An engine thread: only queue the drain, never call the engine here.
  static_cast<CoreController*>(context)->readEvents();
}

void CoreController::readEvents() {
  queue_.async([this] {
    // The handle is looked up again after each event: handling may take it.
    while (mpv_handle* mpv = handle()) {
      mpv_event* event = mpv_wait_event(mpv, 0);
      if (!event || event->event_id == MPV_EVENT_NONE) break;
      handleEvent(*event);
    }
  });
}

void CoreController::handleEvent(const mpv_event& event) {
  switch (event.event_id) {
    case MPV_EVENT_SHUTDOWN: {
      if (!usingOpenGLCB_) break;
      mpv_handle* mpv = takeHandle();
      if (!mpv) break;
      mpv_set_wakeup_callback(mpv, nullptr, nullptr);
      usingOpenGLCB_ = false;
      postToMain([this, mpv] {
        videoTeardown(1);
        mpv_destroy(mpv);
        onPlaybackFininshed();
      });
      break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
      const auto* msg = static_cast<const mpv_event_log_message*>(event.data);
      std::string text = msg->text ? msg->text : "";
      if (!text.empty() && text.back() == '\n') text.pop_back();
      SV_LOG_INFO("[%s] %s: %s", msg->prefix, msg->level, text);
      break;
    }
    case MPV_EVENT_END_FILE: {
      SV_LOG_INFO("event: %s", mpv_event_name(event.event_id));
      const auto* end = static_cast<const mpv_event_end_file*>(event.data);
      if (end->reason == MPV_END_FILE_REASON_EOF) {
        fileEnded_ = true;
      } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
        SV_LOG_INFO("end file error: %s", mpv_error_string(end->error));
        {
          std::lock_guard lock(endFileErrorMutex_);
          endFileError_ = QString::fromUtf8(mpv_error_string(end->error));
        }
        platform::reportEvent("end_file_by_error");
        if (auto* app = app_.load()) app->onPlaybackUnpaused();
        fileEnded_ = true;
      }
      break;
    }
    case MPV_EVENT_IDLE:
      if (fileEnded_) {
        selfClose_ = true;
        if (auto* d = delegate_.load()) d->onEndOfFile();
        fileEnded_ = false;
      }
      break;
    case MPV_EVENT_START_FILE:
      SV_LOG_INFO("event: %s", mpv_event_name(event.event_id));
      std::fill(std::begin(lastAnnounced_), std::end(lastAnnounced_), 0);  // a new file
      break;
    case MPV_EVENT_PLAYBACK_RESTART:
      handlePlaybackRestart();
      break;
    case MPV_EVENT_PROPERTY_CHANGE:
      handlePropertyChange(event);
      break;
    case MPV_EVENT_HOOK:
      handleHook(event);
      break;
    case MPV_EVENT_VIDEO_RECONFIG:
      SV_LOG_INFO("event: %s", mpv_event_name(event.event_id));
      handleVideoReconfig();
      break;
    default:
      SV_LOG_INFO("event: %s", mpv_event_name(event.event_id));
      break;
  }
}

void CoreController::handleHook(const mpv_event& event) {
  const auto* hook = static_cast<const mpv_event_hook*>(event.data);
  mpv_handle* mpv = handle();
  if (!mpv || !hook) return;
  if (std::strcmp(hook->name, "on_preloaded") == 0) {
    // The first video track's turn, as the file states it (clockwise).
    std::int64_t tracks = 0, rotation = 0;
    getInt64(mpv, "track-list/count", &tracks);
    for (std::int64_t i = 0; i < tracks; ++i) {
      const std::string prefix = "track-list/" + std::to_string(i) + "/";
      if (getString(mpv, (prefix + "type").c_str()).value_or("") != "video") continue;
      getInt64(mpv, (prefix + "demux-rotation").c_str(), &rotation);
      break;
    }
    const char* turn = rotation == 90    ? "@upright:lavfi=[transpose=clock]"
                       : rotation == 180 ? "@upright:lavfi=[hflip,vflip]"
                       : rotation == 270 ? "@upright:lavfi=[transpose=cclock]"
                                         : nullptr;
    if (turn) {
      // First in the chain: mirror and flip apply to the upright picture.
      SV_LOG_INFO("turning the picture by %d degrees", static_cast<int>(rotation));
      checkError(command(mpv, {"vf", "pre", turn}));
    }
  }
  mpv_hook_continue(mpv, hook->id);
}

void CoreController::handlePlaybackRestart() {
  if (selfClose_) return;
  mpv_handle* mpv = handle();
  if (!mpv) return;
  std::shared_ptr<MediaSnapshot> first;
  if (state_ == kStateOpened) {
    first = std::make_shared<MediaSnapshot>(updateMediaInfo(mpv));
    // The output is known from the moment the handle was set up; `start`
    // stores it again only once the picture's format reached the display,
    // which may come after this first restart.
    if (const std::optional<std::string> vo = getString(mpv, "vo"); vo && !vo->empty()) {
      std::lock_guard lock(videoOutMutex_);
      videoOut_ = videoOutputName(QString::fromStdString(*vo));
    }
    state_ = pauseAtStart_ ? kStatePaused : kStatePlaying;
    reportFirstStartEvents(*first);
    if (auto* app = app_.load()) app->onPlaybackUnpaused();
  }
  double t = 0;
  if (mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &t) >= 0) {
    postToMain([this, first, t] {
      if (first) afterUpdateMediaInfo(*first);
      movieInfo_.playingInfo().setCurrentTime(static_cast<float>(t));
      if (auto* d = delegate_.load()) d->playbackStarted(this);
    });
  }
  SV_LOG_INFO("event: %s", mpv_event_name(MPV_EVENT_PLAYBACK_RESTART));
}

void CoreController::handlePropertyChange(const mpv_event& event) {
  const auto* prop = static_cast<const mpv_event_property*>(event.data);
  if (!prop->data || prop->format == MPV_FORMAT_NONE) return;
  if (std::strcmp(prop->name, "cache-buffering-state") == 0 && prop->format == MPV_FORMAT_INT64) {
    cachePercent_ = *static_cast<const std::int64_t*>(prop->data);
  } else if (std::strcmp(prop->name, "paused-for-cache") == 0 && prop->format == MPV_FORMAT_FLAG) {
    const int paused = *static_cast<const int*>(prop->data);
    SV_LOG_INFO("paused for cache: %d", paused);
    auto* d = delegate_.load();
    if (paused && d && cachePercent_ <= 89) d->onPausedForCache();
  } else if (std::strcmp(prop->name, "audio-params") == 0 && prop->format == MPV_FORMAT_NODE) {
    // Until the first playback restart the media read takes the format
    // itself; after it, a change reaches the model from here.
    if (state_ != kStatePlaying && state_ != kStatePaused) return;
    if (const std::optional<AudioFormat> format =
            audioFormatOf(*static_cast<const mpv_node*>(prop->data))) {
      postToMain([this, format = *format] { followAudioFormat(format); });
    }
  }
}

void CoreController::handleVideoReconfig() {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  // The picture as the view gets it: after the filters, which may turn it.
  std::int64_t w = 0, h = 0, dw = 0, dh = 0, rotate = 0;
  if (getInt64(mpv, "video-out-params/w", &w) < 0 || getInt64(mpv, "video-out-params/h", &h) < 0 ||
      w <= 0 || h <= 0) {
    return;
  }
  getInt64(mpv, "video-out-params/dw", &dw);
  getInt64(mpv, "video-out-params/dh", &dh);
  getInt64(mpv, "video-out-params/rotate", &rotate);
  double aspect = dw > 0 && dh > 0 ? static_cast<double>(dw) / static_cast<double>(dh)
                                   : static_cast<double>(w) / static_cast<double>(h);
  // A picture shown turned by a quarter is announced as it is shown.
  if (rotate % 180 == 90) {
    std::swap(w, h);
    aspect = 1.0 / aspect;
  }
  const QString pixfmt =
      QString::fromStdString(getString(mpv, "video-params/pixelformat").value_or(""));
  const std::uint32_t code = pixelFormatCode(pixfmt);
  const std::uint64_t format[3] = {static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h),
                                   code};
  if (std::equal(format, format + 3, lastAnnounced_)) return;
  std::copy(format, format + 3, lastAnnounced_);
  // Announced from another thread, as the engine's video output would: the
  // player waits there for the display to get ready, never on this queue.
  announcer_.async([format, aspect] {
    if (EnginePlayer* player = registeredPlayer()) {
      player->startWithWidth(format[0], format[1], static_cast<std::uint32_t>(format[2]),
                             static_cast<float>(aspect));
    }
  });
}

}  // namespace engine
