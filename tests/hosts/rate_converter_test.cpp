#include "platform/hosts/rate_converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace knuffix::platform::hosts {
namespace {

TEST(RateConverter, KeepsTheRatiosLengthOverManyBlocksOfAnySize) {
  struct Case {
    uint32_t inRate, outRate;
    size_t block;
  };
  for (Case c : {Case{11111, 44100, 500}, Case{22222, 44100, 500}, Case{45454, 44100, 333},
                 Case{44100, 44100, 7}, Case{8000, 44100, 1}}) {
    RateConverter converter;
    std::vector<uint8_t> in(c.block, 0x90), out;
    uint64_t produced = 0;
    const int blocks = 2000;
    for (int b = 0; b < blocks; ++b) {
      converter.Convert(in.data(), in.size(), c.inRate, c.outRate, out);
      produced += out.size();
      // Every block gives its share at once: never a block with nothing.
      ASSERT_GE(out.size(), c.block * c.outRate / c.inRate) << c.inRate << " block " << b;
    }
    const double expected = double(blocks) * double(c.block) * c.outRate / c.inRate;
    EXPECT_NEAR(double(produced), expected, 1.0) << c.inRate << " to " << c.outRate;
  }
}

TEST(RateConverter, InterpolatesBetweenNeighboursAndCarriesAcrossBlocks) {
  RateConverter converter;
  std::vector<uint8_t> out;
  const uint8_t first[] = {100, 200};
  converter.Convert(first, 2, 1000, 2000, out);
  // Silence, then halfway to the first sample, the first, halfway to the second.
  EXPECT_EQ(out, (std::vector<uint8_t>{0x80, 114, 100, 150}));
  const uint8_t second[] = {0};
  converter.Convert(second, 1, 1000, 2000, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{200, 100}));  // from the last block's last sample on
  // The same rates copy the input, one frame behind.
  const uint8_t same[] = {1, 2, 3};
  RateConverter copy;
  copy.Convert(same, 3, 44100, 44100, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x80, 1, 2}));
  const uint8_t none[] = {9};
  copy.Convert(none, 0, 44100, 44100, out);
  EXPECT_TRUE(out.empty());
  copy.Convert(none, 1, 0, 44100, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace knuffix::platform::hosts
