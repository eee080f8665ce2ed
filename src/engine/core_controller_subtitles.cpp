// Subtitle commands on the running playback, and subtitle files added to it.
#include <mpv/client.h>

#include <algorithm>
#include <cmath>

#include "engine/core_controller.h"
#include "engine/mpv_calls.h"
#include "parameters/parameter_manager.h"
#include "platform/log.h"
#include "subtitles/playback_subtitles.h"

namespace engine {

// Bit 4 of `align` picks top, otherwise bottom; the low two bits pick 1 left, 3 right, and 0 or 2
// center. For example, 7 gives top and right, and 2 gives bottom and center.
void applySubAlign(mpv_handle* mpv, std::int64_t align) {
  mpv_set_property_string(mpv, "sub-align-y", (align & 4) ? "top" : "bottom");
  const std::int64_t horizontal = align & 3;
  mpv_set_property_string(mpv, "sub-align-x",
                          horizontal == 1 ? "left" : (horizontal == 3 ? "right" : "center"));
}

void CoreController::setSub(std::int32_t id) {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  // The engine counts subtitle tracks from 1; 0 is none.
  setIntProperty(mpv, "sid", static_cast<std::int64_t>(id) + 1);
  movieInfo_.playingInfo().setCurrentSubID(id);
}

void CoreController::setSubDelay(float seconds) {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  const double value = delayValue(seconds);
  // The model takes the delay only when the engine accepted it.
  if (trySetDouble(mpv, "sub-delay", value)) movieInfo_.playingInfo().setSubDelay(value);
}

void CoreController::setSubPos(float position) {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  const float clamped = std::clamp(position, 0.0f, 100.0f);
  // A whole percentage of the picture's height for libmpv 0.35.
  if (trySetInt(mpv, "sub-pos", std::lround(clamped))) movieInfo_.playingInfo().setSubPos(clamped);
}

void CoreController::setSubScale(float scale) {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  // Out-of-range scales are pulled in, so 0 becomes 0.1.
  const float clamped = std::clamp(scale, 0.1f, 100.0f);
  if (trySetDouble(mpv, "sub-scale", clamped)) movieInfo_.playingInfo().setSubScale(clamped);
}

void CoreController::setSubAlign(std::int64_t align) {
  if (mpv_handle* mpv = handle()) applySubAlign(mpv, align);
}

void CoreController::setSubFontColor(std::uint32_t rgba) {
  if (mpv_handle* mpv = handle()) {
    mpv_set_property_string(mpv, "sub-color", parameters::engineColorText(rgba).toUtf8());
  }
}

void CoreController::setSubBorderColor(std::uint32_t rgba) {
  if (mpv_handle* mpv = handle()) {
    mpv_set_property_string(mpv, "sub-border-color", parameters::engineColorText(rgba).toUtf8());
  }
}

void CoreController::setSubFont(const QString& name) {
  mpv_handle* mpv = handle();
  if (!mpv) return;
  SV_LOG_INFO("sub font name: %@", name);
  setStringProperty(mpv, "sub-font", name);
}

void CoreController::loadSubFile(const QString& path) {
  // This runs on the caller's thread; when conversion yields no file, nothing is queued.
  const std::optional<QString> copy = subtitles::convertSubtitleForLoading(*subConv_, path);
  if (!copy) return;
  queue_.async([this, file = *copy] {
    // The handle is looked up again on the queue, since it may be gone by the time the work runs.
    mpv_handle* mpv = handle();
    if (!mpv) return;
    SV_LOG_INFO("sub-add %@", file);
    command(mpv, {"sub-add", file});
    // The engine selects an added track: read the list and the current track again.
    auto snapshot = std::make_shared<MediaSnapshot>(updateMediaInfo(mpv));
    postToMain([this, snapshot] {
      loadingExtSub_ = true;
      movieInfo_.playingInfo().setCurrentSubID(snapshot->subId);
      // The track list is replaced only when the snapshot read one; the current id is set either
      // way.
      if (snapshot->subs) movieInfo_.setSubInfo(*snapshot->subs);
      loadingExtSub_ = false;
    });
  });
}

bool CoreController::mergeSubtitleToCurrentSub(const QString& path) {
  if (path.isEmpty()) return false;
  std::optional<QString> current;
  const QStringList& labels = movieInfo_.subInfo();
  const std::optional<std::int32_t> id = movieInfo_.playingInfo().currentSubID();
  // A current name is passed only when the id indexes the label list. With id -1 or a stale id,
  // the merge gets none.
  if (!labels.isEmpty() && id && *id >= 0 && *id < labels.size()) {
    current = labels[*id];
    SV_LOG_INFO("CurrentSubName:%@", *current);
  }
  const std::optional<QString> toLoad = subtitles::subtitleToLoadForMerge(*subConv_, path, current);
  if (!toLoad) return false;
  loadSubFile(*toLoad);
  // True means the load was queued, not that the engine added the track.
  return true;
}

}  // namespace engine
