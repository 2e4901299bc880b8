// The text layer: cursor and window, writing with wrap and scroll, keys,
// line input and Delay, all seen in text memory and the host's line stream.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/cp437.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::platform {
namespace {

constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanEnter = 0x1C;

class CrtTest : public ::testing::Test {
 protected:
  CrtTest() : board(MachineConfig{}, ClockKind::Virtual, {}, &host) {}

  Crt& crt() { return board.crt; }
  // Characters of screen row `row` (1-based), columns `x1` to `x2`.
  std::string Row(int row, int x1 = 1, int x2 = 80, uint32_t base = 0xB8000) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += char(board.mem.Read8(base + uint32_t((row - 1) * 80 + x - 1) * 2));
    return s;
  }
  uint8_t Attr(int column, int row) const {
    return board.mem.Read8(0xB8000 + uint32_t((row - 1) * 80 + column - 1) * 2 + 1);
  }
  void FillScreen(char c) {
    for (uint32_t i = 0; i < 2000; ++i) board.mem.Write16(0xB8000 + i * 2, uint16_t(uint8_t(c) | 0x0700));
  }
  void Type(const std::string& keys) {
    for (char c : keys) {
      uint8_t scan = c == '\r' ? kScanEnter : c == '\b' ? kScanBackspace : 0x10;
      board.keyboard.Push(scan, uint8_t(c));
    }
  }

  testing::RecordingHost host;
  Board board;
};

TEST_F(CrtTest, CursorMovesOutsideTheWindowAreIgnored) {
  crt().Window(10, 5, 20, 8);
  EXPECT_EQ(crt().WhereX(), 1);
  EXPECT_EQ(crt().WhereY(), 1);
  crt().GotoXY(3, 2);
  EXPECT_EQ(board.bios.CursorColumn(), 11);  // 0-based screen position
  EXPECT_EQ(board.bios.CursorRow(), 5);
  const int outside[][2] = {{12, 1}, {1, 5}, {0, 1}, {1, 0}, {-1, 2}, {11, 5}};
  for (const auto& p : outside) {
    crt().GotoXY(p[0], p[1]);
    EXPECT_EQ(crt().WhereX(), 3) << p[0] << "," << p[1];
    EXPECT_EQ(crt().WhereY(), 2) << p[0] << "," << p[1];
  }
  crt().GotoXY(11, 4);  // the window's last cell
  EXPECT_EQ(crt().WhereX(), 11);
  EXPECT_EQ(crt().WhereY(), 4);
}

TEST_F(CrtTest, InvalidWindowsAreIgnored) {
  crt().Window(10, 5, 20, 8);
  const int invalid[][4] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
                            {1, 1, 80, 26}, {21, 5, 20, 8}, {10, 9, 20, 8}};
  for (const auto& w : invalid) crt().Window(w[0], w[1], w[2], w[3]);
  crt().GotoXY(12, 1);
  EXPECT_EQ(crt().WhereX(), 1);  // still 11 columns wide
  crt().Window(1, 1, 80, 25);
  crt().GotoXY(80, 25);
  EXPECT_EQ(crt().WhereX(), 80);
  EXPECT_EQ(crt().WhereY(), 25);
}

TEST_F(CrtTest, WritingWrapsAndScrollsInsideTheWindow) {
  FillScreen('.');
  crt().Window(3, 2, 6, 3);  // 4 columns, 2 rows
  crt().SetTextAttr(0x1E);
  crt().Write("abcdefghij");
  EXPECT_EQ(Row(1, 1, 8), "........");
  EXPECT_EQ(Row(2, 1, 8), "..efgh..");
  EXPECT_EQ(Row(3, 1, 8), "..ij  ..");
  EXPECT_EQ(Row(4, 1, 8), "........");
  EXPECT_EQ(Attr(5, 3), 0x1E);  // the new bottom row is blank in the text colour
  EXPECT_EQ(Attr(7, 3), 0x07);
  EXPECT_EQ(crt().WhereX(), 3);
  EXPECT_EQ(crt().WhereY(), 2);
  EXPECT_EQ(host.stream, "abcdefghij");
}

TEST_F(CrtTest, ControlCharacters) {
  FillScreen('.');
  crt().Write("abc\bX\rY\x07");
  EXPECT_EQ(Row(1, 1, 4), "YbX.");
  EXPECT_EQ(crt().WhereX(), 2);
  crt().WriteLn("Z");
  EXPECT_EQ(Row(1, 1, 4), "YZX.");
  EXPECT_EQ(crt().WhereX(), 1);
  EXPECT_EQ(crt().WhereY(), 2);
  // A new line in the last row scrolls the window.
  crt().GotoXY(1, 25);
  crt().Write("unten\n");
  EXPECT_EQ(Row(24, 1, 5), "unten");
  EXPECT_EQ(Row(1, 1, 4), "....");  // the old row 2
  EXPECT_EQ(crt().WhereY(), 25);
  EXPECT_EQ(host.stream, "abc\bX\rY\x07Z\nunten\n");
}

