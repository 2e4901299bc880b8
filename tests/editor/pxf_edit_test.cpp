// The editing view and the frame loop of the editor: view and swatch
// geometry on shared lines, scroll limits, keys, coordinates, the preview,
// and the reading of typed sizes and file names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/pxf_edit.h"
#include "graphics/builtin_font.h"
#include "graphics/pxf_format.h"
#include "support/test_board.h"

namespace knuffix::editor {
namespace {

using Point = std::pair<int, int>;

class PxfEditTest : public ::testing::Test {
 protected:
  PxfEditTest() : board(testing::MakeBoard({}, dir.str())), ed(*board) {
    ed.gfx.InitEditorGraphics();
    ed.InitEditor();
  }
  // A new picture of that size, every pixel 0, as "Neu" makes it.
  void NewPicture(uint16_t w, uint16_t h) {
    ed.gfx.DisposePicture(ed.picture);
    ed.gfx.NewPicture(w, h, ed.picture);
    ed.pictureWidth = w, ed.pictureHeight = h;
    ed.viewX = ed.viewY = 0;
  }
  std::set<Point> PaintedPixels() {
    std::set<Point> out;
    for (int y = 0; y < ed.pictureHeight; ++y)
      for (int x = 0; x < ed.pictureWidth; ++x)
        if (ed.gfx.GetDot(ed.picture, uint16_t(x), uint16_t(y)) != 0) out.insert({x, y});
    return out;
  }
  uint8_t Screen(int x, int y) const { return ed.gfx.BackBuffer()[y * 320 + x]; }
  // True when `text` in the built-in font stands at (x, y) in `colour` and
  // the glyphs' clear bits do not show it.
  bool ShowsText(int x, int y, const std::string& text, uint8_t colour) const {
    for (size_t i = 0; i < text.size(); ++i)
      for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column) {
          const bool set = graphics::kBuiltinFont[size_t(uint8_t(text[i])) * 6 + size_t(row)] & (0x20 >> column);
          if ((Screen(x + int(i) * 6 + column, y + row) == colour) != set) return false;
        }
    return true;
  }
  void Press(int x, int y, bool left, bool right) {
    board->mouse.HostMoveTo(x, y);
    board->mouse.HostButton(0, left);
    board->mouse.HostButton(1, right);
  }

