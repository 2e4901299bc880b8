// The web build's own PNG encoder, read back by libpng: a picture large
// enough for several stored blocks, and the smallest one, keep every pixel.
#include <gtest/gtest.h>

#include <fstream>

#include "hosts/png_decode.h"
#include "platform/hosts/plain_png.h"
#include "support/test_board.h"

namespace knuffix::platform::hosts {
namespace {

TEST(PlainPng, LibpngReadsBackEveryPixel) {
  const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {320, 200}, {7, 3}};
  for (auto [w, h] : sizes) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / 613);
    std::vector<uint8_t> file = EncodePlainPng(rgb, w, h);
    knuffix::testing::TempDir dir;
    std::string path = (dir.path() / "p.png").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    knuffix::testing::DecodedPng png = knuffix::testing::DecodePng(path);
    ASSERT_TRUE(png.ok) << w << "x" << h;
    EXPECT_EQ(png.width, w);
    EXPECT_EQ(png.height, h);
    EXPECT_EQ(png.rgb, rgb) << w << "x" << h;
  }
}

}  // namespace
}  // namespace knuffix::platform::hosts