TEST_F(CrtTest, ClrScrClearsOnlyTheWindow) {
  FillScreen('.');
  crt().TextColor(15);
  crt().TextBackground(4);
  EXPECT_EQ(crt().TextAttr(), 0x4F);
  crt().Window(2, 2, 3, 3);
  crt().GotoXY(2, 2);
  crt().ClrScr();
  EXPECT_EQ(Row(1, 1, 4), "....");
  EXPECT_EQ(Row(2, 1, 4), ".  .");
  EXPECT_EQ(Row(3, 1, 4), ".  .");
  EXPECT_EQ(Attr(3, 3), 0x4F);
  EXPECT_EQ(crt().WhereX(), 1);
  EXPECT_EQ(crt().WhereY(), 1);
}

TEST_F(CrtTest, ColoursKeepTheOtherHalfOfTheAttribute) {
  crt().SetTextAttr(0x71);
  crt().TextColor(0x8E);  // blinking yellow
  EXPECT_EQ(crt().TextAttr(), 0xFE);
  crt().TextBackground(9);  // only 8 background colours
  EXPECT_EQ(crt().TextAttr(), 0x9E);
}

TEST_F(CrtTest, MonochromeScreenAtB000) {
  EXPECT_EQ(crt().ScreenSegment(), 0xB800);
  board.mem.Write8(Bios::kEquipment, uint8_t(board.mem.Read8(Bios::kEquipment) | 0x30));
  EXPECT_EQ(crt().ScreenSegment(), 0xB000);
  crt().Write("mono");
  EXPECT_EQ(Row(1, 1, 4, 0xB0000), "mono");
}

TEST_F(CrtTest, ExtendedKeysComeAsZeroThenScanCode) {
  board.keyboard.Push(kScanUp, 0);
  board.keyboard.Push(0x1E, 'a');
  EXPECT_TRUE(crt().KeyPressed());
  EXPECT_EQ(crt().ReadKey(), 0);
  EXPECT_TRUE(crt().KeyPressed());  // the scan code is still waiting
  EXPECT_EQ(crt().ReadKey(), kScanUp);
  EXPECT_EQ(crt().ReadKey(), 'a');
  EXPECT_FALSE(crt().KeyPressed());
}

TEST_F(CrtTest, ReadLnWithBackspace) {
  FillScreen('.');
  crt().Write("Pfad: ");
  Type("ab\bc");
  board.keyboard.Push(kScanUp, 0);  // an extended key adds nothing
  Type("\b\b\bd\r");
  EXPECT_EQ(crt().ReadLn(), "d");
  EXPECT_EQ(Row(1, 1, 9), "Pfad: d .");  // the cell of the deleted "c" is blank
  EXPECT_EQ(crt().WhereX(), 1);
  EXPECT_EQ(crt().WhereY(), 2);
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"Pfad: d"}));
}

TEST_F(CrtTest, ReadLnStaysInsideItsWindowAndLength) {
  crt().Window(10, 5, 14, 5);  // a field of 5 cells holds 4 characters and the cursor
  crt().ClrScr();
  Type("abcdefg\b\bXY\r");
  EXPECT_EQ(crt().ReadLn(), "abXY");
  Type("abcdef\r");
  EXPECT_EQ(crt().ReadLn(3), "abc");

  // Across rows, Backspace walks back over the wrap.
  crt().Window(1, 10, 3, 12);
  crt().ClrScr();
  Type("abcd\b\bX\r");
  EXPECT_EQ(crt().ReadLn(), "abX");
  EXPECT_EQ(Row(10, 1, 3), "abX");
  EXPECT_EQ(Row(11, 1, 3), "   ");
  EXPECT_EQ(crt().WhereY(), 3);
}

TEST_F(CrtTest, DelayWaitsTheVirtualTime) {
  uint64_t start = board.Now();
  crt().Delay(7);
  uint64_t waited = board.Now() - start;
  EXPECT_GE(waited, 7 * Scheduler::kMs);
  EXPECT_LT(waited, 8 * Scheduler::kMs);
  start = board.Now();
  crt().Delay(0);
  EXPECT_LT(board.Now() - start, Scheduler::kMs);
}

}  // namespace
}  // namespace knuffix::platform
