/*
 * Checks that Timer speeds up the board's timer chip, counts its ticks, passes every hundredth on
 * to the BIOS clock and puts everything back afterwards. InitTimer has to come before StartTimer,
 * and StopTimer or the program's exit undoes the start. Ticks arrive while the board idles, so the
 * tests loop on Idle or call WaitTicks. One test runs on the real clock; the others use the board
 * from MakeBoard.
 */
#include <gtest/gtest.h>

#include "input/timer.h"
#include "support/test_board.h"

namespace knuffix::input {
namespace {

// Sets no wake-up of its own, so the last Idle may run somewhat past the end; the tolerances of
// the callers allow for that.
void RunFor(platform::Board& board, uint64_t ns) {
  uint64_t end = board.Now() + ns;
  while (board.Now() < end) board.Idle();
}

TEST(Timer, RunsAt1821HzAndKeepsTheBiosClockGoing) {
  auto board = testing::MakeBoard();
  Timer timer(*board);
  timer.InitTimer();
  platform::FarPtr bios = board->ints.GetVector(0x08);
  const platform::FarPtr parked{0x1234, 0x5678};  // what the parking vector held
  board->ints.SetVector(Timer::kParkingVector, parked);
  timer.StartTimer();
  // The chip's 1,193,182 Hz divided by 655 give about 1821.65 ticks a second; a hundredth of that
  // is the BIOS rate of 18.2.
  EXPECT_EQ(board->pit.Divisor(), 655);
  EXPECT_EQ(board->ints.GetVector(0x08), timer.interruptEntry);
  // While the timer runs, the BIOS handler sits in the parking vector, which is why that vector's
  // earlier content has to be put back too.
  EXPECT_EQ(board->ints.GetVector(Timer::kParkingVector), bios);
  uint32_t biosTicks = board->bios.TickCount();
  RunFor(*board, 1'000'000'000);
  EXPECT_NEAR(timer.GetTicks(), 1822, 2);
  EXPECT_EQ(board->bios.TickCount() - biosTicks, 18u);  // one call per hundred ticks
  timer.StopTimer();
  // To the chip a divisor of 0 means 65,536, the BIOS's own rate.
  EXPECT_EQ(board->pit.Divisor(), 0);
  EXPECT_EQ(board->ints.GetVector(0x08), bios);
  EXPECT_EQ(board->ints.GetVector(Timer::kParkingVector), parked);
  EXPECT_TRUE(board->cpu.interruptFlag);
}

TEST(Timer, CounterWrapsAt65000) {
  auto board = testing::MakeBoard();
  Timer timer(*board);
  timer.InitTimer();
  timer.StartTimer();
  // Starts two ticks below the wrap: 64999 is the last value, and 0 follows it, not 65000.
  timer.timerTicks = 64998;
  std::vector<uint16_t> seen;
  while (seen.size() < 3) {
    uint16_t before = timer.GetTicks();
    board->Idle();
    // Idle can return without a tick, so just the changes are recorded.
    if (timer.GetTicks() != before) seen.push_back(timer.GetTicks());
  }
  EXPECT_EQ(seen, (std::vector<uint16_t>{64999, 0, 1}));
}

TEST(Timer, ResetAndWait) {
  auto board = testing::MakeBoard();
  Timer timer(*board);
  timer.InitTimer();
  timer.StartTimer();
  RunFor(*board, 10'000'000);
  timer.ResetTicks();
  EXPECT_LE(timer.GetTicks(), 1);
  uint64_t start = board->Now();
  timer.WaitTicks(1000);
  EXPECT_NEAR(double(board->Now() - start) / 1e6, 1000 / 1.82165, 1.0);  // ms
}

// On the real clock the wait sleeps through the ticks: it ends once the
// last tick it needs is due, not before and not long after, and every
// tick that came late in the burst was counted.
TEST(Timer, OnTheRealClockTheWaitEndsAtItsTickWithEveryTickCounted) {
  platform::Board board(platform::MachineConfig{}, platform::ClockKind::Real);
  Timer timer(board);
  timer.InitTimer();
  timer.StartTimer();
  for (uint16_t ticks : {1, 70, 400}) {
    timer.ResetTicks();
    // Both values are read before the wait, so they count from the reset: a lost tick would leave
    // the counter behind the chip's own count.
    uint64_t raised0 = board.pit.TicksRaised();
    uint64_t due = board.pit.TickDue(ticks);
    timer.WaitTicks(ticks);
    EXPECT_GE(timer.GetTicks(), ticks);
    EXPECT_EQ(timer.GetTicks(), board.pit.TicksRaised() - raised0) << ticks;
    EXPECT_GE(board.Now(), due) << ticks;
    EXPECT_LT(board.Now(), due + 50'000'000) << ticks;  // generous: a loaded machine oversleeps
  }
  timer.StopTimer();
}

TEST(Timer, AQuitRequestEndsTheTickWait) {
  auto board = testing::MakeBoard();
  Timer timer(*board);
  timer.InitTimer();
  timer.StartTimer();
  constexpr uint64_t kQuitAt = 250'000'000;
  board->sched.At(kQuitAt, [&] { board->RequestQuit(); });
  timer.ResetTicks();
  timer.WaitTicks(60000);  // 33 s, were it not for the quit
  EXPECT_LT(board->Now(), kQuitAt + 1'000'000);
  // A quarter of a second at 1821.65 ticks a second is about 455 ticks.
  EXPECT_NEAR(timer.GetTicks(), 455, 2);
  EXPECT_TRUE(board->QuitRequested());
}

TEST(Timer, StopWithoutStartChangesNothing) {
  auto board = testing::MakeBoard();
  Timer timer(*board);
  timer.InitTimer();
  platform::FarPtr vector8 = board->ints.GetVector(0x08);
  // Interrupts are switched off first because stopping a running timer leaves them on; a stop
  // without a start must not do that.
  board->Cli();
  timer.StopTimer();
  EXPECT_FALSE(board->cpu.interruptFlag);
  EXPECT_EQ(board->ints.GetVector(0x08), vector8);
  EXPECT_EQ(board->pit.Divisor(), 0);
}

TEST(Timer, EveryWayOutRestoresThePitAndTheVector) {
  for (bool runtimeError : {false, true}) {
    auto board = testing::MakeBoard();
    Timer timer(*board);
    platform::FarPtr vector8 = board->ints.GetVector(0x08);
    // Neither way out reaches StopTimer, so the restoring has to happen as the program exits.
    // RunError ends the program with its code, and Halt below is reached in the other round only.
    int code = testing::RunAsProgram(*board, [&] {
      timer.InitTimer();
      timer.StartTimer();
      board->Idle();
      if (runtimeError) board->dos.RunError(204);
      board->Halt(0);
    });
    EXPECT_EQ(code, runtimeError ? 204 : 0);
    EXPECT_EQ(board->pit.Divisor(), 0) << runtimeError;
    EXPECT_EQ(board->ints.GetVector(0x08), vector8) << runtimeError;
    EXPECT_FALSE(timer.timerRunning);
  }
}

}  // namespace
}  // namespace knuffix::input
