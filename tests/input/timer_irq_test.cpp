// The high-rate timer together with a sound card on IRQ 2, 9 or 10: the
// card's blocks keep coming, the BIOS clock keeps counting, and after the
// program's end, by any way out, every interrupt vector is as it was.
#include <gtest/gtest.h>

#include <array>

#include "flatmem/flat_memory.h"
#include "input/timer.h"
#include "sound/sound.h"
#include "support/test_board.h"

namespace knuffix::input {
namespace {

using platform::Board;

std::array<uint32_t, 256> VectorTable(const Board& board) {
  std::array<uint32_t, 256> table{};
  for (int n = 0; n < 256; ++n) table[size_t(n)] = board.ints.GetVector(uint8_t(n)).Value();
  return table;
}

void RunFor(Board& board, uint64_t ns) {
  uint64_t end = board.Now() + ns;
  auto wake = board.sched.At(end, [] {});
  while (board.Now() < end) board.Idle();
  board.sched.Cancel(wake);
}

enum class WayOut { StopTimer, Halt, RunError };

TEST(TimerWithSoundCard, EveryIrqPlaysKeepsTheClockAndLeavesTheVectorsAsTheyWere) {
  for (uint8_t irq : {2, 9, 10}) {
    for (WayOut way : {WayOut::StopTimer, WayOut::Halt, WayOut::RunError}) {
      SCOPED_TRACE("IRQ " + std::to_string(irq) + ", way out " + std::to_string(int(way)));
      platform::MachineConfig machine;
      machine.soundCard = platform::SoundCardConfig{0x220, irq, 1};
      testing::TempDir dir;
      auto board = testing::MakeBoard(machine, dir.str());
      const auto before = VectorTable(*board);
      flatmem::FlatMemory flat(*board);
      Timer timer(*board);
      sound::Sound sound(*board, flat);
      uint32_t blocks = 0, clockTicks = 0;
      testing::RunAsProgram(*board, [&] {
        // The game's order: the timer's exit procedure runs after the sound's.
        flat.InitXms();
        timer.InitTimer();
        sound.InitSoundModule();
        flat.InitFlatMemory(5500);
        timer.StartTimer();
        ASSERT_TRUE(sound.InitSound(0x220, irq, 1));
        sound.SetTimeConstant(211);
        RunFor(*board, 100'000'000);  // past the first, slower block
        const uint32_t firstBlocks = board->soundBlaster->BlocksStarted();
        const uint32_t firstClock = board->bios.TickCount();
        RunFor(*board, 1'000'000'000);
        blocks = board->soundBlaster->BlocksStarted() - firstBlocks;
        clockTicks = board->bios.TickCount() - firstClock;
        EXPECT_EQ(board->pic.InService(0) | board->pic.InService(1), 0);
        if (way == WayOut::Halt) board->Halt(0);
        if (way == WayOut::RunError) board->dos.RunError(204);
        timer.StopTimer();
        flat.ShutdownFlatMemory();
      });
      EXPECT_NEAR(double(blocks), 44.4, 1.5);  // 22,222 samples a second in blocks of 500
      EXPECT_NEAR(double(clockTicks), 18.2, 1.0);
      EXPECT_EQ(VectorTable(*board), before);
    }
  }
}

}  // namespace
}  // namespace knuffix::input
