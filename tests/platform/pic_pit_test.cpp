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

// The game's pattern again on the real clock, after the program kept the
// board from its clock for 120 ms: the board's time catches up with the
// wall clock wait by wait, without sleeping, every tick served before the
// next is raised, also when the handler's call into the BIOS is a service
// point (there the late ticks would otherwise all be raised while the
// first is in service, and all but one lost).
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
  const auto start = std::chrono::steady_clock::now();
  const uint64_t caughtUp = board.sched.WallNow();
  int waits = 0;
  while (board.Now() < caughtUp) board.Idle(), ++waits;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100))
      << "a board behind the wall clock does not sleep";
  uint64_t raised = board.pit.TicksRaised() - raised0;
  EXPECT_GE(raised, 200u);
  EXPECT_GE(waits, int(raised)) << "each wait moves the board's clock to the next event only";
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

// The board's time is the same in every host: a program that waits in
// each of the ways programs do (for a moment, for the next event, by
// polling the retrace bit, with its own computing in between) sees the same
// times on the real clock as on the virtual one. The real board keeps to
// the wall clock: never more than one event ahead of it, never behind it
// once it waits.
TEST(BoardClock, TheRealClockGivesTheSameTimesAsTheVirtualOne) {
  auto run = [](ClockKind clock) {
    Board board(MachineConfig{}, clock);
    uint64_t ticks = 0;
    board.ints.SetVector(8, board.ints.Register("count", [&](Regs&) {
      ++ticks;
      board.Out8(0x20, 0x20);
    }));
    ProgramDivisor(board, 655);
    std::vector<uint64_t> times;
    uint64_t worstAhead = 0;
    volatile uint64_t busy = 0;
    while (board.Now() < 150 * Scheduler::kMs) {
      const uint64_t until = ticks + 20;
      while (ticks < until) board.IdleUntil(board.Now() + 10 * Scheduler::kMs);
      times.push_back(board.Now());
      for (int i = 0; i < 300000; ++i) busy = busy + uint64_t(i);  // the program's own work
      while (!(board.In8(0x3DA) & 8)) {}
      times.push_back(board.Now());
      board.Idle();
      times.push_back(board.Now());
      if (board.Now() > board.sched.WallNow())
        worstAhead = std::max(worstAhead, board.Now() - board.sched.WallNow());
    }
    EXPECT_LE(worstAhead, Vga::kFrameNs) << (clock == ClockKind::Real ? "real" : "virtual");
    if (clock == ClockKind::Real) {
      EXPECT_GE(board.sched.WallNow(), board.Now() - Vga::kFrameNs);
    }
    return times;
  };
  const std::vector<uint64_t> virtualTimes = run(ClockKind::Virtual);
  EXPECT_GT(virtualTimes.size(), 30u);
  EXPECT_EQ(run(ClockKind::Real), virtualTimes);
}

}  // namespace
}  // namespace knuffix::platform
