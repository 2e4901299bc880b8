/*
 * Fades, scales and rounds a finished signal into bytes, with silence before and after it.
 */
#include "sounds/pcm.h"

#include <algorithm>
#include <cmath>

#include "sounds/envelope.h"

namespace knuffix::mkdata {

std::vector<uint8_t> ToGameSamples(Signal signal, double fadeInSeconds) {
  ApplyFades(signal, fadeInSeconds, kFadeSeconds);
  Normalize(signal, kPeak);
  std::vector<uint8_t> bytes(kSkippedLeadSamples, 128);
  bytes.reserve(kSkippedLeadSamples + signal.size() + kUnplayedTailSamples);
  // Silence is 128: a peak of 0.9 becomes 243, while 1.0 would give 256 without the clamp.
  for (double s : signal) bytes.push_back(uint8_t(std::clamp(std::lround(128.0 + 128.0 * s), 0L, 255L)));
  bytes.insert(bytes.end(), kUnplayedTailSamples, 128);
  return bytes;
}

}  // namespace knuffix::mkdata
