// Subtitle files added to a running playback.
#include <mpv/client.h>

#include "engine/core_controller.h"
#include "engine/mpv_calls.h"
#include "platform/log.h"
#include "subtitles/playback_subtitles.h"

namespace engine {

void CoreController::loadSubFile(const QString& path) {
  const std::optional<QString> copy = subtitles::convertSubtitleForLoading(*subConv_, path);
  if (!copy) return;
  queue_.async([this, file = *copy] {
    mpv_handle* mpv = handle();
    if (!mpv) return;
    SV_LOG_INFO("sub-add %@", file);
    command(mpv, {"sub-add", file});
    // The engine selects an added track: read the list and the current track again.
    auto snapshot = std::make_shared<MediaSnapshot>(updateMediaInfo(mpv));
    postToMain([this, snapshot] {
      loadingExtSub_ = true;
      movieInfo_.playingInfo().setCurrentSubID(snapshot->subId);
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
  if (!labels.isEmpty() && id && *id >= 0 && *id < labels.size()) {
    current = labels[*id];
    SV_LOG_INFO("CurrentSubName:%@", *current);
  }
  const std::optional<QString> toLoad = subtitles::subtitleToLoadForMerge(*subConv_, path, current);
  if (!toLoad) return false;
  loadSubFile(*toLoad);
  return true;
}

}  // namespace engine
