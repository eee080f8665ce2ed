// Commands on the running playback: transport, audio and video.
#include <mpv/client.h>

#include <algorithm>
#include <cmath>

#include "engine/core_controller.h"
#include "engine/engine_translation.h"
#include "engine/mpv_calls.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/main_thread.h"

namespace engine {

// Worked example: a user's delay steps of +0.1 and -0.1 can leave about 0.000000007, which is sent
// and stored as exactly 0; 0.00002 passes through unchanged, widened to double.
double CoreController::delayValue(float seconds) {
  return std::fabs(seconds) < 0.00001f ? 0.0 : seconds;
}

// --- transport ---------------------------------------------------------------

void CoreController::togglePause() {
  // The state flips here at once, on the main thread, so the UI sees it before the engine does;
  // Stopped and Opened return without queuing anything.
  bool pause = false;
  if (state_ == kStatePlaying) {
    state_ = kStatePaused;
    pause = true;
  } else if (state_ == kStatePaused) {
    state_ = kStatePlaying;
  } else {
    return;
  }
  // `pause` is captured by value, so the queued task sets what the state was turned into even if
  // the state changes again before it runs; the handle is read again on the queue because the
  // playback may have ended by then.
  queue_.async([this, pause] {
    if (mpv_handle* mpv = handle()) setStringProperty(mpv, "pause", pause ? "yes" : "no");
  });
}

// The frame count is not used: each call steps one frame.
void CoreController::frameStep(std::int64_t) {
  // Pausing first puts the "pause" command on the serial queue ahead of the "frame-step" command
  // below, so the engine is paused before it steps.
  if (state_ == kStatePlaying) togglePause();
  // Opened or Stopped: no step is queued.
  if (state_ != kStatePaused) return;
  queue_.async([this] {
    if (mpv_handle* mpv = handle()) command(mpv, {"frame-step"});
  });
}

void CoreController::setSpeed(float speed) {
  // Example: 5 becomes 3 and 0 becomes 0.1, before anything is queued.
  const float clamped = std::clamp(speed, 0.1f, 3.0f);
  queue_.async([this, clamped] {
    mpv_handle* mpv = handle();
    if (!mpv) return;
    // When the engine refuses the value, the model keeps its old speed.
    if (!trySetDouble(mpv, "speed", clamped)) return;
    // The model lives on the main thread.
    postToMain([this, clamped] { movieInfo_.playingInfo().setSpeed(clamped); });
  });
}

void CoreController::setChapter(std::int32_t index) {
  queue_.async([this, index] {
    mpv_handle* mpv = handle();
    if (!mpv) return;
    if (!trySetInt(mpv, "chapter", index)) return;
    // The chapter is written to the model only after the engine accepted it, from the main thread.
    postToMain([this, index] {
      movieInfo_.playingInfo().setCurrentChapter(static_cast<std::uint8_t>(index));
    });
  });
}

// Not queued: the engine is called on the calling thread, and the result is known when this
// returns.
float CoreController::setTimePos(float seconds, std::int32_t mode) {
  mpv_handle* mpv = handle();
  if (!mpv) return -1.0f;
  const bool absolute = mode == 2;
  const bool keyFrames = mode == kSeekRelativeKeyFrames;
  // "time-pos" right after the command may still be the old position: the
  // engine performs a seek on its own thread a moment later. The position a
  // seek goes to is worked out here instead, the way the engine bounds it.
  double from = 0, length = 0;
  // Only a relative seek needs the current position; if it cannot be read, no seek is sent.
  if (!absolute && checkError(mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &from)) < 0) {
    return -1.0f;
  }
  // Example: from 10 with seconds -15 gives target -5; an absolute -3 gives target 0.
  const double target = absolute ? std::max(seconds, 0.0f) : from + seconds;
  // An absolute seek sends the clamped target, a relative one sends the offset as given and leaves
  // the bounding to the engine.
  const QString text = QString::asprintf("%f", absolute ? target : static_cast<double>(seconds));
  const char* flags = absolute ? "absolute" : keyFrames ? "relative+keyframes" : "relative";
  if (command(mpv, {"seek", text, flags}) < 0) return -1.0f;
  // Bounded like the engine: 50 + 20 in a 60 s file reaches 60; without a positive duration only
  // the lower bound 0 applies.
  double reached = std::max(target, 0.0);
  if (mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &length) >= 0 && length > 0) {
    reached = std::min(reached, length);
  }
  const float position = static_cast<float>(reached);
  // The model is written directly on the main thread, else posted there.
  if (platform::isMainThread()) {
    movieInfo_.playingInfo().setCurrentTime(position);
  } else {
    postToMain([this, position] { movieInfo_.playingInfo().setCurrentTime(position); });
  }
  return position;
}

void CoreController::setABLoopFrom(float a, float b) {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  // The loop ends a tenth of a second after `b`, so the frame at `b` shows.
  const double end = b == -1.0f ? -1.0 : static_cast<double>(b) + 0.1;
  setStringProperty(mpv, "ab-loop-a", abLoopPointText(a));
  setStringProperty(mpv, "ab-loop-b", abLoopPointText(end));
}