  testing::TempDir dir;
  std::unique_ptr<platform::Board> board;
  PxfEdit ed;
};

TEST_F(PxfEditTest, APointerOnASharedLinePaintsEveryCellThatContainsIt) {
  struct Case {
    int x, y;
    std::set<Point> painted;
  };
  const Case cases[] = {
      {3, 23, {{0, 0}}},
      {6, 30, {{0, 1}, {1, 1}}},                  // the line between columns 0 and 1
      {6, 26, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // the corner of four cells
      {1, 21, {{0, 0}}},
      {161, 30, {{31, 1}}},  // the last column of a 32-pixel picture and the first beyond it
      {200, 30, {}},         // beyond the picture: nothing to paint
      {0, 21, {}},           // the frame
  };
  for (const Case& c : cases) {
    NewPicture(32, 20);
    ed.modified = false;
    ed.currentColour = 5;
    ed.HandleLeftButton(uint16_t(c.x), uint16_t(c.y));
    EXPECT_EQ(PaintedPixels(), c.painted) << c.x << "," << c.y;
    EXPECT_EQ(ed.modified, !c.painted.empty()) << c.x << "," << c.y;
  }
}

TEST_F(PxfEditTest, SwatchesAndTheColourPick) {
  for (int k = 0; k < 256; ++k) {
    ed.HandleLeftButton(uint16_t(4 * (k % 64) + 2), uint16_t(6 * (k / 64) + 178));
    EXPECT_EQ(ed.currentColour, k);
  }
  struct Case {
    int x, y, colour;
  };
  // On a shared line the higher colour wins.
  for (Case c : {Case{4, 175, 1}, Case{0, 199, 192}, Case{256, 181, 127}, Case{256, 199, 255}}) {
    ed.HandleLeftButton(uint16_t(c.x), uint16_t(c.y));
    EXPECT_EQ(ed.currentColour, c.colour) << c.x << "," << c.y;
  }

  NewPicture(32, 20);
  ed.gfx.SetDot(ed.picture, 0, 0, 7);
  ed.gfx.SetDot(ed.picture, 1, 0, 8);
  ed.gfx.SetDot(ed.picture, 1, 1, 9);
  for (Case c : {Case{3, 23, 7}, Case{6, 23, 8}, Case{6, 26, 9}, Case{200, 30, 0}}) {
    ed.currentColour = 99;
    ed.HandleRightButton(uint16_t(c.x), uint16_t(c.y));
    EXPECT_EQ(ed.currentColour, c.colour) << c.x << "," << c.y;
  }
}

TEST_F(PxfEditTest, ScrollingStaysWithinThePicture) {
  struct Case {
    uint16_t width, height;
    int32_t fromX, fromY;
    void (PxfEdit::*scroll)(uint16_t);
    uint16_t step;
    int32_t toX, toY;
  };
  const Case cases[] = {
      {32, 20, 0, 0, &PxfEdit::ScrollRight, 10, 0, 0},
      {32, 20, 0, 0, &PxfEdit::ScrollDown, 1, 0, 0},
      {320, 200, 260, 0, &PxfEdit::ScrollRight, 10, 265, 0},
      {320, 200, 5, 0, &PxfEdit::ScrollLeft, 10, 0, 0},
      {320, 200, 0, 170, &PxfEdit::ScrollDown, 10, 0, 175},
      {320, 200, 0, 3, &PxfEdit::ScrollUp, 10, 0, 0},
      {1000, 50, 940, 0, &PxfEdit::ScrollRight, 10, 945, 0},
      {55, 25, 0, 0, &PxfEdit::ScrollRight, 1, 0, 0},
  };
  for (const Case& c : cases) {
    NewPicture(c.width, c.height);
    ed.viewX = c.fromX, ed.viewY = c.fromY;
    (ed.*c.scroll)(c.step);
    EXPECT_EQ(std::make_pair(int32_t(ed.viewX), int32_t(ed.viewY)), std::make_pair(c.toX, c.toY))
        << c.width << " x " << c.height << " from " << c.fromX << "," << c.fromY;
  }
}

// A picture from a file may be wider or higher than 32,767 pixels; the
// view still reaches its far edge and shows the pixels there.
TEST_F(PxfEditTest, AVeryLongPictureScrollsToItsFarEnd) {
  struct Case {
    uint16_t width, height;
    void (PxfEdit::*scroll)(uint16_t);
    int32_t toX, toY;
    int screenX, screenY;  // the view cell of the picture's last pixel
  };
  const Case cases[] = {
      {40000, 1, &PxfEdit::ScrollRight, 39945, 0, 5 * 54 + 1, 21},
      {1, 40000, &PxfEdit::ScrollDown, 0, 39975, 1, 5 * 24 + 21},
  };
  for (const Case& c : cases) {
    NewPicture(c.width, c.height);
    ed.gfx.SetDot(ed.picture, uint16_t(c.width - 1), uint16_t(c.height - 1), 7);
    for (int i = 0; i < 5; ++i) (ed.*c.scroll)(10000);
    ASSERT_EQ(std::make_pair(int32_t(ed.viewX), int32_t(ed.viewY)), std::make_pair(c.toX, c.toY)) << c.width << " x " << c.height;
    ed.DrawEditorScreen();
    EXPECT_EQ(Screen(c.screenX + 2, c.screenY + 2), 7) << c.width << " x " << c.height;
  }
}

TEST_F(PxfEditTest, BothButtonsOnTheUpArrowScrollElevenRowsAPass) {
  NewPicture(320, 200);
  ed.viewY = 30;
  Press(289, 30, true, true);
  ed.FramePass();
  EXPECT_EQ(ed.viewY, 19);
  ed.FramePass();
  EXPECT_EQ(ed.viewY, 8);
  ed.FramePass();
  EXPECT_EQ(ed.viewY, 0);
}

TEST_F(PxfEditTest, KeysOfTheFrameLoop) {
  board->keyboard.Push(0x47, 0);  // Home: 0, then scan code 71, which is "G"
  ed.FramePass();
  EXPECT_FALSE(ed.gridOn);
  EXPECT_EQ(ed.buttons[PxfEdit::kGrid].label, "Gitter aus");
  EXPECT_EQ(ed.lastKey, 71);
  board->keyboard.Push(0x22, 'g');
  ed.FramePass();
  EXPECT_TRUE(ed.gridOn);
  EXPECT_EQ(ed.buttons[PxfEdit::kGrid].label, "Gitter an");

  ed.uiColour = 254;
  for (int i = 0; i < 3; ++i) {
    board->keyboard.Push(0x0D, '+');
    ed.FramePass();
  }
  EXPECT_EQ(ed.uiColour, 255);
  ed.uiColour = 1;
  for (int i = 0; i < 3; ++i) {
    board->keyboard.Push(0x0C, '-');
    ed.FramePass();
  }
  EXPECT_EQ(ed.uiColour, 0);
}

TEST_F(PxfEditTest, TheGridButtonTogglesOnceWhenReleased) {
  Press(60, 155, true, false);
  board->sched.At(board->Now() + 300 * platform::Scheduler::kMs, [&] { board->mouse.HostButton(0, false); });
  ed.FramePass();
  EXPECT_FALSE(ed.gridOn);
  EXPECT_GE(board->Now(), 300 * platform::Scheduler::kMs);
  ed.FramePass();
  EXPECT_FALSE(ed.gridOn);
}

TEST_F(PxfEditTest, GridDotsAndCoordinatesOnlyInsideThePicture) {
  NewPicture(320, 200);
  ed.viewX = 12, ed.viewY = 3;
  ed.mouseX = 3, ed.mouseY = 23;
  ed.gfx.ClearBuffer(0);
  ed.ShowCoordinates();
  EXPECT_TRUE(ShowsText(319 - 30, 0, "12: 3", 31));

  NewPicture(32, 20);
  ed.gfx.ClearBuffer(0);
  ed.DrawView();
  EXPECT_EQ(Screen(5 * 31 + 6, 5 * 19 + 26), 31);  // the dot of the last pixel
  EXPECT_EQ(Screen(5 * 32 + 6, 26), 0);            // beyond the picture
  EXPECT_EQ(Screen(6, 5 * 20 + 26), 0);
  ed.mouseX = 200, ed.mouseY = 30;  // over a cell beyond the picture
  ed.ShowCoordinates();
  for (int x = 200; x < 320; ++x)
    for (int y = 0; y < 6; ++y) EXPECT_EQ(Screen(x, y), 0);
}

TEST_F(PxfEditTest, PreviewTilesThePictureAndLeavesColourZeroBlack) {
  NewPicture(1, 1);
  ed.gfx.SetDot(ed.picture, 0, 0, 9);
  ed.gfx.SetColour(0, 10, 20, 30);  // a loaded palette with another entry 0
  int pulse = -1;
  board->sched.At(board->Now() + 500 * platform::Scheduler::kMs,
                  [&] { pulse = board->vga.Dac()[0] == board->vga.Dac()[2] ? board->vga.Dac()[0] : -1; });
  board->sched.At(board->Now() + 600 * platform::Scheduler::kMs, [&] { board->keyboard.Push(0x39, ' '); });
  ed.PreviewCommand();
  std::set<Point> nine, expected;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (Screen(x, y) == 9) nine.insert({x, y});
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b) expected.insert({a, b});
  EXPECT_EQ(nine, expected);
  EXPECT_GT(pulse, 20);  // grey, about 35 refreshes up from black
  EXPECT_EQ(ed.lastKey, ' ');
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(board->vga.Dac()[i], 0);
    EXPECT_EQ(ed.gfx.paletteTable[i], 0);
  }
  EXPECT_EQ(ed.gfx.paletteTable, board->vga.Dac());

