#include "app/trash_sound.h"

#include <QtEndian>
#include <cmath>
#include <random>

#include "platform/sound.h"

namespace app {
namespace {

// A short rustle falling in pitch: noise through a resonator whose
// frequency glides down, under a quick attack and a slower decay. Made once.
platform::Sound makeTrashSound() {
  constexpr int kRate = 44100;
  constexpr double kSeconds = 0.35;
  const int frames = static_cast<int>(kRate * kSeconds);
  platform::Sound sound{QStringLiteral("drop-trash-sound"), {}, kRate};
  sound.samples.resize(frames * 2);
  std::mt19937 random(19);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  double y1 = 0, y2 = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double frequency = 2400.0 * std::exp(-t * 5.0) + 300.0;
    const double r = 0.985;
    const double a1 = 2 * r * std::cos(2 * M_PI * frequency / kRate);
    const double y = noise(random) * (1 - r) + a1 * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    const double envelope = std::min(1.0, t / 0.01) * std::exp(-t * 9.0);
    const double value = std::clamp(y * envelope * 6.0, -1.0, 1.0);
    qToLittleEndian(static_cast<qint16>(value * 20000), sound.samples.data() + 2 * i);
  }
  return sound;
}

}  // namespace

void playTrashSound() {
  static const platform::Sound sound = makeTrashSound();
  platform::playSound(sound);
}

}  // namespace app
