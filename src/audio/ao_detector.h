#pragma once
// The default audio output as the sound server (PulseAudio, or PipeWire's
// pulse server) reports it: its name, and whether it takes AC-3 as an
// IEC 61937 pass-through stream ("digital"), which the player uses to turn
// pass-through on before a playback.
//
// The detector follows the server's default sink as it changes (headphones
// to HDMI) and posts "ZelDefaultAudioDeviceChanged" (sender: the detector)
// when the default or its sink changes, from the sound server's thread. A
// server that is absent or goes away makes every answer "not digital" at
// once; the detector reconnects when the server returns.
//
// Threads: any; answers are computed on the sound server's own thread and
// handed over under a mutex.

#include <QString>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace audio {

inline constexpr const char* kDefaultAudioDeviceChangedNotification =
    "ZelDefaultAudioDeviceChanged";

class AODetector {
 public:
  // The shared detector on the session's sound server, made on first use.
  static AODetector& defaultDetector();

  // A detector on `server` (a PulseAudio server string such as
  // "unix:/run/user/1000/pulse/native"; empty: the session's default).
  explicit AODetector(const QString& server = {});
  ~AODetector();
  AODetector(const AODetector&) = delete;
  AODetector& operator=(const AODetector&) = delete;

  // Asks the server afresh (a format change on a sink is not announced) and
  // answers whether the default sink takes AC-3 pass-through. Waits at most
  // `limit` for the server; false without a server, or when it is late.
  bool isDigital(std::chrono::milliseconds limit = std::chrono::milliseconds(50));
  // The default sink's description; empty while there is none.
  QString deviceName() const;
  // The default sink's name (as `pactl` knows it); empty while there is none.
  QString sinkName() const;
  bool isConnected() const;

  // Change notifications are posted while listening (on from the start).
  void startListening();
  void stopListening();
  bool isListening() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace audio
