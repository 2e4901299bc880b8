// A speaking voice by formant synthesis: the glottal source (with breath
// noise beside it) through a cascade of resonators at the vowel's formants,
// every parameter following a curve over time.
#pragma once
#include <cstdint>
#include <vector>

#include "sounds/envelope.h"
#include "sounds/glottal.h"
#include "sounds/signal.h"

namespace knuffix::mkdata {

// The first three formants of a vowel (Hz), an adult's.
struct Vowel {
  double f1, f2, f3;
};

inline constexpr Vowel kVowelA{730, 1090, 2440};
inline constexpr Vowel kVowelU{300, 870, 2240};
inline constexpr Vowel kVowelO{570, 840, 2410};
inline constexpr Vowel kVowelI{270, 2290, 3010};
inline constexpr Vowel kVowelE{530, 1840, 2480};  // the open e of "Bett"

struct VowelPoint {
  double time;  // seconds
  Vowel vowel;
};

struct VoiceParams {
  double seconds = 0.5;
  Envelope pitch{{0, 200}};        // F0 in Hz
  std::vector<VowelPoint> vowels;  // glided between, linearly
  Envelope voicing{{0, 1}};        // loudness of the glottal source, 0 to 1
  Envelope breath{{0, 0}};         // loudness of the breath noise, 0 to 1
  double formantScale = 1.0;       // above 1 for a smaller, higher voice
  GlottalParams glottal;
  uint64_t seed = 1;
};

Signal Speak(const VoiceParams& params);

}  // namespace knuffix::mkdata
