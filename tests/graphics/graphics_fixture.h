// A board with a flat pool and the Graphics module in mode 13h, plus small
// helpers to read the frame buffer and to put pictures into the pool.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "support/test_board.h"

namespace knuffix::graphics::test {

using Point = std::pair<int, int>;

class GraphicsTest : public ::testing::Test {
 public:
  static constexpr uint32_t kPoolBytes = 4 * 1024 * 1024;

  explicit GraphicsTest(platform::MachineConfig machine = {}, std::string cDrive = {})
      : board(knuffix::testing::MakeBoard(machine, cDrive)), flat(*board), gfx(*board, flat) {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + kPoolBytes);
    gfx.InitGraphics();
  }

  void SetUpScreen() {
    gfx.SetGraphMode(0x13);
    ASSERT_EQ(gfx.graphError, 0);
  }

  uint8_t Pixel(int x, int y) const {
    return board->mem.Read8(gfx.frameBuffer + uint32_t(y) * gfx.screenWidth + uint32_t(x));
  }

  // Every screen position whose pixel is `colour`.
  std::set<Point> PixelsOf(uint8_t colour) const {
    std::set<Point> out;
    for (int y = 0; y < gfx.screenHeight; ++y)
      for (int x = 0; x < gfx.screenWidth; ++x)
        if (Pixel(x, y) == colour) out.insert({x, y});
    return out;
  }

  Picture MakePicture(uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels) {
    Picture p{w, h, 0};
    EXPECT_TRUE(flat.AllocFlat(p.data, uint32_t(w) * h));
    board->mem.WriteBlock(p.data, pixels.data(), pixels.size());
    return p;
  }

  // A picture whose pixel (c, r) is 1 + c + r * w (never 0 for small sizes).
  Picture NumberedPicture(uint16_t w, uint16_t h) {
    std::vector<uint8_t> px(size_t(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(1 + i);
    return MakePicture(w, h, px);
  }

  std::unique_ptr<platform::Board> board;
  flatmem::FlatMemory flat;
  Graphics gfx;
};

}  // namespace knuffix::graphics::test
