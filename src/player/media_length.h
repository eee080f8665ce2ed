#pragma once
// The length of a local media file as its container states it, read before
// the file is handed to the engine (to check a resume position against it).

#include <QString>
#include <optional>

namespace player {

// Seconds; none when the file cannot be opened as media or states no
// length. Reads the container's header only (no decoding). Any thread.
std::optional<double> mediaLengthSeconds(const QString& path);

}  // namespace player