  // A 32 x 20 picture without colour 0 fills the screen exactly.
  NewPicture(32, 20);
  for (uint8_t& p : ed.gfx.Pixels(ed.picture)) p = 3;
  board->keyboard.Push(0x39, ' ');
  ed.PreviewCommand();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(Screen(x, y), 3) << x << "," << y;
}

// Backspace `erase` times (the prompt's default text), then `text` and
// Enter into the keyboard buffer (15 keys at most).
void Type(platform::Board& board, const std::string& text, size_t erase) {
  for (size_t i = 0; i < erase; ++i) board.keyboard.Push(0x0E, 8);
  for (char c : text) board.keyboard.Push(0, uint8_t(c));
  board.keyboard.Push(0x1C, 13);
}

TEST_F(PxfEditTest, LoadTakesNamesEndingInPcxAsPcxAndSaveProposesTheLoadedName) {
  // A 2 x 2 PCX picture and a 3 x 1 PXF picture under telling names.
  std::string pcx(128, '\0');
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 2, pcx[10] = 2, pcx[12 + 53] = 1, pcx[66] = 2;
  pcx[4] = 1, pcx[6] = 1;  // Xmin = Ymin = 1
  pcx += std::string("\x05\x06\x07\x08\x0c") + std::string(768, '\x40');
  dir.Write("A.PCX", pcx);
  dir.Write(".PCX", pcx);  // four characters: read as PXF, which it is not
  const auto bild = graphics::pxf::EncodeFile({3, 1, {4, 4, 9}, std::nullopt});
  dir.Write("BILD.PXF", std::string(bild.begin(), bild.end()));
  struct Case {
    const char* typed;
    uint16_t width, height;
    const char* fileName;
  };
  for (Case c : {Case{"bild", 3, 1, "BILD.PXF"}, Case{"a.pcx", 2, 2, "A.PCX"}, Case{".PCX", 32, 20, "A.PCX"}}) {
    Type(*board, c.typed, ed.fileName.size());
    board->keyboard.Push(0x39, ' ');  // closes the message of a failed load
    ed.LoadCommand();
    EXPECT_EQ(ed.pictureWidth, c.width) << c.typed;
    EXPECT_EQ(ed.pictureHeight, c.height) << c.typed;
    EXPECT_EQ(ed.fileName, c.fileName) << c.typed;
    if (ed.fileName == std::string("A.PCX") && c.width == 2) {
      EXPECT_EQ(ed.gfx.GetDot(ed.picture, 1, 1), 8) << c.typed;
      EXPECT_EQ(board->vga.Dac()[0], 16) << c.typed;  // the file's palette is shown
    }
    while (board->keyboard.HasKey()) board->keyboard.Pop();
  }
  // After loading A.PCX "Sichern" proposes that name; J writes a PXF file under it.
  Type(*board, "a.pcx", ed.fileName.size());
  ed.LoadCommand();
  Type(*board, "", 0);
  board->keyboard.Push(0x24, 'j');
  ed.SaveCommand();
  graphics::pxf::Image saved;
  const std::string written = dir.Read("A.PCX");
  ASSERT_EQ(graphics::pxf::DecodeFile(std::vector<uint8_t>(written.begin(), written.end()), saved),
            graphics::pxf::FileStatus::Ok);
  EXPECT_EQ(saved.pixels, (std::vector<uint8_t>{5, 6, 7, 8}));
  EXPECT_FALSE(ed.modified);
}

