#include "platform/hosts/screen_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace knuffix::platform::hosts {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF, kBlack = 0;

// 320 x 200 in rows of one pixel, white and black by turns, scaled as the
// window shows it (960 x 720: three times, then 600 to 720 rows).
TEST(ScreenScaler, StripesKeepTheirWidthAndNearlyTheirHeight) {
  const int w = 320, h = 200, outW = 960, outH = 720, pitch = outW * 4 + 16;
  std::vector<uint32_t> src(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[size_t(y) * w + x] = ((x + y) & 1) ? kWhite : kBlack;
  std::vector<uint8_t> dst(size_t(pitch) * outH, 0xAB);
  ScreenScaler scaler;
  scaler.Scale(src.data(), w, h, dst.data(), pitch, outW, outH);
  auto at = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, &dst[size_t(y) * pitch + size_t(x) * 4], 4);
    return v;
  };
  // Columns: exactly three output pixels a source pixel, unblended.
  for (int x = 0; x < outW; ++x) EXPECT_EQ(at(x, 0), src[size_t(x / 3)]) << x;
  // Rows: each source row shows unblended in 2 to 4 output rows, the
  // others lie between its neighbours; the padding past a row stays.
  std::vector<int> pure(h, 0);
  for (int y = 0; y < outH; ++y) {
    uint32_t v = at(0, y);
    int source = std::min(h - 1, y * h / outH);
    if (v == src[size_t(source) * w] && at(3, y) == src[size_t(source) * w + 1]) {
      ++pure[size_t(source)];
    } else {
      EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF) << y;  // a grey between black and white
      int sum = uint8_t(at(3, y)) + uint8_t(v);  // the other stripe, blended the other way
      EXPECT_TRUE(sum == 254 || sum == 255) << y;
    }
    EXPECT_EQ(dst[size_t(y) * pitch + size_t(outW) * 4], 0xAB) << y;
  }
  auto [least, most] = std::minmax_element(pure.begin(), pure.end());
  EXPECT_GE(*least, 2);
  EXPECT_LE(*most, 4);
}

TEST(ScreenScaler, OneColourStaysThatColourAtAnySize) {
  for (auto [outW, outH] : {std::pair{320, 240}, std::pair{1000, 750}, std::pair{333, 250}}) {
    std::vector<uint32_t> src(320 * 200, 0xFF3C7A11u);
    std::vector<uint32_t> dst(size_t(outW) * outH, 0);
    ScreenScaler scaler;
    scaler.Scale(src.data(), 320, 200, reinterpret_cast<uint8_t*>(dst.data()), outW * 4, outW,
                 outH);
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 0xFF3C7A11u), long(dst.size())) << outW;
  }
}

}  // namespace
}  // namespace knuffix::platform::hosts
