// The turning background and the palette fades, on a board in mode 13h.
#include "play/background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics/graphics_fixture.h"

namespace knuffix::play {
namespace {

class BackgroundTest : public graphics::test::GraphicsTest {
 public:
  BackgroundTest() : background(*board, gfx) {
    SetUpScreen();
    background.BuildSineTables();
  }

  // A tile whose texel (x, y) is x ^ (3 * y): nearly every texel differs
  // from its neighbours, so a wrong offset shows.
  graphics::Picture Tile() {
    std::vector<uint8_t> px(256 * 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) px[size_t(y * 256 + x)] = uint8_t(x ^ (3 * y));
    return MakePicture(256, 256, px);
  }
  static uint8_t Texel(int x, int y) { return uint8_t((x & 255) ^ (3 * (y & 255))); }
  // The texel at a picture offset: a column below 0 or above 255 carries
  // into the neighbouring row.
  static uint8_t TexelAt(int row, int column) {
    const int offset = (row * 256 + column) & 0xFFFF;
    return Texel(offset & 255, offset >> 8);
  }

  std::vector<uint8_t> Frame() const {
    std::vector<uint8_t> out(64000);
    board->mem.ReadBlock(gfx.frameBuffer, out.data(), out.size());
    return out;
  }

  Background background;
};

TEST_F(BackgroundTest, TablesHoldSineAndCosineInNineFractionBits) {
  const auto& sine = background.sineTable;
  const auto& cosine = background.cosineTable;
  EXPECT_EQ(sine[360 + 90], 512);
  EXPECT_EQ(sine[360 - 90], -512);
  EXPECT_EQ(sine[360 + 30], 256);
  EXPECT_EQ(sine[0], 0);  // -360
  EXPECT_EQ(cosine[360 + 180], -512);
  EXPECT_EQ(cosine[360 + 60], 256);
  for (int a = 0; a <= 360; ++a) {
    EXPECT_EQ(sine[size_t(360 + a)], -sine[size_t(360 - a)]) << a;
    EXPECT_EQ(cosine[size_t(360 + a)], cosine[size_t(360 - a)]) << a;
  }
}

TEST_F(BackgroundTest, UnturnedPictureLiesCentredAndRepeats) {
  const graphics::Picture tile = Tile();
  background.DrawRotatedBackground(0, 512, tile, -160, -100, 0, 0);
  const std::vector<uint8_t> frame = Frame();
  // Screen (160, 100) shows texel (128, 128); everything else follows by
  // translation, repeating every 65,536 picture bytes.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(frame[size_t(y * 320 + x)], TexelAt(y - 100 + 128, x - 160 + 128)) << x << "," << y;
}

TEST_F(BackgroundTest, TurnsAboutTheScreenCentre) {
  const graphics::Picture tile = Tile();
  background.DrawRotatedBackground(90, 512, tile, -160, -100, 0, 0);
  const std::vector<uint8_t> quarter = Frame();
  // A quarter turn: u follows the screen's rows, v runs against its columns.
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 320; x += 5)
      ASSERT_EQ(quarter[size_t(y * 320 + x)], Texel(y - 100 + 128, 160 - x + 128)) << x << "," << y;

  // A whole turn looks like none, also with the menu's stretch steps.
  background.DrawRotatedBackground(0, 512, tile, -160, -100, 2, -2);
  const std::vector<uint8_t> none = Frame();
  background.DrawRotatedBackground(360, 512, tile, -160, -100, 2, -2);
  EXPECT_EQ(Frame(), none);
  EXPECT_EQ(none[100 * 320 + 160], Texel(128, 128));
}

TEST_F(BackgroundTest, IncompleteTileClearsTheFrameWithoutReadingPastIt) {
  background.DrawRotatedBackground(0, 512, Tile(), -160, -100, 0, 0);
  background.DrawRotatedBackground(30, 512, NumberedPicture(16, 16), -160, -100, 2, -2);
  const std::vector<uint8_t> frame = Frame();
  EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(BackgroundTest, FadesReachTheirTargetWithinThirteenCalls) {
  // The worst case: every component 63 units away, in both directions.
  for (size_t i = 0; i < 768; ++i) gfx.paletteArray[i] = uint8_t(i % 2 == 0 ? 63 : 0);
  background.fadePalette.fill(0);
  for (size_t i = 1; i < 768; i += 2) background.fadePalette[i] = 63;
  int calls = 0;
  while (!background.FadePaletteToPicture(5)) {
    ++calls;
    ASSERT_LE(calls, 13);
    EXPECT_EQ(board->vga.Dac(), background.fadePalette);  // each step goes to the DAC
  }
  EXPECT_EQ(calls, 13);
  EXPECT_EQ(background.fadePalette, gfx.paletteArray);

  calls = 0;
  while (!background.FadePaletteToColour(0, 0, 0, 5)) ASSERT_LE(++calls, 13);
  EXPECT_EQ(calls, 13);
  EXPECT_TRUE(std::all_of(board->vga.Dac().begin(), board->vga.Dac().end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(BackgroundTest, FadeOfABlackPaletteToBlackWritesNothing) {
  const std::array<uint8_t, 768> before = board->vga.Dac();
  ASSERT_NE(std::count(before.begin(), before.end(), 0), 768);
  background.fadePalette.fill(0);
  EXPECT_TRUE(background.FadePaletteToColour(0, 0, 0, 5));
  EXPECT_EQ(board->vga.Dac(), before);
}

TEST_F(BackgroundTest, ComponentsCloseToTheTargetArriveAndStay) {
  for (size_t i = 0; i < 768; i += 3) background.fadePalette[i] = 6;
  for (size_t i = 1; i < 768; i += 3) background.fadePalette[i] = background.fadePalette[i + 1] = 30;
  background.fadePalette[0] = 3;   // 3 below 6
  background.fadePalette[1] = 33;  // 3 above 30
  EXPECT_FALSE(background.FadePaletteToColour(6, 30, 30, 5));
  EXPECT_EQ(background.fadePalette[0], 6);
  EXPECT_EQ(background.fadePalette[1], 30);
  EXPECT_TRUE(background.FadePaletteToColour(6, 30, 30, 5));
  EXPECT_EQ(background.fadePalette[0], 6);
}

}  // namespace
}  // namespace knuffix::play
