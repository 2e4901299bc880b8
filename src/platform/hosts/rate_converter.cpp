#include "platform/hosts/rate_converter.h"

namespace knuffix::platform::hosts {

void RateConverter::Convert(const uint8_t* in, size_t count, uint32_t inRate, uint32_t outRate,
                            std::vector<uint8_t>& out) {
  out.clear();
  if (count == 0 || inRate == 0 || outRate == 0) return;
  if (inRate != inRate_ || outRate != outRate_) {
    inRate_ = inRate;
    outRate_ = outRate;
    position_ = 0;
  }
  out.reserve(size_t(uint64_t(count) * outRate / inRate) + 2);
  // Frame i of the run is previous_ for i = 0 and in[i - 1] after it.
  auto frame = [&](uint64_t i) -> int { return i == 0 ? previous_ : in[i - 1]; };
  const uint64_t end = uint64_t(count) * outRate;  // the last input frame's place
  for (; position_ < end; position_ += inRate) {
    uint64_t i = position_ / outRate, fraction = position_ % outRate;
    int a = frame(i), b = frame(i + 1);
    out.push_back(uint8_t(a + (b - a) * int64_t(fraction) / int64_t(outRate)));
  }
  position_ -= end;
  previous_ = in[count - 1];
}

}  // namespace knuffix::platform::hosts
