/*
 * Draws lines, rectangles, bars, ellipses and single pixels through Graphics and compares the
 * frame buffer with expected sets of screen positions. Drawing coordinates count from the top-left
 * corner of the clip window, while Pixel and PixelsOf read screen positions, so expected sets
 * include the window's origin. The sets are compared whole, which also catches stray pixels; a
 * test that draws several times therefore clears the frame before a new comparison.
 */
#include <cmath>

#include "graphics_fixture.h"

namespace knuffix::graphics::test {
namespace {

// kInk differs from 0, the colour the frame is cleared to, so PixelsOf(kInk) finds just what a
// test drew.
class ShapesTest : public GraphicsTest {
 protected:
  void SetUp() override { SetUpScreen(); }
  static constexpr uint8_t kInk = 7;
};

TEST_F(ShapesTest, ClipWindowIsOriginAndLimit) {
  gfx.SetClipWindow(10, 20, 100, 120);
  gfx.PutPixel(0, 0, kInk);
  gfx.PutPixel(91, 0, kInk);    // one right of the window
  gfx.PutPixel(90, 100, kInk);  // the bottom-right corner
  // Lands on screen column 9, which exists but lies left of the window, so only the clip test can
  // drop it.
  gfx.PutPixel(-1, 5, kInk);
  EXPECT_EQ(PixelsOf(kInk), (std::set<Point>{{10, 20}, {100, 120}}));
}

TEST_F(ShapesTest, SetClipWindowOrdersClampsAndRefusesThinWindows) {
  struct Case {
    uint16_t x1, y1, x2, y2;
    int16_t ex1, ey1, ex2, ey2;
  };
  const Case cases[] = {
      {50, 50, 50, 100, 0, 0, 319, 199},    // one pixel wide: unchanged
      {100, 0, 10, 400, 10, 0, 100, 199},   // exchanged and clamped
      {400, 0, 500, 100, 400, 0, 319, 100}, // off the screen, stored as clamped
  };
  for (const auto& c : cases) {
    // A refused call keeps the window in force, so each case starts from the full screen;
    // otherwise the first would depend on what was set before.
    gfx.SetClipWindow(0, 0, 319, 199);
    gfx.SetClipWindow(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(gfx.clipWindow.x1, c.ex1);
    EXPECT_EQ(gfx.clipWindow.y1, c.ey1);
    EXPECT_EQ(gfx.clipWindow.x2, c.ex2);
    EXPECT_EQ(gfx.clipWindow.y2, c.ey2);
  }
  // Nothing can be drawn into the window left by the last case.
  gfx.FillBar(-500, -10, 500, 300, kInk);
  // The window's origin is now at x = 400, so -400 is screen column 0: line and sprite would be
  // visible if the reversed limits (400 to 319) were not treated as empty.
  gfx.DrawLine(-400, 50, 0, 50, kInk);
  gfx.DrawSprite(-400, 0, NumberedPicture(200, 10));
  EXPECT_TRUE(PixelsOf(kInk).empty());
  EXPECT_TRUE(PixelsOf(1).empty());
}

TEST_F(ShapesTest, LinePatterns) {
  struct Case {
    int16_t x1, y1, x2, y2;
    std::set<Point> pixels;
  };
  // Six columns over three rows give two pixels per row; the second case is the same line with the
  // axes exchanged.
  const Case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {7, 7, 7, 7, {{7, 7}}},
      {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},  // drawn left to right
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {4, 9, 4, 6, {{4, 6}, {4, 7}, {4, 8}, {4, 9}}},
  };
  for (const auto& c : cases) {
    gfx.ClearFrame(0);
    gfx.DrawLine(c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(PixelsOf(kInk), c.pixels) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

TEST_F(ShapesTest, ClippedLineKeepsTheUnclippedPattern) {
  // The line leaves the later window (0..9 x 0..3) before its end. Stepping anew from a clipped
  // end point could move the pixels, so the expected set is the full line with the outside pixels
  // removed.
  gfx.DrawLine(0, 0, 15, 6, kInk);
  const auto full = PixelsOf(kInk);
  gfx.ClearFrame(0);
  gfx.SetClipWindow(0, 0, 9, 3);
  gfx.DrawLine(0, 0, 15, 6, kInk);
  std::set<Point> inside;
  for (auto p : full)
    if (p.first <= 9 && p.second <= 3) inside.insert(p);
  EXPECT_EQ(PixelsOf(kInk), inside);
  // Guards against a window that cuts nothing, which would make the comparison above meaningless.
  EXPECT_LT(inside.size(), full.size());
}

TEST_F(ShapesTest, RectangleOutline) {
  gfx.DrawRectangle(2, 3, 5, 5, kInk);
  EXPECT_EQ(PixelsOf(kInk), (std::set<Point>{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {2, 4}, {5, 4},
                                             {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
}

// Both corners are included. A step of 2 gives the dot grid of DitherBar.
std::set<Point> Rect(int x1, int y1, int x2, int y2, int step = 1) {
  std::set<Point> out;
  for (int y = y1; y <= y2; y += step)
    for (int x = x1; x <= x2; x += step) out.insert({x, y});
  return out;
}

TEST_F(ShapesTest, FillBarOrdersCornersAndClips) {
  gfx.FillBar(5, 5, 2, 2, kInk);
  EXPECT_EQ(PixelsOf(kInk), Rect(2, 2, 5, 5));

  gfx.ClearFrame(0);
  gfx.SetClipWindow(10, 10, 20, 20);
  gfx.FillBar(-5, -5, 3, 30, kInk);  // screen 5..13 x 5..40, clamped to the window
  EXPECT_EQ(PixelsOf(kInk), Rect(10, 10, 13, 20));

  gfx.ClearFrame(0);
  // 11 + 10 is screen column 21, one past the window; clamping the left edge to 20 would wrongly
  // paint a column.
  gfx.FillBar(11, 0, 20, 5, kInk);  // starts right of the window
  EXPECT_TRUE(PixelsOf(kInk).empty());
}

TEST_F(ShapesTest, FillBarOfTheWholeScreenReachesBothCorners) {
  gfx.FillBar(0, 0, 319, 199, kInk);
  EXPECT_EQ(PixelsOf(kInk).size(), 64000u);
}

// Reflects the quadrant's offsets about the centre. Points on an axis map onto themselves, and the
// set merges the duplicates.
std::set<Point> Mirrored(int cx, int cy, const std::vector<Point>& quadrant) {
  std::set<Point> out;
  for (auto [x, y] : quadrant)
    for (int sx : {1, -1})
      for (int sy : {1, -1}) out.insert({cx + sx * x, cy + sy * y});
  return out;
}

TEST_F(ShapesTest, TraceEllipseFirstQuadrant) {
  gfx.TraceEllipse(100, 50, 10, 5, kInk);
  const std::vector<Point> quadrant = {{10, 0}, {10, 1}, {9, 2}, {8, 3}, {7, 3}, {6, 4},
                                       {5, 4},  {4, 5},  {3, 5}, {2, 5}, {1, 5}, {0, 5}};
  EXPECT_EQ(PixelsOf(kInk), Mirrored(100, 50, quadrant));
  gfx.ClearFrame(0);
  // A radius of 0 in either direction draws nothing, not even a straight line.
  gfx.TraceEllipse(100, 50, 0, 5, kInk);
  gfx.TraceEllipse(100, 50, 5, 0, kInk);
  EXPECT_TRUE(PixelsOf(kInk).empty());
}

TEST_F(ShapesTest, LargeEllipseStaysOnItsCurve) {
  // Radii whose terms pass 32 bits: the visible top of the outline must
  // still lie within a pixel of the true curve, in every column.
  const int cx = 160, cy = 2050, a = 3000, b = 2000;
  // The top of the curve is at 2050 - 2000 = 50 and falls to about 52.8 at column 0, so the
  // visible part crosses the whole screen width.
  gfx.TraceEllipse(cx, cy, a, b, kInk);
  const auto drawn = PixelsOf(kInk);
  std::set<int> columns;
  for (auto [x, y] : drawn) {
    const double dx = x - cx, curveY = cy - b * std::sqrt(1.0 - dx * dx / (double(a) * a));
    EXPECT_LE(std::abs(y - curveY), 1.0) << x << "," << y;
    columns.insert(x);
  }
  // Without this, an outline with gaps, or none at all, would pass the distance test.
  EXPECT_EQ(columns.size(), 320u);
}

TEST_F(ShapesTest, DrawEllipseRoundsHalvesToEven) {
  // rx * 5 / 4: 22 -> 27.5 -> 28, 2 -> 2.5 -> 2, 6 -> 7.5 -> 8, 5 -> 6.25 -> 6.
  const std::pair<int16_t, int16_t> cases[] = {{22, 28}, {2, 2}, {6, 8}, {5, 6}};
  // The cases tell the rounding rules apart: rounding halves up would turn 2.5 into 3, and
  // truncation would turn 27.5 into 27 and 7.5 into 7.
  for (auto [rx, a] : cases) {
    gfx.ClearFrame(0);
    gfx.DrawEllipse(150, 100, rx, 10, kInk);
    auto drawn = PixelsOf(kInk);
    gfx.ClearFrame(0);
    gfx.TraceEllipse(150, 100, a, 10, kInk);
    EXPECT_EQ(drawn, PixelsOf(kInk)) << rx;
  }
}

TEST_F(ShapesTest, DitherBar) {
  gfx.DitherBar(4, 4, 4, 20, kInk);  // one pixel wide
  EXPECT_TRUE(PixelsOf(kInk).empty());
  // Dots are counted as size / 2 in each direction, so 3 x 3 gives 1 x 1 and a width of 1 gives
  // none.
  gfx.DitherBar(4, 4, 6, 6, kInk);  // 3 x 3: the top-left pixel only
  EXPECT_EQ(PixelsOf(kInk), (std::set<Point>{{4, 4}}));

  gfx.ClearFrame(0);
  gfx.DitherBar(9, 7, 2, 2, kInk);  // corners exchanged: 8 x 6 -> 4 x 3 dots
  EXPECT_EQ(PixelsOf(kInk), Rect(2, 2, 8, 6, 2));

  gfx.ClearFrame(0);
  gfx.SetClipWindow(10, 10, 50, 50);
  // The dots start at the clamped corner: 4 x 4 pixels remain and give 2 x 2 dots at 10 and 12.
  gfx.DitherBar(-20, -20, 3, 3, kInk);  // clamped to screen 10..13: starts at the window corner
  EXPECT_EQ(PixelsOf(kInk), Rect(10, 10, 12, 12, 2));
}

TEST_F(ShapesTest, UncheckedAccessStaysOnTheScreen) {
  gfx.PutPixelUnclipped(5, 6, kInk);
  EXPECT_EQ(gfx.GetPixel(5, 6), kInk);
  gfx.SetClipWindow(10, 10, 20, 20);
  gfx.PutPixelUnclipped(30, 0, kInk);  // outside the window, still on the screen
  EXPECT_EQ(Pixel(40, 10), kInk);
  gfx.PutPixelUnclipped(400, 300, kInk);  // off the screen: ignored
  EXPECT_EQ(gfx.GetPixel(400, 300), 0);
  // The two are (5, 6) and (40, 10); a wrapped write from the off-screen call would add a third.
  EXPECT_EQ(PixelsOf(kInk).size(), 2u);
}

}  // namespace
}  // namespace knuffix::graphics::test
