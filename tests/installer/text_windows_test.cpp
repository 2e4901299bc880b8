// The text windows: pages, boxes, window text, the input field and the list
// box, checked on the cells of the pages and of the text screen.
#include "installer/text_windows.h"

#include <gtest/gtest.h>

#include "installer/screen_cells.h"
#include "support/test_board.h"

namespace knuffix::installer {
namespace {

using testing::CellAt;
using testing::Key;
using testing::kDown;
using testing::kEnter;
using testing::kEsc;
using testing::kUp;

// The helpers read the page buffers, while CellAt reads video memory. They are checked separately
// because a page can hold what the screen does not show yet.
class TextWindowsTest : public ::testing::Test {
 protected:
  TextWindowsTest() { windows.InitTextWindows(); }

  Page PageCopy(uint8_t page) { return windows.pages[page]; }
  uint8_t PageChar(uint8_t page, int column, int row) {
    // Columns and rows count from 1, with two bytes to a cell: (80,25) is at (24 * 80 + 79) * 2 =
    // 3998, its attribute at 3999.
    return windows.pages[page][size_t((row - 1) * 80 + column - 1) * 2];
  }
  uint8_t PageAttr(uint8_t page, int column, int row) {
    return windows.pages[page][size_t((row - 1) * 80 + column - 1) * 2 + 1];
  }

  // Stands ahead of windows, which is built from it.
  std::unique_ptr<platform::Board> board = knuffix::testing::MakeBoard();
  TextWindows windows{*board};
};

TEST_F(TextWindowsTest, ChooseItemAnswersEnterEscAndMovesWithoutWrapping) {
  struct Case {
    std::vector<std::string> items;
    std::vector<Key> keys;
    int result;
  };
  const std::vector<std::string> five = {"eins", "zwei", "drei", "vier", "fuenf"};
  // Up on the first item and Down on the last stay where they are. In the last case the selection
  // is 1 after Up, then 2, 3 and 2; the 'x' changes nothing and Enter answers 2.
  const Case cases[] = {
      {{"Ok!"}, {kEnter}, 1},
      {{"Ok!"}, {kEsc}, kChoiceEsc},
      {{"Ok!"}, {kUp, kDown, kDown, kEnter}, 1},
      {five, {kDown, kDown, kDown, kDown, kDown, kDown, kEnter}, 5},
      {five, {kUp, kDown, kDown, kUp, {0x2D, 'x'}, kEnter}, 2},
  };
  for (const Case& c : cases) {
    // Something on the screen that the list box must leave as it was.
    board->mem.Fill(board->vga.TextBase(), 0x41, 4000);
    testing::FeedKeys(*board, c.keys);
    EXPECT_EQ(windows.ChooseItem(0, 0, 0, 10, c.items, " Wahl "), c.result) << c.items.size();
    EXPECT_EQ(CellAt(*board, 35, 13).character, 0x41) << "the box is gone";
    // Page and screen both have to be restored, or the next ShowPage would bring the box back.
    EXPECT_EQ(PageChar(0, 35, 13), 0x41) << "page 0 equals the screen again";
  }
}

TEST_F(TextWindowsTest, ChooseItemDrawsItsCentredBoxAndTheSelection) {
  // Width 10 and one item: x = CentreStart(1, 80, 10) = 35, frame to 46;
  // y = CentreStart(1, 25, 1) = 13.
  windows.currentAttribute = 0x71;  // a background the shadow stands out from
  windows.ClearPage(0);
  std::vector<testing::Cell> seen;
  testing::FeedKeys(*board, {kEnter}, [&](size_t) {
    // These columns become indexes 0 to 6; the two cells of row 15 added next are 7 and 8.
    for (int column : {34, 35, 36, 46, 47, 48, 49}) seen.push_back(CellAt(*board, column, 13));
    seen.push_back(CellAt(*board, 37, 15));  // the shadow's row
    seen.push_back(CellAt(*board, 36, 15));
  });
  windows.ChooseItem(0, 0, 0, 10, {"Ok!"}, "");
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[0].character, 0x20) << "nothing left of column 35";
  EXPECT_EQ(seen[1].character, boxchar::kVertical);
  EXPECT_EQ(seen[1].attribute, 0x4F);
  EXPECT_EQ(seen[2].character, 'O');
  EXPECT_EQ(seen[2].attribute, 0x1F) << "the selected item";
  EXPECT_EQ(seen[3].character, boxchar::kVertical);
  EXPECT_EQ(seen[4].attribute, 0x07) << "shadow at x2 + 1";
  EXPECT_EQ(seen[5].attribute, 0x07) << "shadow at x2 + 2";
  EXPECT_NE(seen[6].attribute, 0x07) << "no shadow at x2 + 3";
  EXPECT_EQ(seen[7].attribute, 0x07) << "shadow below from x1 + 2";
  EXPECT_NE(seen[8].attribute, 0x07) << "no shadow below x1 + 1";

