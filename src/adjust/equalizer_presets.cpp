/*
 * Holds the named equalizer curves as one static list, built on first call and returned by
 * reference.
 */
#include "adjust/equalizer_presets.h"

namespace adjust {

// This order is the preset box's row order, which applyPreset uses as its index. Every gain here
// lies within ±7 dB, inside the sliders' ±12.
const QList<EqualizerPreset>& equalizerPresets() {
  //                                       30  60 125 250 500  1k  2k  4k  8k 16k
  static const QList<EqualizerPreset> presets = {
      {"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Bass Boost", {7, 6, 5, 3, 1, 0, 0, 0, 0, 0}},
      {"Bass Cut", {-7, -6, -5, -3, -1, 0, 0, 0, 0, 0}},
      {"Treble Boost", {0, 0, 0, 0, 0, 1, 3, 5, 6, 7}},
      {"Treble Cut", {0, 0, 0, 0, 0, -1, -3, -5, -6, -7}},
      {"Vocal", {-3, -3, -1, 1, 4, 4, 3, 1, 0, -2}},
      {"Rock", {5, 4, 3, 1, -1, -1, 1, 3, 4, 5}},
      {"Pop", {-1, 0, 2, 4, 4, 3, 1, 0, -1, -1}},
      {"Jazz", {3, 2, 1, 2, -1, -1, 0, 1, 2, 3}},
      {"Classical", {4, 3, 2, 1, 0, 0, 0, 1, 2, 3}},
      {"Dance", {6, 5, 2, 0, 0, -2, -1, 0, 4, 5}},
      {"Loudness", {6, 4, 1, 0, -1, 0, -1, 1, 4, 6}},
      {"Spoken Word", {-6, -5, -2, 1, 4, 5, 4, 2, 0, -3}},
  };
  return presets;
}

}  // namespace adjust
