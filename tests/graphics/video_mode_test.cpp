/*
 * Drives the graphics code on a simulated PC and checks what reaches its hardware: mode detection
 * and setting, palette, shown frames, retrace and cleanup. The tests act through the fixture's gfx
 * and read the outcome from graphError, the board's VGA state and the free memory sizes. A mode
 * has to be set before drawing, since that allocates the frame buffer which ShowFrame brings to
 * the screen. Tests for other machines use small subclasses that hand their own config to the
 * fixture.
 */
#include <cstring>

#include "graphics_fixture.h"
#include "platform/dos/cp437.h"

namespace knuffix::graphics::test {
namespace {

using platform::operator""_cp;

TEST_F(GraphicsTest, DetectVesaListsOnlyTheEightBitModesInListOrder) {
  EXPECT_EQ(gfx.graphError, 0);
  // The board offers 0x100, 0x101, 0x111 (16 bits), 0x103, 0x105.
  ASSERT_EQ(gfx.vesaModeCount, 5);
  // Mode 0x13 takes slot 0 without being on the board's list. With 0x111 dropped, four listed
  // modes follow, so the count is 1 + 4 = 5.
  const VesaMode expected[] = {
      {0x13, 320, 200}, {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(gfx.vesaModes[i].number, expected[i].number) << i;
    EXPECT_EQ(gfx.vesaModes[i].width, expected[i].width) << i;
    EXPECT_EQ(gfx.vesaModes[i].height, expected[i].height) << i;
  }
}

class NoVbeTest : public GraphicsTest {
 protected:
  static platform::MachineConfig Machine() {
    platform::MachineConfig m;
    m.vbe = false;
    return m;
  }
  NoVbeTest() : GraphicsTest(Machine()) {}
};

TEST_F(NoVbeTest, WithoutVbeOnlyModeThirteenIsListedAndWorks) {
  // The count is 0 although slot 0 is filled, so 0 must not be read as "no mode"; with VBE, slot 0
  // is counted.
  EXPECT_EQ(gfx.vesaModeCount, 0);
  EXPECT_EQ(gfx.vesaModes[0].number, 0x13);
  EXPECT_EQ(gfx.vesaModes[0].width, 320);
  EXPECT_EQ(gfx.vesaModes[0].height, 200);
  EXPECT_EQ(gfx.graphError, 0);
  gfx.SetGraphMode(0x13);
  EXPECT_EQ(gfx.graphError, 0);
  EXPECT_EQ(board->vga.BiosMode(), 0x13);
}

TEST_F(GraphicsTest, SetGraphModeSetsTheScreenAndTheWholeClipWindow) {
  gfx.SetGraphMode(0x13);
  EXPECT_EQ(gfx.graphError, 0);
  EXPECT_EQ(board->vga.BiosMode(), 0x13);
  EXPECT_EQ(gfx.savedBiosMode, 0x03);
  EXPECT_EQ(gfx.maxX, 319);
  EXPECT_EQ(gfx.maxY, 199);
  EXPECT_GE(gfx.frameBuffer, platform::Memory::kExtendedStart);
  EXPECT_FALSE(gfx.scratchBuffer.IsNull());
  EXPECT_EQ(gfx.clipWindow.x1, 0);
  EXPECT_EQ(gfx.clipWindow.y1, 0);
  EXPECT_EQ(gfx.clipWindow.x2, 319);
  EXPECT_EQ(gfx.clipWindow.y2, 199);
}

TEST_F(GraphicsTest, FrameBufferNeedsExactlyItsSizeInOnePiece) {
  // The pool's two end markers take 8 bytes.
  flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 64000 + 8);
  gfx.SetGraphMode(0x13);
  EXPECT_EQ(gfx.graphError, 0);

  gfx.CloseGraph();
  // One byte short of 320 * 200 = 64000 between the markers. CloseGraph runs first, so that mode
  // 0x03 is back for the last check.
  flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 63999 + 8);
  gfx.SetGraphMode(0x13);
  EXPECT_EQ(gfx.graphError, 1);
  EXPECT_EQ(board->vga.BiosMode(), 0x03);  // the screen mode is unchanged
}

class SmallConventionalTest : public GraphicsTest {
 protected:
  static platform::MachineConfig Machine() {
    platform::MachineConfig m;
    m.convBytes = 60 * 1024;
    return m;
  }
  SmallConventionalTest() : GraphicsTest(Machine()) {}
};

TEST_F(SmallConventionalTest, TooLittleConventionalMemoryFailsBeforeThePool) {
  // Compared again after the failure: a frame buffer that was taken and not given back would
  // shrink this value.
  const uint32_t before = flat.LargestFlatBlock();
  gfx.SetGraphMode(0x13);
  EXPECT_EQ(gfx.graphError, 1);
  EXPECT_EQ(flat.LargestFlatBlock(), before);
  EXPECT_EQ(board->vga.BiosMode(), 0x03);
}

TEST_F(GraphicsTest, VesaModeFailures) {
  gfx.SetGraphMode(0x1FF);  // unknown: the VBE status byte stays
  // Here 1 is the failed call's status, yet it equals the code whose text reports too little
  // memory.
  EXPECT_EQ(gfx.graphError, 1);
  EXPECT_EQ(gfx.currentMode, 0);
  // Known to 4F01h, refused by 4F02h (a linear frame buffer is not offered).
  gfx.SetGraphMode(0x4100);
  // 0x4100 is mode 0x100 with bit 14 set, the VBE request for a linear frame buffer. The mode
  // query succeeds and the mode set fails, hence 4 and not 1.
  EXPECT_EQ(gfx.graphError, 4);
}

TEST_F(GraphicsTest, ErrorsAreTakenOnceAndHaveTheirTexts) {
  gfx.graphError = 3;
  EXPECT_EQ(gfx.TakeGraphError(), 3);
  EXPECT_EQ(gfx.TakeGraphError(), 0);
  EXPECT_EQ(gfx.GraphErrorText(0), std::string("Kein Fehler."_cp));
  EXPECT_EQ(gfx.GraphErrorText(1), std::string("Nicht genügend Speicher."_cp));
  EXPECT_EQ(gfx.GraphErrorText(2), std::string("Lesefehler von Disk/Platte."_cp));
  EXPECT_EQ(gfx.GraphErrorText(3), std::string("Falsches Format."_cp));
  EXPECT_EQ(gfx.GraphErrorText(4), std::string("Unbestimmter Fehler"_cp));
  EXPECT_FALSE(gfx.GraphErrorText(0x4F).empty());
}

TEST_F(GraphicsTest, SetPaletteLoadsTheWholeDac) {
  SetUpScreen();
  for (int i = 0; i < 768; ++i) gfx.paletteArray[i] = uint8_t((i * 7) % 64);
  gfx.SetPalette();
  EXPECT_EQ(board->vga.Dac(), gfx.paletteArray);
}

TEST_F(GraphicsTest, ClearFrameFillsEveryPixelDespiteTheWindow) {
  SetUpScreen();
  gfx.SetClipWindow(10, 10, 20, 20);
  gfx.ClearFrame(0x5A);
  // A clear that obeyed the window would fill just 11 * 11 = 121 pixels.
  EXPECT_EQ(PixelsOf(0x5A).size(), 64000u);
}

// The frame made visible and rendered through the DAC, as the headless
// host captures it.
void ExpectShownThroughPalette(GraphicsTest& t, platform::Board& board, Graphics& gfx) {
  // Red and blue repeat every 64 entries, but green then differs by 16, so all 256 colours are
  // distinct and a wrong index shows. Entry 70 becomes 6, 17, 57.
  for (int i = 0; i < 256; ++i) {
    gfx.paletteArray[3 * i] = uint8_t(i % 64);
    gfx.paletteArray[3 * i + 1] = uint8_t((i / 4) % 64);
    gfx.paletteArray[3 * i + 2] = uint8_t(63 - i % 64);
  }
  gfx.SetPalette();
  for (int y = 0; y < gfx.screenHeight; ++y)
    for (int x = 0; x < gfx.screenWidth; ++x)
      gfx.PutPixel(int16_t(x), int16_t(y), uint8_t(x * 3 + y * 7));
  gfx.ShowFrame();
  const auto rgb = board.vga.RenderRgb();
  ASSERT_EQ(rgb.size(), size_t(gfx.screenWidth) * gfx.screenHeight * 3);
  // Widens six bits to eight, 63 to 255. The tolerance of 1 below allows for another rounding: 32
  // gives 129 here and 130 when the top bits are repeated.
  auto scale = [](uint8_t v) { return int(v) * 255 / 63; };
  int wrong = 0;
  for (int y = 0; y < gfx.screenHeight; ++y)
    for (int x = 0; x < gfx.screenWidth; ++x) {
      const uint8_t c = t.Pixel(x, y);
      ASSERT_EQ(c, uint8_t(x * 3 + y * 7));
      const uint8_t* p = &rgb[(size_t(y) * gfx.screenWidth + x) * 3];
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(p[k]) - scale(gfx.paletteArray[3 * c + k])) > 1) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(GraphicsTest, ShownFrameInModeThirteenGivesTheExpectedColours) {
  SetUpScreen();
  ExpectShownThroughPalette(*this, *board, gfx);
}

TEST_F(GraphicsTest, ShownFrameInAVesaModeGoesThroughTheBankWindow) {
  gfx.SetGraphMode(0x101);  // 640 x 480: five 64 KB banks, the last one partly
  ASSERT_EQ(gfx.graphError, 0);
  EXPECT_EQ(gfx.screenWidth, 640);
  EXPECT_EQ(gfx.screenHeight, 480);
  EXPECT_EQ(gfx.windowNumber, 0);
  EXPECT_EQ(gfx.windowSegment, 0xA000);
  EXPECT_EQ(gfx.windowStep, 1);
  // 16384 dwords are one whole 64 KB window. The frame's 307200 bytes fill four of them and 45056
  // bytes of a fifth.
  EXPECT_EQ(gfx.dwordsPerWindow, 16384);
  EXPECT_EQ(board->vga.VbeModeNumber(), 0x101);
  ExpectShownThroughPalette(*this, *board, gfx);
}

TEST_F(GraphicsTest, WaitRetraceReturnsJustAfterARetrace) {
  SetUpScreen();
  board->sched.Advance(5 * platform::Scheduler::kMs);  // mid-frame, no retrace
  board->Idle();
  ASSERT_FALSE(board->vga.InRetrace());
  const uint64_t frames = board->vga.Frames();
  gfx.WaitRetrace();
  EXPECT_FALSE(board->vga.InRetrace());
  // One retrace and no more: waiting for its start alone would leave InRetrace true, and missing
  // one would add 2.
  EXPECT_EQ(board->vga.Frames(), frames + 1);
}

TEST_F(GraphicsTest, CloseGraphFreesTheBuffersAndRestoresTheMode) {
  const uint32_t pool = flat.LargestFlatBlock();
  const uint32_t conv = board->dos.LargestFreeBlock();
  SetUpScreen();
  gfx.CloseGraph();
  EXPECT_EQ(board->vga.BiosMode(), 0x03);
  EXPECT_EQ(flat.LargestFlatBlock(), pool);
  EXPECT_EQ(board->dos.LargestFreeBlock(), conv);
  // Drawing without a frame buffer is harmless.
  gfx.FillBar(0, 0, 319, 199, 9);
  gfx.ShowFrame();
}

}  // namespace
}  // namespace knuffix::graphics::test
