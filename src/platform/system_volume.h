#pragma once
// The desktop's output volume: the default PulseAudio sink's volume, on the
// 0 to 100 percent scale the user sees in the desktop's sound settings. The
// shortcut keys step it by 5 percent. Works with PulseAudio and with
// PipeWire's pulse server; the server is the client library's usual one
// ($PULSE_SERVER, then the user's session server).
//
// Threads: any thread; each call makes its own connection and blocks until
// the server answered or kTimeoutMs passed. Callers on the main thread should
// run it on a worker (the shortcut keys use a serial queue).
// Failures (no server, no default sink, a refused change) return nothing and
// log one information line saying why.

#include <optional>

namespace platform {

class SystemVolume {
 public:
  static constexpr int kTimeoutMs = 3000;

  // The default sink's volume in percent (the loudest channel, rounded).
  static std::optional<int> defaultSinkVolume();
  // Sets every channel of the default sink to its current volume + `delta`
  // percent, kept within 0..100 (a sink already above 100 % by other means
  // comes down to 100 on a step up). Returns the new volume.
  static std::optional<int> changeDefaultSinkVolumeBy(int delta);
};

}  // namespace platform
