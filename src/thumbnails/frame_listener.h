#pragma once
// The batch client's interface (ThumbnailRetriever).
//
// Threads: `onFrame` runs on a decoder thread with the retriever's callback
// mutex held, so it is never entered twice at once; it should hand the frame
// to its own thread and return. `onFrameDone` runs on the retriever's demux
// thread once, when the batch has ended (canceled tells whether `stop` cut it
// short); it is not called when the file cannot be opened. Neither may call
// the retriever's `stop` or destroy it (they run on threads that `stop` joins).

#include <memory>
#include <string>

#include "thumbnails/video_frame.h"

namespace thumbnails {

class FrameListener {
 public:
  virtual ~FrameListener() = default;
  // Ownership of `frame` passes to the listener. Frames come in completion
  // order; `frame->index` tells where each belongs.
  virtual void onFrame(std::unique_ptr<VideoFrame> frame) = 0;
  virtual void onFrameDone(bool canceled) = 0;
  // Part of the interface for clients; the pipeline itself never calls it.
  virtual void onError(const std::string& message) = 0;
};

}  // namespace thumbnails
