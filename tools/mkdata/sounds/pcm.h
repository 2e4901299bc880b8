// A finished effect as the game's sample bytes: loud to 90 % of full scale,
// soft at both ends, unsigned 8-bit, with room for what the game skips.
#pragma once
#include <cstdint>
#include <vector>

#include "sounds/signal.h"

namespace knuffix::mkdata {

inline constexpr double kPeak = 0.9;
inline constexpr double kFadeSeconds = 0.005;

// The loader starts at file offset 45, 13 samples into the first block, and
// the mixer never plays a sample's last 100 bytes: silence pads both, so
// that every sound is heard whole, fades included.
inline constexpr size_t kSkippedLeadSamples = 13;
inline constexpr size_t kUnplayedTailSamples = 100;

// `fadeInSeconds` shorter than kFadeSeconds is for a sound whose sharp
// onset is the point (a knock); the signal must then start from silence.
std::vector<uint8_t> ToGameSamples(Signal signal, double fadeInSeconds = kFadeSeconds);

}  // namespace knuffix::mkdata
