#pragma once
// Batch thumbnails for the preview sheet: given a file and a count N, delivers
// up to N frames spread evenly over the file's duration, the i-th taken from
// the key frame at or before (i + ½)·D/N, decoded by four decoder threads in
// parallel; then tells the listener that the batch is done. A key frame met
// for two targets is delivered once (see repeatedTargets).
//
// Threads: one demux thread and four decoder threads per batch. The public
// members may be called from any thread but not from the listener's calls.
// Configuration (`setPath`, `setSize`, `setCount`, `setFrameListener`) is
// refused once started, with the printed line "Can not change after start".
// The listener must outlive the retriever's run (until `stop` returns).
//
// A retriever runs one batch; make a new one for the next. `stop` (also run by
// the destructor) cancels a running batch and joins every thread; the listener
// then gets `onFrameDone(true)` unless the batch had already ended.

#include <memory>
#include <string>

#include "thumbnails/frame_listener.h"

namespace thumbnails {

class ThumbnailRetriever {
 public:
  ThumbnailRetriever();
  ~ThumbnailRetriever();
  ThumbnailRetriever(const ThumbnailRetriever&) = delete;
  ThumbnailRetriever& operator=(const ThumbnailRetriever&) = delete;

  void setPath(const std::string& path);  // UTF-8
  void setSize(int width, int height);    // output size in pixels, for all decoders
  void setCount(int count);               // N, default 9; N ≤ 0 gives no frames
  void setFrameListener(FrameListener* listener);

  // Starts the demux thread and answers true (also when already started).
  // Without a listener prints "Should set FrameListener before start" and
  // answers false.
  bool start();

  // Cancels and joins everything; does nothing unless started. Blocks until
  // the threads have ended (at most one block decode per decoder).
  void stop();

  // Blocks until the demux thread has ended: the batch is done, was canceled,
  // or the file could not be opened (then the listener hears nothing).
  // Answers at once when not started.
  void waitUntilDone();

  // Targets of the batch whose key frame was already taken for an earlier
  // target (a file with fewer key frames than the count, or without time
  // stamps): no frame is delivered for them. Final once the batch is done.
  int repeatedTargets() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace thumbnails
