#include "platform/hosts/screen_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <tuple>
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

// At the sizes a filled window gives: an edge between two colours is
// blurred across one output pixel at most (bars 8 pixels wide: white,
// black or one grey between them, never two greys in a row), and one-pixel
// stripes each stay a run of their own on their side of half brightness.
TEST(ScreenScaler, FilledSizesBlurEachEdgeAcrossOneOutputPixelAtMost) {
  const int w = 320, h = 200;
  for (int width : {8, 1}) {
    std::vector<uint32_t> src(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) src[size_t(y) * w + x] = ((x / width + y / width) & 1) ? kBlack : kWhite;
    for (auto [outW, outH] :
         {std::pair{1440, 1080}, std::pair{933, 700}, std::pair{400, 300}, std::pair{700, 525}}) {
      std::vector<uint32_t> dst(size_t(outW) * outH);
      ScreenScaler scaler;
      scaler.Scale(src.data(), w, h, reinterpret_cast<uint8_t*>(dst.data()), outW * 4, outW, outH);
      auto check = [&](int n, auto at, int sourceLength, const char* line) {
        int runs = 0, greys = 0;
        bool lastBright = false;
        for (int i = 0; i < n; ++i) {
          const uint32_t v = at(i);
          const bool bright = (v & 0xFF) >= 128;
          if (i == 0 || bright != lastBright) ++runs;
          lastBright = bright;
          greys = (v == kWhite || v == kBlack) ? 0 : greys + 1;
          if (width > 1) {
            EXPECT_LT(greys, 2) << outW << "x" << outH << " " << line << " at " << i;
          }
        }
        EXPECT_EQ(runs, sourceLength / width) << outW << "x" << outH << " " << line << ", stripes " << width;
      };
      check(outW, [&](int x) { return dst[size_t(x)]; }, w, "row 0");
      check(outH, [&](int y) { return dst[size_t(y) * outW]; }, h, "column 0");
    }
  }
}

// Windows two and four times as wide: every source pixel in exactly that
// many columns, in every row (the rows may blend, the columns never).
TEST(ScreenScaler, WholeNumberWidthsRepeatEachPixel) {
  for (auto [outW, outH, factor] : {std::tuple{640, 480, 2}, std::tuple{1280, 960, 4}}) {
    const int w = 320, h = 200;
    std::vector<uint32_t> src(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) src[size_t(y) * w + x] = uint32_t(x * 0x010203 + (y / 8) * 0x30);
    std::vector<uint32_t> dst(size_t(outW) * outH);
    ScreenScaler scaler;
    scaler.Scale(src.data(), w, h, reinterpret_cast<uint8_t*>(dst.data()), outW * 4, outW, outH);
    for (int y = 0; y < outH; y += 7)
      for (int x = 0; x < outW; ++x)
        ASSERT_EQ(dst[size_t(y) * outW + x], dst[size_t(y) * outW + x / factor * factor])
            << outW << " " << x << "," << y;
    for (int x = 0; x < outW; ++x) ASSERT_EQ(dst[size_t(x)], src[size_t(x / factor)]) << x;
  }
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

// A band of changed rows is redrawn exactly as a whole frame would draw
// those rows, and every row outside the band is left alone.
TEST(ScreenScaler, ABandRedrawsJustTheRowsThatShowIt) {
  const int w = 320, h = 200, outW = 960, outH = 720;
  std::vector<uint32_t> before(size_t(w) * h), after;
  for (size_t i = 0; i < before.size(); ++i) before[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
  after = before;
  for (int y = 90; y <= 100; ++y)
    for (int x = 0; x < w; ++x) after[size_t(y) * w + x] ^= 0x00808080;
  std::vector<uint32_t> whole(size_t(outW) * outH), banded(whole.size());
  ScreenScaler wholeScaler, bandScaler;
  bandScaler.Scale(before.data(), w, h, reinterpret_cast<uint8_t*>(banded.data()), outW * 4, outW,
                   outH);
  wholeScaler.Scale(after.data(), w, h, reinterpret_cast<uint8_t*>(whole.data()), outW * 4, outW,
                    outH);
  std::vector<uint32_t> old = banded;
  ScreenScaler::RowSpan span = bandScaler.Scale(
      after.data(), w, h, reinterpret_cast<uint8_t*>(banded.data()), outW * 4, outW, outH, 90, 100);
  // Rows 90..100 are output rows 324..363 or so, with a blended row at each end.
  EXPECT_LE(span.first, 324);
  EXPECT_GE(span.first, 320);
  EXPECT_GE(span.end, 363);
  EXPECT_LE(span.end, 366);
  EXPECT_EQ(banded, whole);  // the frame is right everywhere
  for (int y = 0; y < outH; ++y) {
    bool same = std::equal(old.begin() + y * outW, old.begin() + (y + 1) * outW,
                           banded.begin() + y * outW);
    if (y < span.first || y >= span.end) {
      EXPECT_TRUE(same) << y;
    }
  }
  // Nothing to draw outside the screen.
  ScreenScaler::RowSpan none = bandScaler.Scale(
      after.data(), w, h, reinterpret_cast<uint8_t*>(banded.data()), outW * 4, outW, outH, 200, 300);
  EXPECT_EQ(none.first, none.end);
}

TEST(ScreenScaler, ChangedRowsMakeBandsJoinedWhenClose) {
  const int rowBytes = 4, h = 40;
  std::vector<uint8_t> before(size_t(rowBytes) * h, 0), now = before;
  std::vector<std::pair<int, int>> bands;
  ChangedRowBands(now, before, rowBytes, h, bands);
  EXPECT_TRUE(bands.empty());
  for (int y : {2, 5, 9, 30, 38}) now[size_t(y) * rowBytes + 3] = 1;  // 9 and 30 lie far apart
  ChangedRowBands(now, before, rowBytes, h, bands);
  EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{2, 9}, {30, 38}}));
  ChangedRowBands(now, {}, rowBytes, h, bands);  // nothing shown yet: the whole screen
  EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, h - 1}}));
}

}  // namespace
}  // namespace knuffix::platform::hosts
