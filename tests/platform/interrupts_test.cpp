// Vectors as values, IRQ masking, end of interrupt and the interrupt flag,
// with the BIOS's default handlers behind the lines.
#include <gtest/gtest.h>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

using testing::MakeBoard;

// Idles until the timer has raised `n` more ticks.
void RunTicks(Board& board, uint64_t n) {
  uint64_t until = board.pit.TicksRaised() + n;
  while (board.pit.TicksRaised() < until) board.Idle();
}

struct Counter {
  int calls = 0;
};

// A handler for `vector` that counts and, if asked, acknowledges the master.
FarPtr Install(Board& board, uint8_t vector, Counter& c, bool eoi) {
  FarPtr p = board.ints.Register("test", [&board, &c, eoi](Regs&) {
    ++c.calls;
    if (eoi) board.Out8(0x20, 0x20);
  });
  board.ints.SetVector(vector, p);
  return p;
}

TEST(Vectors, SavedSwappedAndRestoredAsValues) {
  auto board = MakeBoard();
  Interrupts& ints = board->ints;
  FarPtr bios = ints.GetVector(0x10);
  EXPECT_TRUE(ints.HasCode(bios));
  Counter c;
  FarPtr mine = Install(*board, 0x10, c, false);
  EXPECT_EQ(board->mem.Read32(0x10 * 4), mine.Value());  // the table is plain memory
  Regs r;
  r.ax = 0x0F00;
  board->Int(0x10, r);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(r.ax, 0x0F00);  // the BIOS did not answer
  ints.SetVector(0x10, bios);
  board->Int(0x10, r);
  EXPECT_EQ(r.al(), 0x03);
  EXPECT_EQ(c.calls, 1);
}

TEST(Vectors, EveryHardwareLineHasADefaultHandler) {
  auto board = MakeBoard();
  for (uint8_t v : {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x70, 0x71, 0x72, 0x73, 0x74,
                    0x75, 0x76, 0x77, 0x1C, 0x10, 0x11, 0x16, 0x2F, 0x33})
    EXPECT_TRUE(board->ints.HasCode(board->ints.GetVector(v))) << int(v);
}

TEST(Irq, DefaultHandlersAcknowledgeMasterAndSlave) {
  auto board = MakeBoard();
  board->Out8(0xA1, 0x00);  // open the slave's lines
  board->Out8(0x21, board->pic.MasterMask() & ~0x20);  // and IRQ 5
  for (uint8_t line : {5, 10, 15}) {
    board->pic.Raise(line);
    board->Service(0);
    EXPECT_EQ(board->pic.InService(0), 0) << int(line);
    EXPECT_EQ(board->pic.InService(1), 0) << int(line);
    EXPECT_EQ(board->pic.Requests(0) | board->pic.Requests(1), 0) << int(line);
  }
}

TEST(Irq, HandlerWithoutEoiBlocksItsLineUntilAcknowledged) {
  auto board = MakeBoard();
  Counter c;
  Install(*board, 0x08, c, false);
  RunTicks(*board, 5);
  EXPECT_EQ(c.calls, 1);
  board->Out8(0x20, 0x20);
  board->Service(0);
  EXPECT_EQ(c.calls, 2);  // the request held meanwhile
}

TEST(Irq, MaskedLineWaitsAndIsDeliveredOnceUnmasked) {
  auto board = MakeBoard();
  Counter c;
  Install(*board, 0x08, c, true);
  uint8_t mask = board->pic.MasterMask();
  board->Out8(0x21, mask | 1);
  RunTicks(*board, 5);
  EXPECT_EQ(c.calls, 0);
  board->Out8(0x21, mask);
  board->Service(0);
  EXPECT_EQ(c.calls, 1);  // several ticks, one edge held
}

TEST(Irq, HeldWhileTheFlagIsClearAndDeliveredAfterSti) {
  auto board = MakeBoard();
  Counter c;
  Install(*board, 0x08, c, true);
  board->Cli();
  RunTicks(*board, 5);
  EXPECT_EQ(c.calls, 0);
  board->Sti();
  EXPECT_EQ(c.calls, 1);
  RunTicks(*board, 1);
  EXPECT_EQ(c.calls, 2);
}

TEST(Irq, SlaveLineStaysBlockedWhenOnlyTheMasterIsAcknowledged) {
  auto board = MakeBoard();
  board->Out8(0xA1, 0x00);
  Counter c;
  Install(*board, 0x72, c, true);  // IRQ 10, master EOI only
  board->pic.Raise(10);
  board->Service(0);
  board->pic.Raise(10);
  board->Service(0);
  EXPECT_EQ(c.calls, 1);
  EXPECT_NE(board->pic.InService(1), 0);
  board->Out8(0xA0, 0x20);
  board->Service(0);
  EXPECT_EQ(c.calls, 2);
}

}  // namespace
}  // namespace knuffix::platform
