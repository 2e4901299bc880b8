// The sound card's samples (unsigned 8 bits, mono) at the device's rate.
// Linear interpolation between neighbouring samples, its position carried
// from one block to the next: over any run the output has the input's
// length times the rates' ratio, to within one frame, and every block
// gives its share at once, so the device's queue fills evenly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace knuffix::platform::hosts {

class RateConverter {
 public:
  // Replaces `out` with `count` input frames at `inRate` converted to
  // `outRate`. A change of rates starts afresh from the last sample seen.
  void Convert(const uint8_t* in, size_t count, uint32_t inRate, uint32_t outRate,
               std::vector<uint8_t>& out);

 private:
  uint32_t inRate_ = 0, outRate_ = 0;
  // Where the next output frame lies, in input frames times outRate,
  // counted from `previous_` (the block's last sample before this one).
  uint64_t position_ = 0;
  uint8_t previous_ = 0x80;  // silence before the first sample
};

}  // namespace knuffix::platform::hosts
