/*
 * Plays mono signed 16-bit little-endian samples through PulseAudio's simple API on one shared
 * worker thread. Sounds therefore play one after another and never overlap, while callers return
 * at once.
 */
#include "platform/sound.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>

#include "platform/log.h"
#include "platform/serial_queue.h"

namespace platform {
namespace {

// Counts sounds that were written and drained without error; read by soundsPlayed.
std::atomic<int> played{0};

SerialQueue& soundQueue() {
  static SerialQueue queue("sound");
  return queue;
}

void playNow(const Sound& sound) {
  pa_sample_spec format{};
  format.format = PA_SAMPLE_S16LE;
  format.rate = static_cast<std::uint32_t>(sound.sampleRate);
  format.channels = 1;
  int error = 0;
  pa_simple* stream =
      pa_simple_new(nullptr, "Solvimedia", PA_STREAM_PLAYBACK, nullptr,
                    sound.name.toUtf8().constData(), &format, nullptr, nullptr, &error);
  if (!stream) {
    SV_LOG_INFO("Sound %@ not played: %s", sound.name, pa_strerror(error));
    return;
  }
  if (pa_simple_write(stream, sound.samples.constData(),
                      static_cast<std::size_t>(sound.samples.size()), &error) < 0 ||
      pa_simple_drain(stream, &error) < 0) {
    SV_LOG_INFO("Sound %@ not played: %s", sound.name, pa_strerror(error));
  } else {
    ++played;
  }
  pa_simple_free(stream);
}

}  // namespace

void playSound(const Sound& sound) {
  soundQueue().async([sound] { playNow(sound); });
}

void waitForSounds() {
  // Waits for an empty task queued behind the pending sounds, so each of them has been played or
  // has failed.
  soundQueue().sync([] {});
}

int soundsPlayed() { return played; }

}  // namespace platform
