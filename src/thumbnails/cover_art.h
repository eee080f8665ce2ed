#pragma once
// The cover picture stored in a media file (an MP3's or MP4's attached
// picture, a FLAC picture block), as the file holds it.

#include <optional>
#include <string>
#include <vector>

namespace thumbnails {

struct CoverArt {
  std::vector<unsigned char> bytes;  // the encoded picture
  std::string extension;             // "jpg", "png", "bmp", "webp" or "gif"
};

// Reads only the container's header. None when the file cannot be opened,
// has no cover, or holds one of another kind. `path` is the file system's bytes.
std::optional<CoverArt> readCoverArt(const std::string& path);

}  // namespace thumbnails
