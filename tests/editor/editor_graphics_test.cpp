// The editor's graphics module: screen and palette, clipped boxes and
// lines, the viewport, pictures in conventional memory.
#include <algorithm>
#include <functional>
#include <vector>

#include "editor_fixture.h"

namespace knuffix::editor::test {
namespace {

// Each case draws in colour 9 on a buffer of zeros and compares the whole set of coloured pixels,
// so a stray pixel fails as surely as a missing one.
TEST_F(EditorGraphicsTest, BoxesOnePixelWideDrawNothingAndTheRestIsClipped) {
  OpenScreen();
  struct Case {
    const char* what;
    std::function<void(EditorGraphics&)> draw;
    std::set<Point> expected;
  };
  std::set<Point> frame;
  // The corners are inserted by both loops; the set keeps one of each.
  for (int x = 0; x <= 277; ++x) frame.insert({x, 20}), frame.insert({x, 147});
  for (int y = 20; y <= 147; ++y) frame.insert({0, y}), frame.insert({277, y});
  const Case cases[] = {
      {"FillBox one column", [](auto& g) { g.FillBox(10, 10, 10, 20, 9); }, {}},
      {"FrameBox one column", [](auto& g) { g.FrameBox(10, 10, 10, 20, 9); }, {}},
      {"FillBox two columns", [](auto& g) { g.FillBox(10, 10, 11, 20, 9); }, Box(10, 10, 11, 20)},
      {"FillBox past the bottom right", [](auto& g) { g.FillBox(300, 190, 330, 210, 9); }, Box(300, 190, 319, 199)},
      {"FillBox before the top left", [](auto& g) { g.FillBox(-5, -5, 2, 2, 9); }, Box(0, 0, 2, 2)},
      {"FillBox corners swapped", [](auto& g) { g.FillBox(12, 8, 10, 6, 9); }, Box(10, 6, 12, 8)},
      {"FillBox wholly outside", [](auto& g) { g.FillBox(330, 10, 340, 20, 9); }, {}},
      {"FrameBox of the editing view", [](auto& g) { g.FrameBox(0, 20, 277, 147, 9); }, frame},
      {"FrameBox cut by the screen edge",
       [](auto& g) { g.FrameBox(318, 198, 330, 210, 9); },
       {{318, 198}, {319, 198}, {318, 199}}},
  };
  for (const Case& c : cases) {
    gfx.ClearBuffer(0);
    c.draw(gfx);
    EXPECT_EQ(PixelsOf(9), c.expected) << c.what;
  }
}

// The expected pixels fit an error term that starts at 2 * minor - major and steps only above
// zero. For (0,0)-(1,2) it starts at 2 * 1 - 2 = 0, so the first move stays in column 0 and gives
// (0,1); stepping at zero would give (1,1). For (0,0)-(2,5) it starts at -1 and the column changes
// at rows 2 and 4.
TEST_F(EditorGraphicsTest, LinesStepOnlyWhenTheErrorPassesZero) {
  OpenScreen();
  struct Case {
    int x1, y1, x2, y2;
    std::set<Point> expected;
  };
  std::set<Point> diagonal;
  for (int i = 0; i <= 7; ++i) diagonal.insert({i, i});
  const Case cases[] = {
      {0, 0, 5, 0, Box(0, 0, 5, 0)},
      {0, 0, 0, 5, Box(0, 0, 0, 5)},
      {0, 0, 7, 7, diagonal},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}}},
      {2, 5, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},  // drawn left to right
      {4, 4, 4, 4, {{4, 4}}},
      {317, 198, 324, 205, {{317, 198}, {318, 199}}},  // each pixel clipped
  };
  for (const Case& c : cases) {
    gfx.ClearBuffer(0);
    gfx.Line(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2), 5);
    EXPECT_EQ(PixelsOf(5), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

// The far corner 320 lies one past the last column, and columns 10 to 11 are only two wide, so
// both are refused with error 4. Swapped corners are put in order: (100,50)-(0,0) becomes 101 x 51
// pixels with the largest coordinates 100 and 50. The last case is the smallest size accepted.
TEST_F(EditorGraphicsTest, ViewportNeedsThreeByThreePixelsOnTheScreen) {
  struct Case {
    uint16_t x1, y1, x2, y2;
    bool accepted;
    Viewport result;
  };
  // A refused call must leave the viewport that InitEditorGraphics sets, which equals a
  // default-constructed one.
  const Viewport whole;
  const Case cases[] = {
      {0, 0, 320, 199, false, whole},
      {10, 10, 11, 100, false, whole},
      {100, 50, 0, 0, true, {0, 0, 100, 50, 101, 51, 100, 50}},
      {10, 20, 12, 22, true, {10, 20, 12, 22, 3, 3, 2, 2}},
  };
  for (const Case& c : cases) {
    // Starts each case from the initial viewport, so that one accepted earlier cannot pass for the
    // result of a refused call.
    gfx.InitEditorGraphics();
    gfx.gfxError = 0;
    gfx.SetViewport(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(gfx.gfxError, c.accepted ? 0 : 4) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    const Viewport& v = gfx.viewport;
    EXPECT_EQ(std::vector<int>({v.x1, v.y1, v.x2, v.y2, v.width, v.height, v.maxX, v.maxY}),
              std::vector<int>({c.result.x1, c.result.y1, c.result.x2, c.result.y2, c.result.width,
                                c.result.height, c.result.maxX, c.result.maxY}));
  }
  // Drawing is relative to the viewport and clipped to it.
  OpenScreen();
  gfx.SetViewport(10, 20, 12, 22);
  // In viewport coordinates the box is cut to 0..2 both ways, which is columns 10 to 12 and rows
  // 20 to 22 on the screen. The plot at x = 3 is one past maxX = 2 and must vanish.
  gfx.FillBox(-1, -1, 5, 5, 7);
  gfx.Plot(3, 0, 8);
  EXPECT_EQ(PixelsOf(7), Box(10, 20, 12, 22));
  EXPECT_TRUE(PixelsOf(8).empty());
}

TEST_F(EditorGraphicsTest, PicturesTestTheirBoundsAndLiveInConventionalMemory) {
  // No screen is open here, so the later comparisons with this value measure the pictures' memory
  // alone.
  const uint32_t freeAtStart = board->dos.LargestFreeBlock();
  EditorPicture p;
  gfx.NewPicture(32, 20, p);
  ASSERT_FALSE(p.pixels.IsNull());
  gfx.SetDot(p, 31, 19, 4);
  // Each coordinate needs its own bound. (40,5) would be byte 5 * 32 + 40 = 200, well inside the
  // 640 bytes, and a check of the offset alone would let it write to (8,6).
  for (auto [x, y] : {Point{32, 0}, Point{0, 20}, Point{40, 5}}) {
    gfx.SetDot(p, uint16_t(x), uint16_t(y), 9);
    EXPECT_EQ(gfx.GetDot(p, uint16_t(x), uint16_t(y)), 0);
  }
  EXPECT_EQ(gfx.GetDot(p, 31, 19), 4);
  // With one pixel set, 639 zeros show that a new picture starts cleared and that none of the
  // refused writes landed elsewhere in it.
  EXPECT_EQ(std::count(gfx.Pixels(p).begin(), gfx.Pixels(p).end(), 0), 32 * 20 - 1);
  gfx.DisposePicture(p);
  gfx.DisposePicture(p);  // harmless
  EXPECT_TRUE(p.pixels.IsNull());
  EXPECT_EQ(p.width, 0);
  // The free block is back to its first size even after the second DisposePicture, so the memory
  // is returned.
  EXPECT_EQ(board->dos.LargestFreeBlock(), freeAtStart);
  EXPECT_EQ(gfx.GetDot(p, 0, 0), 0);  // an empty picture reads 0 and ignores writes
  gfx.SetDot(p, 0, 0, 1);

  gfx.NewPicture(320, 200, p);
  EXPECT_EQ(board->dos.LargestFreeBlock(), freeAtStart - 64000);
  EXPECT_EQ(std::count(gfx.Pixels(p).begin(), gfx.Pixels(p).end(), 0), 64000);
}

class TightMemory : public EditorGraphicsTest {
 public:
  // Machine() is static because it is called before the base class is constructed.
  TightMemory() : EditorGraphicsTest(Machine()) {}
  static platform::MachineConfig Machine() {
    platform::MachineConfig m;
    m.convBytes = 129534;  // one byte short of the two buffers
    return m;
  }
};

// Opening is all or nothing: on failure there is no back buffer and the display stays in text
// mode. The two pictures that follow need 128000 of the 129534 bytes, so they also show that the
// failed call kept no buffer allocated.
TEST_F(TightMemory, OpenScreenWithoutRoomForBothBuffersChangesNothing) {
  gfx.OpenScreen();
  EXPECT_EQ(gfx.gfxError, 1);
  EXPECT_EQ(gfx.BackBuffer(), nullptr);
  EXPECT_FALSE(board->vga.IsGraphics());
  // Pictures still fit until the memory is used up; a picture that does
  // not fit is left as it was.
  gfx.gfxError = 0;
  // The third picture has no pixels but a width of 7, so a failed NewPicture that resets the size
  // would be noticed.
  EditorPicture first, second, third{{}, 7, 3};
  gfx.NewPicture(320, 200, first);
  gfx.NewPicture(320, 200, second);
  EXPECT_EQ(gfx.gfxError, 0);
  gfx.NewPicture(320, 200, third);
  EXPECT_EQ(gfx.gfxError, 1);
  EXPECT_TRUE(third.pixels.IsNull());
  EXPECT_EQ(third.width, 7);
}

// The palette exists twice, in the display's DAC and in paletteTable, and nothing keeps the two
// equal by itself: FetchPalette copies from the display, UploadPalette to it.
TEST_F(EditorGraphicsTest, OpenAndCloseSwitchModesAndThePaletteTravelsBothWays) {
  const uint32_t freeAtStart = board->dos.LargestFreeBlock();
  OpenScreen();
  EXPECT_EQ(board->vga.BiosMode(), 0x13);
  EXPECT_EQ(board->vga.Dac(), platform::Vga::DefaultPalette());
  EXPECT_EQ(gfx.paletteTable, (std::array<uint8_t, 768>{}));  // not read by the mode switch
  gfx.FetchPalette();
  EXPECT_EQ(gfx.paletteTable, platform::Vga::DefaultPalette());
  gfx.UploadPalette();
  EXPECT_EQ(board->vga.Dac(), platform::Vga::DefaultPalette());
  gfx.SetColour(3, 10, 20, 30);
  // Three bytes per colour: entry 3 begins at byte 3 * 3 = 9, with blue at 11.
  EXPECT_EQ(board->vga.Dac()[9], 10);
  EXPECT_EQ(board->vga.Dac()[11], 30);

  // Drawing reaches only the back buffer until ShowBuffer copies it; the first and the last of the
  // 64000 bytes stand for the whole copy.
  gfx.FillBox(0, 0, 319, 199, 6);
  gfx.ShowBuffer();
  EXPECT_EQ(board->vga.VideoRam()[0], 6);
  EXPECT_EQ(board->vga.VideoRam()[63999], 6);
  gfx.CloseScreen();
  EXPECT_EQ(board->vga.BiosMode(), 0x03);
  EXPECT_EQ(board->dos.LargestFreeBlock(), freeAtStart);
}

TEST_F(EditorGraphicsTest, BlitTransparentClipsAtEveryEdgeAndSkipsColourZero) {
  OpenScreen();
  EditorPicture p;
  gfx.NewPicture(10, 10, p);
  // Column x holds colour 1 + x, so a pixel on the screen tells which source column it came from.
  // Column 4 is the transparent one.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) gfx.SetDot(p, uint16_t(x), uint16_t(y), uint8_t(x == 4 ? 0 : 1 + x));
  gfx.FillBox(0, 0, 319, 199, 200);
  gfx.BlitTransparent(p, 315, 195);
  std::set<Point> drawn;
  // The scanned area begins five pixels above and left of the picture, so pixels drawn too early
  // show up too.
  for (int y = 190; y < 200; ++y)
    for (int x = 310; x < 320; ++x)
      if (Pixel(x, y) != 200) {
        drawn.insert({x, y});
        EXPECT_EQ(Pixel(x, y), x - 315 + 1);
      }
  std::set<Point> expected = Box(315, 195, 319, 199);
  for (int y = 195; y < 200; ++y) expected.erase({319, y});  // column 4 is colour 0
  EXPECT_EQ(drawn, expected);

  gfx.FillBox(0, 0, 319, 199, 200);
  gfx.BlitTransparent(p, -3, 0);
  // Three columns are cut off at the left, so screen column x shows source column x + 3 in colour
  // x + 4. Source column 4 falls on x = 1, where the background 200 stays.
  for (int x = 0; x <= 6; ++x) EXPECT_EQ(Pixel(x, 9), x + 3 == 4 ? 200 : x + 4) << x;
  // The first pixels to the right of the picture and below it must be untouched.
  EXPECT_EQ(Pixel(7, 0), 200);
  EXPECT_EQ(Pixel(0, 10), 200);
}

}  // namespace
}  // namespace knuffix::editor::test
