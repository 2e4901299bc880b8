// A board with the editor's graphics module on an open screen, and helpers
// to read the back buffer.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "editor/editor_graphics.h"
#include "support/test_board.h"

namespace knuffix::editor::test {

using Point = std::pair<int, int>;

class EditorGraphicsTest : public ::testing::Test {
 public:
  explicit EditorGraphicsTest(platform::MachineConfig machine = {})
      : board(knuffix::testing::MakeBoard(machine, dir.str())), gfx(*board) {
    gfx.InitEditorGraphics();
  }

  void OpenScreen() {
    gfx.OpenScreen();
    ASSERT_EQ(gfx.gfxError, 0);
    gfx.ClearBuffer(0);
  }
  uint8_t Pixel(int x, int y) const { return gfx.BackBuffer()[y * 320 + x]; }
  // Every screen position whose pixel is `colour`.
  std::set<Point> PixelsOf(uint8_t colour) const {
    std::set<Point> out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (Pixel(x, y) == colour) out.insert({x, y});
    return out;
  }
  // The screen positions of the filled box (x1, y1)-(x2, y2), corners included.
  static std::set<Point> Box(int x1, int y1, int x2, int y2) {
    std::set<Point> out;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) out.insert({x, y});
    return out;
  }

  knuffix::testing::TempDir dir;
  std::unique_ptr<platform::Board> board;
  EditorGraphics gfx;
};

}  // namespace knuffix::editor::test