  // Five items: after Down six times the fifth is selected, the fourth not.
  std::vector<uint8_t> fourth, fifth;
  const std::vector<Key> keys = {kDown, kDown, kDown, kDown, kDown, kDown, kEnter};
  testing::FeedKeys(*board, keys, [&](size_t i) {
    // Only ahead of the Enter, when the six Downs are done and the box is still there. The items
    // start one cell inside the corner (10,1), so the fourth is in row 5 and the fifth in row 6.
    if (i + 1 != keys.size()) return;
    fourth.push_back(CellAt(*board, 11, 5).attribute);
    fifth.push_back(CellAt(*board, 11, 6).attribute);
  });
  EXPECT_EQ(windows.ChooseItem(0, 10, 1, 20, {"a", "b", "c", "d", "e"}, ""), 5);
  ASSERT_EQ(fifth.size(), 1u);
  EXPECT_EQ(fourth[0], 0x4F);
  EXPECT_EQ(fifth[0], 0x1F);
}

TEST_F(TextWindowsTest, BoxTitleOnlyWhenShorterThanTheFrameAndNothingOffTheScreen) {
  struct Case {
    std::string title;
    bool drawn;
  };
  // The box runs from column 10 to 20: x2 - x1 = 10.
  for (const Case& c : {Case{"12345678", true}, Case{"123456789", true}, Case{"1234567890", false},
                        Case{"12345678901", false}}) {
    windows.currentAttribute = 0x4F;
    windows.ClearPage(0);
    windows.DrawBox(0, 10, 2, 20, 6, c.title, false);
    // 11 for eight characters and 10 for nine, where the title covers the corner itself. For
    // eleven, (10 - 11) / 2 rounds towards zero, so the check still looks at column 10.
    int start = 10 + (10 - int(c.title.size())) / 2;
    EXPECT_EQ(PageChar(0, start, 2) == uint8_t(c.title[0]), c.drawn) << c.title;
    if (!c.drawn) {
      EXPECT_EQ(PageChar(0, 10, 2), boxchar::kTopLeft);
      for (int x = 11; x < 20; ++x) EXPECT_EQ(PageChar(0, x, 2), boxchar::kHorizontal) << c.title;
      EXPECT_EQ(PageChar(0, 20, 2), boxchar::kTopRight);
    }
  }
  windows.ClearPage(0);
  // The three boxes below cross the right, the left and the bottom edge. They are not clipped but
  // left out whole, shadow included, so the page must stay equal to this copy.
  const Page blank = PageCopy(0);
  windows.DrawBox(0, 10, 2, 81, 6, "", true);
  windows.DrawBox(0, 0, 2, 20, 6, "", true);
  windows.DrawBox(0, 10, 2, 20, 26, "", true);
  EXPECT_EQ(PageCopy(0), blank);
}

TEST_F(TextWindowsTest, WindowTextDropsWhatLiesOutsideAndKeepsTheAttribute) {
  WindowRecord record;
  windows.SetupWindow(0, 15, 7, 10, 5, 20, 8, "", true, record);
  windows.currentAttribute = 0x1E;
  windows.WindowText(2, 1, "ABCDEFGHIJKLMNOP", record);
  windows.WindowText(2, 4, "unten", record);  // row 9 lies below the window
  EXPECT_EQ(windows.currentAttribute, 0x1E);
  for (int x = 12; x <= 20; ++x) {
    EXPECT_EQ(PageChar(0, x, 6), uint8_t('A' + x - 12));
    EXPECT_EQ(PageAttr(0, x, 6), 0x7F);
  }
  // The page was not cleared in this test, so a cell nobody wrote to still holds 0 and not a
  // blank.
  EXPECT_EQ(PageChar(0, 21, 6), 0) << "nothing beyond x2";
  EXPECT_EQ(PageChar(0, 12, 9), 0);
}

TEST_F(TextWindowsTest, CellWritesStayInsideThePage) {
  windows.currentAttribute = 0x07;
  windows.ClearPage(0);
  windows.PutCell(0, 80, 25, 'Z');
  windows.PutCell(0, 41, 49, 'X');   // 41 x 49 > 2000: ignored
  windows.PutCell(0, 76, 26, 'Y');   // within 2000, but past the last row
  // A goes to column 79 and B replaces the Z in the last cell; C and D are dropped, which leaves
  // two letters on the page.
  windows.WriteAt(0, 79, 25, "ABCD");  // stops at the end of the page
  EXPECT_EQ(PageChar(0, 79, 25), 'A');
  EXPECT_EQ(PageChar(0, 80, 25), 'B');
  int letters = 0;
  for (size_t i = 0; i < kPageBytes; i += 2) letters += windows.pages[0][i] != ' ';
  EXPECT_EQ(letters, 2);
  EXPECT_EQ(windows.GetCellChar(0, 79, 25), 'A');
  EXPECT_EQ(windows.GetCellChar(0, 76, 26), ' ');
}

TEST_F(TextWindowsTest, APageOtherThanZeroOrOneEndsTheProgram) {
  // Runs as a program because ClearPage ends it here instead of returning, with exit code 0.
  EXPECT_EQ(knuffix::testing::RunAsProgram(*board, [&] { windows.ClearPage(2); }), 0);
  EXPECT_EQ(board->crt.TextAttr(), 0x07);
}

TEST(TextWindowsMono, PagesGoToAndComeFromSegmentB000) {
  platform::MachineConfig machine;
  machine.mono = true;
  auto board = knuffix::testing::MakeBoard(machine);
  TextWindows windows(*board);
  windows.InitTextWindows();
  EXPECT_EQ(windows.videoSegment, 0xB000);
  // A marker on the colour screen, which must still be there after ShowPage.
  board->mem.Fill(0xB8000, 0x55, 4000);
  windows.currentAttribute = 0x70;
  windows.FillPage(0, 'M');
  windows.ShowPage(0);
  EXPECT_EQ(CellAt(*board, 1, 1, 0xB0000).character, 'M');
  EXPECT_EQ(CellAt(*board, 80, 25, 0xB0000).attribute, 0x70);
  EXPECT_EQ(CellAt(*board, 1, 1, 0xB8000).character, 0x55) << "the colour screen untouched";
  // Put straight into video memory, so page 1 can have it only from there.
  board->mem.Write8(0xB0000, 'Q');
  windows.CapturePage(1);
  EXPECT_EQ(windows.pages[1][0], 'Q');
}

TEST_F(TextWindowsTest, ReadLineInWindowReadsInItsYellowFieldOrNotAtAll) {
  WindowRecord record;
  windows.SetupWindow(0, 15, 7, 10, 8, 70, 13, "", true, record);
  std::vector<uint8_t> fieldAttributes;
  std::vector<Key> keys = testing::Typed("SPIELE\\KNUFFIX");
  keys.push_back(kEnter);
  testing::FeedKeys(*board, keys, [&](size_t i) {
    // Taken while the field is still empty. It starts at column 10 + 6 = 16 in row 8 + 2 = 10, and
    // a length of 50 colours it up to and including column 66.
    if (i == 0) fieldAttributes = {CellAt(*board, 16, 10).attribute, CellAt(*board, 66, 10).attribute,
                                   CellAt(*board, 67, 10).attribute};
  });
  std::string text = "alt";
  EXPECT_EQ(windows.ReadLineInWindow(text, 6, 2, 50, record), 0);
  EXPECT_EQ(text, "SPIELE\\KNUFFIX");
  EXPECT_EQ(fieldAttributes, (std::vector<uint8_t>{0x1E, 0x1E, 0x07}));
  EXPECT_EQ(board->crt.TextAttr(), 0x07);

  // A field that would run past the window's right edge reads nothing.
  text = "alt";
  board->keyboard.Push(kEnter.scan, kEnter.character);
  // 10 + 6 + 56 = 72 lies beyond x2 = 70, so the call returns without touching the text or the
  // keyboard buffer.
  windows.ReadLineInWindow(text, 6, 2, 56, record);
  EXPECT_EQ(text, "alt");
  EXPECT_TRUE(board->crt.KeyPressed()) << "the key is still waiting";
}

}  // namespace
}  // namespace knuffix::installer