void CoreController::writeSnapshotToFile(const QString& path) {
  queue_.async([this, path] {
    mpv_handle* mpv = handle();
    if (!mpv) return;
    SV_LOG_INFO("writeSnapshotToFile");
    command(mpv, {"screenshot-to-file", path, "video"});
  });
}

// --- audio -------------------------------------------------------------------

float CoreController::setVolume(float volume) {
  // The clamped value is returned even without a playback, but then neither the model nor the
  // engine is touched.
  const float clamped = std::clamp(volume, 0.0f, 100.0f);
  if (!handle()) return clamped;
  movieInfo_.playingInfo().setVolume(clamped);
  queue_.async([this, clamped] {
    if (mpv_handle* mpv = handle())
      setIntProperty(mpv, "volume", static_cast<std::int64_t>(clamped));
  });
  return clamped;
}

void CoreController::setBalance(float balance) {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  const float clamped = std::clamp(balance, -1.0f, 1.0f);
  bool applied = false;
  {
    // The new balance and the rebuilt chain are set under one lock; on failure the previous
    // balance is put back so the kept value matches the chain the engine still has.
    std::lock_guard lock(audioFilterMutex_);
    const double previous = balance_;
    balance_ = clamped;
    applied = applyAudioFiltersLocked(mpv) == 0;
    if (!applied) balance_ = previous;
  }
  if (applied) movieInfo_.playingInfo().setAudioBalance(clamped);
}

int CoreController::applyAudioFiltersLocked(mpv_handle* mpv) {
  // Each change rebuilds the whole "af" chain from both kept parts, the equalizer text and the
  // balance.
  const QString chain = audioFilterChain(equalizerFilter_, balance_);
  return mpv_set_property_string(mpv, "af", chain.toUtf8().constData());
}

bool CoreController::setMute(bool mute) {
  mpv_handle* mpv = handle();
  if (!mpv) return false;
  // True only when the engine accepted the change and `mute` was asked; unmuting or a refused call
  // both give false, and the model takes that result.
  const bool result = mpv_set_property_string(mpv, "mute", mute ? "yes" : "no") == 0 && mute;
  movieInfo_.playingInfo().setMute(result);
  return result;
}

void CoreController::setAudioDelay(float seconds) {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  const double value = delayValue(seconds);
  // The model takes the zeroed value, not the raw float.
  if (trySetDouble(mpv, "audio-delay", value)) movieInfo_.playingInfo().setAudioDelay(value);
}

void CoreController::setAudio(std::int32_t id) {
  mpv_handle* mpv = handle();
  // The model follows, so the track lists and the inspector show the change.
  if (mpv && setIntProperty(mpv, "aid", id) >= 0) movieInfo_.playingInfo().setCurrentAudioID(id);
}

void CoreController::setEqualizer(const QList<float>& gains) {
  // Wrong counts are dropped before anything is queued.
  if (gains.size() != 10) return;
  queue_.async([this, gains] {
    mpv_handle* mpv = handle();
    if (!mpv) {
      // Nothing plays: kept for the next file, which starts with it.
      std::lock_guard lock(audioFilterMutex_);
      // Only the gains are stored here; the equalizer filter text keeps its earlier value.
      audioEqus_ = gains;
      return;
    }
    // Whole decibels, "g1:g2:...:g10".
    QString text = QString::number(static_cast<int>(gains[0]));
    for (qsizetype i = 1; i < gains.size(); ++i) {
      text = QString::fromStdString(platform::format("%@:%d", text, static_cast<int>(gains[i])));
    }
    const QString filter = QString::fromStdString(platform::format("equalizer=%@", text));
    SV_LOG_INFO("set audio filter: %@", filter);
    int status = 0;
    {
      std::lock_guard lock(audioFilterMutex_);
      equalizerFilter_ = filter;
      audioEqus_ = gains;
      // Filter text, gains and the applied chain change together under the lock; the status is
      // checked only after the lock is released.
      status = applyAudioFiltersLocked(mpv);
    }
    checkError(status);
  });
}

QList<float> CoreController::audioEqus() const {
  std::lock_guard lock(audioFilterMutex_);
  return audioEqus_;
}

// --- video -------------------------------------------------------------------

void CoreController::setVideo(std::int32_t id) {
  queue_.async([this, id] {
    mpv_handle* mpv = handle();
    if (mpv && setIntProperty(mpv, "vid", id) >= 0) {
      postToMain([this, id] { movieInfo_.playingInfo().setCurrentVideoID(id); });
    }
  });
}

bool CoreController::toggleVideoFilter(bool on, const char* filter) {
  // The filter name is copied into a QString so the queued task does not keep a pointer to the
  // caller's string.
  queue_.async([this, on, name = QString::fromLatin1(filter)] {
    mpv_handle* mpv = handle();
    if (!mpv) return;
    checkError(on ? addVideoFilter(mpv, name) : removeVideoFilter(mpv, name));
  });
  // Returns the requested setting at once; the queued engine result only goes to checkError.
  return on;
}