TEST(EditorSave, AFailingWriteKeepsThePictureAndTheFileItWasToReplace) {
  // A disk that holds 100 more bytes: the picture's file does not fit.
  platform::MachineConfig machine;
  machine.fileFaults = {{platform::FileFault::Kind::kFull, 100, ""}};
  testing::TempDir dir;
  auto board = testing::MakeBoard(machine, dir.str());
  PxfEdit ed(*board);
  ed.gfx.InitEditorGraphics();
  ed.InitEditor();
  ed.gfx.DisposePicture(ed.picture);
  ed.gfx.NewPicture(40, 30, ed.picture);
  ed.pictureWidth = 40, ed.pictureHeight = 30;
  for (uint16_t x = 0; x < 40; ++x) ed.gfx.SetDot(ed.picture, x, 7, uint8_t(x));
  ed.modified = true;
  dir.Write("BILD.PXF", "the old picture");

  Type(*board, "bild", ed.fileName.size());
  board->keyboard.Push(0x24, 'j');  // overwrite
  board->keyboard.Push(0x39, ' ');  // closes "Datei konnte nicht erstellt werden."
  ed.SaveCommand();
  EXPECT_EQ(ed.lastKey, ' ') << "the message was shown and closed";
  EXPECT_EQ(dir.Read("BILD.PXF"), "the old picture");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
      << "nothing but the old picture";
  EXPECT_TRUE(ed.modified);
  for (uint16_t x = 0; x < 40; ++x) EXPECT_EQ(ed.gfx.GetDot(ed.picture, x, 7), x);
}

TEST(EditorText, TypedNumbersAndNames) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"5", 5},     {"  20", 20},     {"$20", 32},    {"+7", 7},   {"-3", -3},  {"abc", 0},
      {"", 0},      {"12 ", 0},       {"1x", 0},      {"$", 0},    {"-", 0},    {"$fF", 255},
      {"99999", 99999}, {"9999999999", 1'000'000}, {"-99999", -99999},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(UpperCaseName("bild.pcx"), "BILD.PCX");
  EXPECT_EQ(UpperCaseName("\x84rger_1.pxf"), "\x84RGER_1.PXF");  // ä stays
  EXPECT_EQ(CentreOffset(0, 319, 26), 146);
  EXPECT_EQ(CentreOffset(0, 5, 10), -2);  // truncated toward zero
}

}  // namespace
}  // namespace knuffix::editor
