#pragma once
// On-demand thumbnails for the hover hint: started once per file, then asked
// again and again for the frame at some time; only the newest request matters,
// older ones are dropped unseen (the request queue keeps only the latest).
// Each frame is the key frame at or before the requested time, stamped with
// that key frame's time, scaled with area averaging. The pictures of the key
// frames shown last are kept while started (`HintFrameCache`), so a key frame
// asked for again is not decoded again; frames may therefore share their
// pixels and are read only.
//
// Threads: one worker thread while started, which reads and decodes (a
// request's frame comes from the thread that took the request, with no
// further hand-over). The public members may be called from any thread but
// not from the frame callback. `requestFrame` never blocks beyond a queue's
// mutex. Configuration (`setPath`, `setSize`, `setCacheBytes`,
// `setFrameCallback`) is refused while started, with
// the printed line "Can not change after start". A stopped manager can be
// given a new path and started again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "thumbnails/frame_decoder.h"

namespace thumbnails {

class HintViewImpl;

class HintViewManager {
 public:
  HintViewManager();
  ~HintViewManager();  // stops
  HintViewManager(const HintViewManager&) = delete;
  HintViewManager& operator=(const HintViewManager&) = delete;

  void setPath(const std::string& path);  // UTF-8
  void setSize(int width, int height);    // output size in pixels
  // Bytes of pictures kept for key frames asked for again (16 MiB unless
  // set; 0 keeps none, so every request decodes).
  void setCacheBytes(size_t bytes);
  // Runs on the worker thread with the manager's callback mutex held and
  // takes ownership of the frame (index −1), whose pixels are read only.
  void setFrameCallback(FrameCallback callback);

  // Starts the demux thread unless already started; answers true.
  bool start();

  // Asks for the key frame at or before `timeUs` (from the start of the media).
  void requestFrame(int64_t timeUs);

  // Decodes the key frame at or before `timeUs` into the kept pictures
  // without calling back, so that a request for it soon after is answered
  // without a decode. Like a request, it replaces one that is still waiting.
  void prefetchFrame(int64_t timeUs);

  // Ends the worker and drops pending requests; does nothing unless started.
  void stop();

  // While held, the worker takes no request: requests queue up (only the
  // newest is kept) and are answered when released. Lets a caller make a
  // burst of requests count as one, whatever the scheduling.
  void holdRequests(bool hold);

 private:
  std::unique_ptr<HintViewImpl> impl_;
};

}  // namespace thumbnails
