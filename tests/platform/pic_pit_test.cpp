// The timer chain over virtual time: PIT divisor to IRQ 0 rate, the BIOS
// time of day on the default INT 8, and a fast handler that chains to it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

using testing::MakeBoard;

constexpr uint64_t kSecond = 1'000'000'000;

void ProgramDivisor(Board& board, uint16_t divisor) {
  board.Out8(0x43, 0x36);
  board.Out8(0x40, uint8_t(divisor));
  board.Out8(0x40, uint8_t(divisor >> 8));
}

void RunFor(Board& board, uint64_t ns) {
  uint64_t end = board.Now() + ns;
  while (board.Now() < end) board.Idle();
}

TEST(PitRate, DivisorSetsTheInterruptRate) {
  struct Case {
    uint16_t divisor;
    double perSecond;
  };
  for (Case c : {Case{655, 1821.65}, Case{1193, 1000.15}, Case{0, 18.2065}}) {
    auto board = MakeBoard();
    int ticks = 0;
    board->ints.SetVector(8, board->ints.Register("count", [&](Regs&) {
      ++ticks;
      board->Out8(0x20, 0x20);
    }));
    ProgramDivisor(*board, c.divisor);
    RunFor(*board, 10 * kSecond);
    EXPECT_NEAR(ticks / 10.0, c.perSecond, 0.15) << "divisor " << c.divisor;
  }
}

TEST(BiosTimer, TimeOfDayAdvancesEighteenPointTwoTimesASecond) {
  auto board = MakeBoard();
  int userTicks = 0;
  board->ints.SetVector(0x1C, board->ints.Register("user tick", [&](Regs&) { ++userTicks; }));
  RunFor(*board, 10 * kSecond);
  EXPECT_NEAR(double(board->bios.TickCount()), 182.065, 1.0);
  EXPECT_EQ(uint32_t(userTicks), board->bios.TickCount());
}

TEST(BiosTimer, MidnightWrapsTheCountAndSetsTheFlag) {
  auto board = MakeBoard();
  board->mem.Write32(Bios::kTickCount, 0x1800AF);
  RunFor(*board, 56'000'000);  // one tick of 54.9 ms
  EXPECT_EQ(board->bios.TickCount(), 0u);
  EXPECT_EQ(board->mem.Read8(Bios::kMidnight), 1);
  RunFor(*board, 56'000'000);
  EXPECT_EQ(board->bios.TickCount(), 1u);
}

TEST(BiosTimer, FastHandlerChainingEveryHundredthTickKeepsTheClock) {
  // The game's pattern: park the BIOS handler on INT 71h, run the PIT at
  // divisor 655 and pass every hundredth tick on.
  auto board = MakeBoard();
  Interrupts& ints = board->ints;
  FarPtr saved = ints.GetVector(8);
  ints.SetVector(0x71, saved);
  int divider = 0;
  uint32_t fastTicks = 0;
  ints.SetVector(8, ints.Register("fast timer", [&](Regs&) {
    ++fastTicks;
    if (++divider >= 100) {
      Regs r;
      board->Int(0x71, r);
      divider = 0;
    }
    board->Out8(0x20, 0x20);
  }));
  ProgramDivisor(*board, 655);
  RunFor(*board, 10 * kSecond);
  EXPECT_NEAR(fastTicks / 10.0, 1821.65, 0.2);
  EXPECT_NEAR(double(board->bios.TickCount()), 182.165, 1.0);

  // Restored as a value, the BIOS handler counts at the slow rate again.
  ints.SetVector(8, saved);
  ProgramDivisor(*board, 0);
  uint32_t before = board->bios.TickCount();
  RunFor(*board, 10 * kSecond);
  EXPECT_NEAR(double(board->bios.TickCount() - before), 182.065, 1.0);
  EXPECT_NEAR(fastTicks / 10.0, 1821.65, 0.2);  // no more fast ticks
}

// The game's pattern again on the real clock, after the board slept
// through 120 ms of ticks: they are caught up one at a time, each served
// before the next is raised, also when the handler's call into the BIOS
// is a service point (there the late ticks would otherwise all be raised
// while the first is in service, and all but one lost).
TEST(BiosTimer, TicksCaughtUpAfterALongSleepAreEachServed) {
  Board board(MachineConfig{}, ClockKind::Real);
  Interrupts& ints = board.ints;
  ints.SetVector(0x71, ints.GetVector(8));
  int divider = 0;
  uint64_t served = 0;
  ints.SetVector(8, ints.Register("fast timer", [&](Regs&) {
    ++served;
    if (++divider >= 100) {
      Regs r;
      board.Int(0x71, r);
      divider = 0;
    }
    board.Out8(0x20, 0x20);
  }));
  ProgramDivisor(board, 655);
  uint64_t raised0 = board.pit.TicksRaised();
  uint32_t bios0 = board.bios.TickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  board.Idle();
  uint64_t raised = board.pit.TicksRaised() - raised0;
  EXPECT_GE(raised, 200u);
  EXPECT_EQ(served, raised);
  EXPECT_EQ(board.bios.TickCount() - bios0, raised / 100);
}

// Headless runs must not depend on how a program waits: on the virtual
// clock a wait with a moment to wake is an ordinary Idle().
TEST(BoardIdle, IdleUntilIsIdleOnTheVirtualClock) {
  auto run = [](bool withMoment) {
    auto board = MakeBoard();
    board->ints.SetVector(8, board->ints.Register("count", [&](Regs&) { board->Out8(0x20, 0x20); }));
    ProgramDivisor(*board, 655);
    std::vector<uint64_t> times;
    for (int i = 0; i < 3000; ++i) {
      if (withMoment)
        board->IdleUntil(board->Now() + kSecond);
      else
        board->Idle();
      times.push_back(board->Now());
    }
    return times;
  };
  EXPECT_EQ(run(true), run(false));
}

}  // namespace
}  // namespace knuffix::platform
