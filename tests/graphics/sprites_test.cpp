/*
 * Draws numbered pictures through the sprite, picture and scaling calls and reads the screen back
 * to find which source pixel landed where. A numbered picture holds 1 + column + row * width, so a
 * screen value gives its source position again, as long as the picture is small enough for a byte.
 * Tests of the covered area first clear the frame to kBackground and then collect each position
 * that changed. The last tests copy the screen into a picture and check the range tests on single
 * picture pixels.
 */
#include <vector>

#include "graphics_fixture.h"

namespace knuffix::graphics::test {
namespace {

using Bytes = std::vector<uint8_t>;

// kBackground must not occur in a picture whose area is compared, because Drawn would miss that
// pixel; the numbered pictures compared this way hold at most 100 pixels.
class SpriteTest : public GraphicsTest {
 protected:
  void SetUp() override { SetUpScreen(); }
  static constexpr uint8_t kBackground = 250;

  // Screen pixel (x, y) against the numbered picture's pixel (c, r).
  void ExpectFromPicture(int x, int y, int c, int r, int w) {
    // The cast wraps as NumberedPicture does: pixel (19, 19) of a 20 x 20 picture is 400, stored
    // as 144.
    EXPECT_EQ(Pixel(x, y), uint8_t(1 + c + r * w)) << x << "," << y;
  }
  std::set<Point> Drawn() const {
    std::set<Point> out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (Pixel(x, y) != kBackground) out.insert({x, y});
    return out;
  }
};

std::set<Point> Rect(int x1, int y1, int x2, int y2) {
  std::set<Point> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) out.insert({x, y});
  return out;
}

TEST_F(SpriteTest, ClippedAtEachEdgeOfTheWindow) {
  const Picture pic = NumberedPicture(10, 8);
  gfx.SetClipWindow(20, 30, 120, 130);
  struct Case {
    int16_t x, y;  // window-relative
    std::set<Point> drawn;
    int firstC, firstR;  // source pixel at the first drawn position
  };
  // With the window's left edge at 20, x = -3 is screen column 17, so three source columns are cut
  // and drawing starts with column 3. At x = -10 the last column falls on 19, just outside.
  const Case cases[] = {
      {-3, 10, Rect(20, 40, 26, 47), 3, 0},     // left
      {95, 10, Rect(115, 40, 120, 47), 0, 0},   // right
      {10, -5, Rect(30, 30, 39, 32), 0, 5},     // top
      {10, 98, Rect(30, 128, 39, 130), 0, 0},   // bottom
      {-10, 10, {}, 0, 0},                      // x + w = window x1: nothing
      {-9, 10, Rect(20, 40, 20, 47), 9, 0},     // one further right: the last column
      {101, 0, {}, 0, 0},                       // right of the window
  };
  for (const auto& c : cases) {
    gfx.ClearFrame(kBackground);
    gfx.DrawSprite(c.x, c.y, pic);
    auto drawn = Drawn();
    EXPECT_EQ(drawn, c.drawn) << c.x << "," << c.y;
    // The set is ordered by x and then y, so its first element is the top-left drawn pixel.
    if (!drawn.empty()) ExpectFromPicture(drawn.begin()->first, drawn.begin()->second, c.firstC, c.firstR, 10);
  }
}

TEST_F(SpriteTest, TopLeftOutsideTheScreenStartsInsideThePicture) {
  const Picture pic = NumberedPicture(20, 20);
  gfx.DrawSprite(-5, -5, pic);
  ExpectFromPicture(0, 0, 5, 5, 20);
  ExpectFromPicture(14, 14, 19, 19, 20);
  // The visible part is 20 - 5 = 15 pixels wide, so column 15 keeps the frame's 0.
  EXPECT_EQ(Pixel(15, 0), 0);
}

TEST_F(SpriteTest, ZeroIsTransparentOnlyForSprites) {
  const Picture pic = MakePicture(3, 1, {4, 0, 5});
  gfx.ClearFrame(kBackground);
  gfx.DrawSprite(0, 0, pic);
  EXPECT_EQ(Pixel(1, 0), kBackground);
  EXPECT_EQ(Pixel(2, 0), 5);
  // Drawn over the sprite without clearing, so the background seen through the gap must now be
  // overwritten with 0.
  gfx.DrawPicture(0, 0, pic);
  EXPECT_EQ(Pixel(1, 0), 0);
}

TEST_F(SpriteTest, OpaqueCopiesKeepTheirTailBytes) {
  const Picture pic = NumberedPicture(7, 3);  // 7 = one unit of 4 and 3 single bytes
  gfx.ClearFrame(kBackground);
  gfx.SetClipWindow(100, 100, 200, 150);
  // Two columns are cut on the left, which leaves 5: one unit of 4 and a single byte, starting at
  // source column 2.
  gfx.DrawPicture(-2, 0, pic);
  EXPECT_EQ(Drawn(), Rect(100, 100, 104, 102));
  ExpectFromPicture(100, 100, 2, 0, 7);
  gfx.ClearFrame(kBackground);
  gfx.DrawPictureUnclipped(-2, 0, pic);  // ignores the window, keeps its origin
  EXPECT_EQ(Drawn(), Rect(98, 100, 104, 102));
  gfx.ClearFrame(kBackground);
  gfx.SetClipWindow(0, 0, 319, 199);
  // Of the 7 x 3 pixels, 4 columns and 2 rows are on the screen.
  gfx.DrawPictureUnclipped(316, 198, pic);  // off the screen parts are left out
  EXPECT_EQ(Drawn(), Rect(316, 198, 319, 199));
}

class ScaledTest : public SpriteTest {
 protected:
  Bytes Row(int y, int x0, int n) {
    Bytes out;
    for (int x = x0; x < x0 + n; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // Undoes the numbering: with w = 10 the value 24 is column 3 of row 2. An undrawn pixel decodes
  // to a column as well (250 gives 9), so the callers also check Drawn().
  std::vector<int> SourceColumns(int y, int x0, int n, int w) {
    std::vector<int> out;
    for (uint8_t v : Row(y, x0, n)) out.push_back((v - 1) % w);
    return out;
  }
  std::vector<int> SourceRows(int x, int y0, int n, int w) {
    std::vector<int> out;
    for (int y = y0; y < y0 + n; ++y) out.push_back((Pixel(x, y) - 1) / w);
    return out;
  }
};

TEST_F(ScaledTest, HundredPercentMatchesDrawSprite) {
  Bytes px(12 * 9);
  // Every fifth pixel is 0, so the comparison covers transparency as well as position.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i % 5 == 0 ? 0 : i);
  const Picture pic = MakePicture(12, 9, px);
  gfx.ClearFrame(kBackground);
  gfx.DrawSprite(30, 40, pic);
  Bytes expected(64000);
  board->mem.ReadBlock(gfx.frameBuffer, expected.data(), expected.size());
  gfx.ClearFrame(kBackground);
  gfx.DrawSpriteScaled(30, 40, 100, 100, pic);
  Bytes got(64000);
  board->mem.ReadBlock(gfx.frameBuffer, got.data(), got.size());
  EXPECT_EQ(got, expected);
}

TEST_F(ScaledTest, ColumnAndRowPatterns) {
  const Picture pic = NumberedPicture(10, 10);
  struct Case {
    uint32_t scale;
    int size;
    std::vector<int> sources;
  };
  const Case cases[] = {
      {150, 15, {0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9}},
      {50, 5, {0, 2, 4, 6, 8}},
      {110, 11, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    gfx.ClearFrame(kBackground);
    gfx.DrawSpriteScaled(0, 0, c.scale, c.scale, pic);
    EXPECT_EQ(Drawn(), Rect(0, 0, c.size - 1, c.size - 1)) << c.scale;
    // The picture is square and both scales are equal, so the rows must follow the same list as
    // the columns, which is compared with the expected one below.
    EXPECT_EQ(SourceRows(0, 0, c.size, 10), SourceColumns(0, 0, c.size, 10)) << c.scale;
    // Columns and rows follow their accumulators: 150 % is 2, 1, 2, 1, ... per
    // source column and source rows 0, 0, 1, 2, 2, 3, ...; 110 % repeats the
    // first one.
    EXPECT_EQ(SourceColumns(0, 0, c.size, 10), c.sources) << c.scale;
  }
}

TEST_F(ScaledTest, ClippedLeftEdgeStartsAtTheScaledSourceColumn) {
  // 3 pixels cut at 100 % of a 7-pixel width: ((3 * 100) / 7) * 7 / 100 = 2.
  const Picture seven = NumberedPicture(7, 2);
  gfx.ClearFrame(kBackground);
  gfx.DrawSpriteScaled(-3, 0, 100, 100, seven);
  // The truncated start is 2 although 3 columns were cut, so the four visible columns end with
  // source column 5 and column 6 is not shown.
  EXPECT_EQ(SourceColumns(0, 0, 4, 7), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(Drawn(), Rect(0, 0, 3, 1));

  // 110 % of 10 pixels with 4 cut: srcX0 = ((400 / 11) * 10) / 100 = 3, and
  // the column table starts again at its first entry, which repeats.
  const Picture ten = NumberedPicture(10, 10);
  gfx.ClearFrame(kBackground);
  gfx.SetClipWindow(20, 0, 319, 199);
  // The 11 scaled columns start at screen 16; 4 fall left of the window and 7 remain, 20 to 26.
  gfx.DrawSpriteScaled(-4, 0, 110, 110, ten);
  EXPECT_EQ(Drawn(), Rect(20, 0, 26, 10));
  EXPECT_EQ(SourceColumns(0, 20, 7, 10), (std::vector<int>{3, 3, 4, 5, 6, 7, 8}));

  // 150 % with 4 cut: srcX0 = ((400 / 15) * 10) / 100 = 2, and the repeats
  // start again with 2, 1, ... there.
  gfx.ClearFrame(kBackground);
  gfx.DrawSpriteScaled(-4, 0, 150, 150, ten);
  EXPECT_EQ(Drawn(), Rect(20, 0, 30, 14));
  EXPECT_EQ(SourceColumns(0, 20, 11, 10), (std::vector<int>{2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8}));

  // 50 % with the top and left cut by 2: srcX0 = srcY0 = ((200 / 5) * 10) / 100 = 4.
  gfx.ClearFrame(kBackground);
  gfx.SetClipWindow(0, 0, 319, 199);
  // The scaled picture is 5 x 5, so cutting 2 leaves 3 x 3, and each step skips one source pixel.
  gfx.DrawSpriteScaled(-2, -2, 50, 50, ten);
  EXPECT_EQ(Drawn(), Rect(0, 0, 2, 2));
  EXPECT_EQ(SourceColumns(0, 0, 3, 10), (std::vector<int>{4, 6, 8}));
  EXPECT_EQ(SourceRows(0, 0, 3, 10), (std::vector<int>{4, 6, 8}));
}

TEST_F(ScaledTest, EmptyResultsAndHugeScalesStayInBounds) {
  const Picture ten = NumberedPicture(10, 10);
  gfx.ClearFrame(kBackground);
  gfx.DrawSpriteScaled(0, 0, 9, 100, ten);  // width 0.9 -> 0
  // A height of 0 must draw nothing as well, even at full width.
  gfx.DrawSpriteScaled(0, 0, 100, 0, ten);
  EXPECT_TRUE(Drawn().empty());
  // Each side becomes 10 * 1000000 / 100 = 100000 pixels, far more than the screen, so clipping
  // has to bound the work and the writes.
  gfx.DrawSpriteScaled(-50, -50, 1000000, 1000000, ten);
  gfx.DrawSpriteScaled(0, 0, 1, 1000, NumberedPicture(2000, 3));  // wider than the table
  // The frame isn't cleared between the last two calls, so this asks only that at least one of
  // them drew.
  EXPECT_FALSE(Drawn().empty());
}

TEST_F(SpriteTest, GrabPictureUsesScreenCoordinates) {
  const Picture pic = NumberedPicture(6, 4);
  gfx.DrawPicture(50, 60, pic);
  // Set after drawing: a grab relative to this window would read from (60, 70) and miss the
  // picture at (50, 60).
  gfx.SetClipWindow(10, 10, 100, 100);
  Picture grabbed;
  gfx.GrabPicture(50, 60, 6, 4, grabbed);
  ASSERT_EQ(gfx.graphError, 0);
  EXPECT_EQ(grabbed.width, 6);
  EXPECT_EQ(grabbed.height, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(gfx.GetPicturePixel(uint16_t(c), uint16_t(r), grabbed), 1 + c + r * 6);

  // A rectangle partly off the screen copies 0 there.
  Picture edge;
  gfx.GrabPicture(318, 0, 4, 1, edge);
  ASSERT_EQ(gfx.graphError, 0);
  // Columns 0 and 1 come from screen 318 and 319; column 2 would be 320, past the right edge.
  EXPECT_EQ(gfx.GetPicturePixel(2, 0, edge), 0);

  Picture huge;
  // 32767 * 32767 is about 1 GiB, while the pool has 4 MiB, so the allocation fails with error 1.
  gfx.GrabPicture(0, 0, 32767, 32767, huge);
  EXPECT_EQ(gfx.TakeGraphError(), 1);
}

TEST_F(SpriteTest, PicturePixelsAreRangeTested) {
  Picture pic = NumberedPicture(4, 3);
  // Without a test on x this would hit offset 4, the first pixel of the next row; (0, 3) below
  // would write at offset 12, just past the data.
  gfx.SetPicturePixel(4, 0, 99, pic);
  gfx.SetPicturePixel(0, 3, 99, pic);
  // The last valid pixel, at offset 2 * 4 + 3 = 11, and the only one of the three writes that may
  // take effect.
  gfx.SetPicturePixel(3, 2, 99, pic);
  Bytes px(12);
  board->mem.ReadBlock(pic.data, px.data(), px.size());
  EXPECT_EQ(px, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99}));
  EXPECT_EQ(gfx.GetPicturePixel(4, 0, pic), 0);
  // A count of 0 must leave the first byte alone; the count of 3 below must stop before the
  // fourth.
  gfx.FillFlatBytes(pic.data, 0, 7);
  EXPECT_EQ(gfx.GetPicturePixel(0, 0, pic), 1);
  gfx.FillFlatBytes(pic.data, 3, 7);
  EXPECT_EQ(gfx.GetPicturePixel(2, 0, pic), 7);
  EXPECT_EQ(gfx.GetPicturePixel(3, 0, pic), 4);
}

}  // namespace
}  // namespace knuffix::graphics::test