bool CoreController::toggleFlip() {
  // The parameter is flipped on the main thread before queuing, so the returned value is the new
  // setting whatever the engine later does.
  pm_.setFlip(!pm_.flip());
  return toggleVideoFilter(pm_.flip(), "flip");
}

bool CoreController::toggleMirror() {
  pm_.setMirror(!pm_.mirror());
  return toggleVideoFilter(pm_.mirror(), "mirror");
}

void CoreController::setDeintMethod(std::int32_t method) {
  queue_.async([this, method] {
    // Every nonzero method means "yes".
    if (mpv_handle* mpv = handle()) setStringOption(mpv, "deinterlace", method != 0 ? "yes" : "no");
  });
}

void CoreController::setAspectRatio(float ratio) {
  aspectRatio_ = ratio;
  // While the video view is on screen it takes the ratio and the engine is not told.
  if (usingGLView()) {
    glView_->setAspectRatio(ratio);
    return;
  }
  // A picture shown turned by a quarter takes the inverse ratio. The model
  // is read here, on the main thread, and the value handed to the queue.
  const VideoInfo* video = movieInfo_.videoInfoForID(movieInfo_.playingInfo().currentVideoID());
  const bool quarterTurn = video && (video->rotate == 90 || video->rotate == 270);
  // Example: rotate 90 with ratio 1.7778 sends 0.5625; ratio 0 (the video's own) stays 0 and is
  // never inverted.
  const double value = quarterTurn && ratio != 0 ? 1.0 / ratio : ratio;
  queue_.async([this, value] {
    if (mpv_handle* mpv = handle()) setDoubleProperty(mpv, "video-aspect", value);
  });
}

void CoreController::setLockAspectRatio(bool lock) {
  lockRatio_ = lock;
  if (usingGLView()) {
    glView_->setLockAspectRatio(lock);
    return;
  }
  queue_.async([this, lock] {
    // The option is chosen by name and given an empty value.
    if (mpv_handle* mpv = handle()) setStringOption(mpv, lock ? "keepaspect" : "no-keepaspect", "");
  });
}

void CoreController::resetAspectRatio() {
  // Only the kept fields are reset; neither the view nor the engine is told.
  lockRatio_ = false;
  aspectRatio_ = 0;
}

void CoreController::saveGLViewFrame() {
  if (glView_) glView_->saveFrame();
}

void CoreController::restoreGLViewFrame() {
  if (glView_) glView_->restoreFrame();
}

// Noise reduction and sharpening have no engine property: they are labelled
// entries of the video filter chain, so mirror and flip stay as they are.
// Noise 0..0.1 is hqdn3d's spatial strength 0..10; sharpness 0..2 is
// unsharp's luma amount. 0 removes the entry.
void CoreController::setCleanUpFilter(mpv_handle* mpv, const QString& name, double value) {
  // Every name other than "noise" is handled as sharpness.
  const bool noise = name == QLatin1String("noise");
  const QString label = noise ? QStringLiteral("@svnoise") : QStringLiteral("@svsharp");
  // The labelled entry is removed first, so repeated calls replace it instead of stacking entries.
  removeVideoFilter(mpv, label + QLatin1Char(':'));
  // NaN, infinity or a value of 0 or less leave the entry removed.
  if (!std::isfinite(value) || value <= 0) return;
  // Example: noise 0.05 gives "@svnoise:hqdn3d=luma_spatial=5.00", noise 0.3 is capped to 10.00,
  // and sharpness 3 gives "@svsharp:unsharp=la=2.00".
  const QString entry =
      noise ? QStringLiteral("%1:hqdn3d=luma_spatial=%2")
                  .arg(label)
                  .arg(std::min(value, 0.1) * 100, 0, 'f', 2)
            : QStringLiteral("%1:unsharp=la=%2").arg(label).arg(std::min(value, 2.0), 0, 'f', 2);
  checkError(addVideoFilter(mpv, entry));
}

void CoreController::setVideoTuner(const QVariantList& namesAndValues) {
  queue_.async([this, namesAndValues] {
    mpv_handle* mpv = handle();
    if (!mpv) return;
    // Pairs are read two at a time; a trailing name without a value is ignored.
    for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2) {
      const QString name = namesAndValues[i].toString();
      const QVariant& value = namesAndValues[i + 1];
      SV_LOG_INFO("set video tuner %@:%@", name, value.toString());
      if (name == QLatin1String("noise") || name == QLatin1String("sharpness")) {
        setCleanUpFilter(mpv, name, value.toDouble());
        continue;
      }
      // The integer value, cut toward zero as a whole number of steps.
      setIntOption(mpv, name.toUtf8().constData(), static_cast<std::int64_t>(value.toDouble()));
    }
  });
}

}  // namespace engine
