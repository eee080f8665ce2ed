#pragma once
// Named curves for the ten-band equalizer (30 Hz to 16 kHz, whole decibels).

#include <QList>
#include <QString>
#include <array>

namespace adjust {

struct EqualizerPreset {
  const char* name;  // English; shown through the translator
  std::array<int, 10> gains;
};

// "Flat" first.
const QList<EqualizerPreset>& equalizerPresets();

}  // namespace adjust
