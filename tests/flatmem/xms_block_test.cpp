/*
 * Checks how the pool's XMS block is obtained and given back, and what the user reads when that
 * fails. InitXms looks for the driver and must run before InitFlatMemory, which stops the program
 * if a requirement is missing. The failing cases run under RunAsProgram with a recording host, so
 * the halt comes back as an exit code and the printed lines can be compared. The remaining tests
 * follow the driver's free memory through set-up and shutdown.
 */
#include <gtest/gtest.h>

#include "flatmem/flat_memory.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::flatmem {
namespace {

struct StopCase {
  const char* name;
  platform::MachineConfig machine;
  std::vector<std::string> lines;
};

// Starts from the default machine and applies one change. The parameter is a plain function
// pointer, so the lambdas passed in cannot capture anything.
platform::MachineConfig With(void (*change)(platform::MachineConfig&)) {
  platform::MachineConfig m;
  change(m);
  return m;
}

TEST(InitFlatMemory, EachMissingPieceStopsWithItsMessage) {
  const std::string need = "Es werden mind. 5500 KB freier XMS-Speicher benötigt.";
  std::vector<StopCase> cases = {
      {"v86", With([](auto& m) { m.v86 = true; }),
       {"Der Prozessor befindet sich schon im V86-Modus.",
        "Bitte starten Sie das System OHNE Speicher-Manager (z.B. EMM386.EXE)!",
        "HIMEM.SYS wird allerdings benötigt."}},
      {"no driver", With([](auto& m) { m.xmsInstalled = false; }),
       {"HIMEM.SYS  nicht gefunden.", "Stellen Sie sicher, daß HIMEM.SYS in ihre CONFIG.SYS eingebunden ist."}},
      {"old driver", With([](auto& m) { m.xmsVersion = 0x0150; }),
       {"HIMEM.SYS  nicht gefunden.", "Stellen Sie sicher, daß HIMEM.SYS in ihre CONFIG.SYS eingebunden ist."}},
      {"too little", With([](auto& m) { m.xmsKb = 5000; }), {"Nicht genügend Speicher.", need, ""}},
      // 5500 KB are not enough either: the block asked for is one KB larger.
      {"exactly 5500", With([](auto& m) { m.xmsKb = 5500; }), {"Nicht genügend Speicher.", need, ""}},
  };
  for (const auto& c : cases) {
    testing::RecordingHost host;
    auto board = testing::MakeBoard(c.machine, {}, {}, &host);
    FlatMemory flat(*board);
    // A missing driver does not stop InitXms, which only leaves xmsPresent false; the message
    // comes from InitFlatMemory.
    int code = testing::RunAsProgram(*board, [&] {
      flat.InitXms();
      flat.InitFlatMemory(5500);
    });
    // A stop also exits with 0, so only the printed lines and the return to text mode 3 show that
    // set-up failed.
    EXPECT_EQ(code, 0) << c.name;
    EXPECT_EQ(host.Lines(), c.lines) << c.name;
    EXPECT_EQ(board->vga.BiosMode(), 0x03) << c.name;
  }
}

TEST(InitFlatMemory, AsksForOneKilobyteMoreAndReleasesItAtShutdown) {
  auto board = testing::MakeBoard();
  FlatMemory flat(*board);
  flat.InitXms();
  EXPECT_EQ(flat.poolEnd, 16384u * 1024);  // before set-up: the free XMS
  EXPECT_TRUE(board->xms.A20Enabled());
  flat.InitFlatMemory(5500);
  // 5500 KB for the pool and one more leave 16384 - 5501 = 10883 KB.
  EXPECT_EQ(board->xms.FreeKb(), 16384u - 5501);
  EXPECT_TRUE(board->xms.IsLocked(flat.xmsHandle));
  EXPECT_TRUE(board->cpu.flatLimits);
  // Bit 0 of CR0 is the protected mode switch: the CPU is back in real mode but keeps the flat
  // segment limits.
  EXPECT_EQ(board->cpu.cr0 & 1, 0u);
  flat.ShutdownFlatMemory();
  EXPECT_EQ(board->xms.FreeKb(), 16384u);
  flat.ShutdownFlatMemory();  // nothing held any more: releases nothing
  EXPECT_EQ(board->xms.FreeKb(), 16384u);
}

TEST(InitFlatMemory, ShutdownWithNothingHeldDoesNotCallTheDriver) {
  auto board = testing::MakeBoard(With([](auto& m) { m.xmsInstalled = false; }));
  FlatMemory flat(*board);
  flat.InitXms();
  flat.ShutdownFlatMemory();
  EXPECT_FALSE(flat.xmsPresent);
}

TEST(InitFlatMemory, ALockBelowOneMillionStops) {
  testing::RecordingHost host;
  auto board = testing::MakeBoard({}, {}, {}, &host);
  FlatMemory flat(*board);
  flat.InitXms();
  // A driver whose lock answers a conventional address.
  platform::FarPtr real = flat.xmsEntry;
  // Stands in front of the real driver: only function 0x0C, lock block, is answered here,
  // everything else is passed on. The real entry has to be saved before xmsEntry is overwritten.
  flat.xmsEntry = board->ints.Register("low lock", [&](platform::Regs& r) {
    if (r.ah() == 0x0C) {
      // AX = 1 reports success, so the address alone must cause the stop. It is returned in DX:BX:
      // 999,999 is 0xF423F, giving DX = 0x000F and BX = 0x423F, one below the limit of a million.
      r.ax = 1;
      r.dx = uint16_t(999'999 >> 16);
      r.bx = uint16_t(999'999 & 0xFFFF);
      return;
    }
    board->CallFar(real, r);
  });
  int code = testing::RunAsProgram(*board, [&] { flat.InitFlatMemory(5500); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"Fehler bei der Speicher fixierung.",
                                                    "Es werden mind. 5500 KB freier XMS-Speicher benötigt.", ""}));
}

}  // namespace
}  // namespace knuffix::flatmem
