#include "graphics_fixture.h"

namespace knuffix::graphics::test {
namespace {

class RemapTest : public GraphicsTest {
 protected:
  void SetUp() override {
    SetUpScreen();
    // Every entry far from the colours the tests look for.
    for (int i = 0; i < 256; ++i) SetEntry(i, 63, 0, 63);
  }
  void SetEntry(int i, uint8_t r, uint8_t g, uint8_t b) {
    gfx.paletteArray[3 * i] = r;
    gfx.paletteArray[3 * i + 1] = g;
    gfx.paletteArray[3 * i + 2] = b;
  }
};

TEST_F(RemapTest, FindNearestColorPrefersTheLowestIndexOnTies) {
  SetEntry(5, 10, 10, 10);
  SetEntry(9, 12, 12, 12);
  EXPECT_EQ(gfx.FindNearestColor(11, 11, 11), 5);  // both differ by 1
  EXPECT_EQ(gfx.FindNearestColor(12, 12, 12), 9);
  SetEntry(3, 12, 12, 12);
  EXPECT_EQ(gfx.FindNearestColor(12, 12, 12), 3);  // the same colour twice
  // The largest component difference decides: (30, 30, 30) is 18 from entry 9
  // and 20 from entry 5, and far from the (63, 0, 63) entries.
  SetEntry(3, 63, 0, 63);
  EXPECT_EQ(gfx.FindNearestColor(30, 30, 30), 9);
  // Nothing within 63: colour 0.
  for (int i = 0; i < 256; ++i) SetEntry(i, 0, 0, 0);
  EXPECT_EQ(gfx.FindNearestColor(64, 64, 64), 0);
  SetEntry(200, 63, 63, 63);
  EXPECT_EQ(gfx.FindNearestColor(64, 64, 64), 200);
  EXPECT_EQ(gfx.FindNearestColor(255, 255, 255), 0);
}

TEST_F(RemapTest, BuildShadeTable) {
  for (int i = 0; i < 256; ++i) SetEntry(i, uint8_t(i % 64), uint8_t((i / 64) * 20), 0);
  SetEntry(70, 5, 20, 0);  // now the same colour as entry 69
  gfx.BuildShadeTable(100, 100, 100);
  EXPECT_EQ(gfx.shadeTable[70], 69);  // the lowest index with the same colour
  EXPECT_EQ(gfx.shadeTable[69], 69);
  EXPECT_EQ(gfx.shadeTable[200], 200);
  // Green cut to half: entry 130 (2, 40, 0) becomes (2, 20, 0), entry 66.
  gfx.BuildShadeTable(100, 50, 100);
  EXPECT_EQ(gfx.shadeTable[130], 66);
  // Truncating division: 63 * 12 / 100 = 7.
  gfx.BuildShadeTable(12, 100, 100);
  EXPECT_EQ(gfx.shadeTable[63], 7);
}

TEST_F(RemapTest, ShadeBarBeforeAnyTableGivesColourZero) {
  gfx.ClearFrame(33);
  gfx.ShadeBar(10, 10, 1, 1);  // corners exchanged like FillBar
  EXPECT_EQ(PixelsOf(0).size(), 100u);
  EXPECT_EQ(Pixel(1, 1), 0);
  EXPECT_EQ(Pixel(10, 10), 0);
  EXPECT_EQ(Pixel(11, 10), 33);
}

TEST_F(RemapTest, ShadeBarAndShadowGoThroughTheTable) {
  for (int i = 0; i < 256; ++i) gfx.shadeTable[i] = uint8_t(i + 1);
  for (int x = 0; x < 320; ++x) gfx.FillBar(int16_t(x), 0, int16_t(x), 199, uint8_t(x));
  gfx.SetClipWindow(100, 0, 200, 199);
  gfx.ShadeBar(-10, 5, 5, 5);  // clamped to the window
  EXPECT_EQ(Pixel(99, 5), 99);
  EXPECT_EQ(Pixel(100, 5), 101);
  EXPECT_EQ(Pixel(105, 5), 106);
  EXPECT_EQ(Pixel(106, 5), 106);

  gfx.SetClipWindow(0, 0, 319, 199);
  const Picture zeros = MakePicture(4, 4, std::vector<uint8_t>(16, 0));
  gfx.DrawSpriteShadow(20, 20, zeros);
  EXPECT_EQ(Pixel(20, 20), 20);
  const Picture dots = MakePicture(2, 1, {0, 9});
  gfx.DrawSpriteShadow(-1, 30, dots);  // clipped like DrawSprite
  EXPECT_EQ(Pixel(0, 30), 1);
  EXPECT_EQ(Pixel(1, 30), 1);
}

TEST_F(RemapTest, BlendOperationsIndexTheTableWithOppositeRoles) {
  gfx.SetBlendEntry(40, 7, 11);  // frame 40 under colour 7
  gfx.SetBlendEntry(7, 40, 22);  // sprite 7 over frame 40
  gfx.SetBlendEntry(255, 255, 33);
  gfx.ClearFrame(40);
  gfx.BlendBar(0, 0, 1, 0, 7);
  EXPECT_EQ(Pixel(0, 0), 11);
  const Picture pic = MakePicture(2, 1, {7, 0});
  gfx.DrawSpriteBlended(0, 1, pic);
  EXPECT_EQ(Pixel(0, 1), 22);
  EXPECT_EQ(Pixel(1, 1), 40);
  gfx.FillBar(0, 2, 0, 2, 255);
  gfx.BlendBar(0, 2, 0, 2, 255);
  EXPECT_EQ(Pixel(0, 2), 33);  // the entry that has no place in scratchBuffer
}

TEST_F(RemapTest, FadeOutDarkensTheDacStepByStep) {
  for (int i = 0; i < 768; ++i) gfx.paletteArray[i] = uint8_t(i % 64);
  const uint64_t frames = board->vga.Frames();
  gfx.FadeOut();
  EXPECT_EQ(gfx.paletteArray, (std::array<uint8_t, 768>{}));
  EXPECT_EQ(board->vga.Dac(), (std::array<uint8_t, 768>{}));
  EXPECT_GE(board->vga.Frames(), frames + 62);  // one step per retrace
}

}  // namespace
}  // namespace knuffix::graphics::test
