// BIOS data area, INT 10h video and VBE, INT 11h and INT 16h keyboard.
#include <gtest/gtest.h>

#include <set>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

using testing::MakeBoard;

// The registers go in by value and come back as the handler left them, so a test reads results and
// flags without changing its own set. The ax argument replaces whatever r.ax held.
Regs Call(Board& board, uint8_t vector, uint16_t ax, Regs r = {}) {
  r.ax = ax;
  board.Int(vector, r);
  return r;
}

TEST(BiosDataArea, EquipmentModeAndTextScreenFollowTheAdapter) {
  struct Case {
    bool mono;
    uint16_t videoBits;
    uint8_t mode;
    uint32_t textBase;
  };
  // Bits 4 and 5 of the equipment word give the start-up display: 0x20 is 80-column colour, 0x30
  // monochrome. The mode and the text base have to agree with them.
  for (Case c : {Case{false, 0x20, 0x03, 0xB8000}, Case{true, 0x30, 0x07, 0xB0000}}) {
    MachineConfig m;
    m.mono = c.mono;
    auto board = MakeBoard(m);
    Memory& mem = board->mem;
    EXPECT_EQ(mem.Read8(Bios::kEquipment) & 0x30, c.videoBits);
    EXPECT_EQ(Call(*board, 0x11, 0).ax & 0x30, c.videoBits);
    EXPECT_EQ(mem.Read8(Bios::kVideoMode), c.mode);
    EXPECT_EQ(mem.Read16(Bios::kColumns), 80);
    EXPECT_EQ(board->vga.TextBase(), c.textBase);
    // 0x0720 is a blank (0x20) in attribute 0x07. The last of the 80 x 25 cells lies at 2 * 2000 -
    // 2 = 3998, so both ends of the screen are checked.
    EXPECT_EQ(mem.Read16(c.textBase), 0x0720);
    EXPECT_EQ(mem.Read16(c.textBase + 3998), 0x0720);
    Regs r = Call(*board, 0x10, 0x0F00);
    EXPECT_EQ(r.al(), c.mode);
    EXPECT_EQ(r.ah(), 80);
    EXPECT_EQ(r.bh(), 0);
  }
}

TEST(BiosVideo, SetModeUpdatesModeColumnsAndHomesTheCursor) {
  auto board = MakeBoard();
  Regs pos;
  pos.dx = 0x0A14;  // row 10, column 20
  Call(*board, 0x10, 0x0200, pos);
  EXPECT_EQ(board->bios.CursorRow(), 10);
  EXPECT_EQ(board->bios.CursorColumn(), 20);

  // The cursor was moved off the origin first; otherwise the zeros checked below would prove
  // nothing.
  Call(*board, 0x10, 0x0013);
  Regs r = Call(*board, 0x10, 0x0F00);
  EXPECT_EQ(r.al(), 0x13);
  EXPECT_EQ(r.ah(), 40);
  EXPECT_TRUE(board->vga.IsGraphics());
  EXPECT_EQ(board->bios.CursorRow(), 0);
  EXPECT_EQ(board->bios.CursorColumn(), 0);

  Call(*board, 0x10, 0x0012);  // not a mode of this card: nothing changes
  EXPECT_EQ(Call(*board, 0x10, 0x0F00).al(), 0x13);
  Call(*board, 0x10, 0x0003);
  // AH 0x50 is 80 columns, AL 0x03 the mode.
  EXPECT_EQ(Call(*board, 0x10, 0x0F00).ax, 0x5003);
  EXPECT_FALSE(board->vga.IsGraphics());
}

TEST(BiosVideo, CursorPositionAndShapeReadBack) {
  auto board = MakeBoard();
  Regs set;
  set.dx = 0x1842;  // row 24, column 66
  Call(*board, 0x10, 0x0200, set);
  Regs shape;
  shape.cx = 0x2020;
  Call(*board, 0x10, 0x0100, shape);
  Regs r = Call(*board, 0x10, 0x0300);
  EXPECT_EQ(r.dh(), 24);
  EXPECT_EQ(r.dl(), 66);
  EXPECT_EQ(r.cx, 0x2020);
  // The data area holds the column before the row, as DX 0x1842 lies in memory: 0x42 = 66, then
  // 0x18 = 24.
  EXPECT_EQ(board->mem.Read8(Bios::kCursorPos), 66);
  EXPECT_EQ(board->mem.Read8(Bios::kCursorPos + 1), 24);
  EXPECT_EQ(board->bios.CursorShape(), 0x2020);
}

TEST(BiosKeyboard, ExtendedKeysGiveCharacterZeroAndTheirScanCode) {
  auto board = MakeBoard();
  // Function 1 only looks at the buffer and reports an empty one in the zero flag; function 0
  // takes the key out. AH carries the scan code and AL the character, so 0x1E61 is scan code 0x1E
  // with 'a'.
  Regs r = Call(*board, 0x16, 0x0100);
  EXPECT_TRUE(r.zero);
  board->keyboard.Push(0x48, 0);     // cursor up
  board->keyboard.Push(0x1E, 'a');
  r = Call(*board, 0x16, 0x0100);
  EXPECT_FALSE(r.zero);
  EXPECT_EQ(r.ax, 0x4800);
  EXPECT_EQ(Call(*board, 0x16, 0x0100).ax, 0x4800);  // the test leaves it waiting
  EXPECT_EQ(Call(*board, 0x16, 0x0000).ax, 0x4800);
  EXPECT_EQ(Call(*board, 0x16, 0x0000).ax, 0x1E61);
  EXPECT_TRUE(Call(*board, 0x16, 0x0100).zero);
}

TEST(BiosKeyboard, WaitingForAKeyIdlesUntilItArrives) {
  auto board = MakeBoard();
  constexpr uint64_t kAt = 200 * Scheduler::kMs;
  // This has to be scheduled before the blocking call: the test delivers no other key, so function
  // 0 returns only if waiting moves the board's time on to this event.
  board->sched.At(kAt, [&] { board->keyboard.Push(0x1C, 13); });
  EXPECT_EQ(Call(*board, 0x16, 0x0000).ax, 0x1C0D);
  EXPECT_GE(board->Now(), kAt);

  // A polling loop reaches the key too, without spinning through every
  // microsecond of the wait.
  board->sched.At(board->Now() + kAt, [&] { board->keyboard.Push(0x01, 27); });
  // The second key is timed from Now() because the first wait has already carried the clock to kAt
  // or beyond.
  int polls = 0;
  while (Call(*board, 0x16, 0x0100).zero) ++polls;
  EXPECT_EQ(Call(*board, 0x16, 0x0000).ax, 0x011B);
  EXPECT_LT(polls, 5000);  // 200 ms of 5 us calls would be 40000
}

TEST(BiosKeyboard, ALoopOnKeyboardAndMouseIdlesToo) {
  // A wait for a key or a click asks both in turn; neither answer changes,
  // so the board idles as it does for one source.
  auto board = MakeBoard();
  constexpr uint64_t kAt = 200 * Scheduler::kMs;
  board->sched.At(kAt, [&] { board->keyboard.Push(0x01, 27); });
  // The test schedules no click, so the key has to end the loop. INT 33h function 3 gives the left
  // button in bit 0 of BX and is asked only while no key waits, so each counted round has made
  // both calls.
  int polls = 0;
  while (Call(*board, 0x16, 0x0100).zero && (Call(*board, 0x33, 0x0003).bx & 1) == 0) ++polls;
  EXPECT_GE(board->Now(), kAt);
  EXPECT_LT(polls, 5000);  // 200 ms of two 5 us calls would be 20000
}

// --- VBE -------------------------------------------------------------------

constexpr uint16_t kBufferSeg = 0x2000;
constexpr uint32_t kBuffer = uint32_t(kBufferSeg) * 16;

// ES:DI points at kBuffer for the functions that fill in a block. On return AX 0x004F means
// supported and done, 0x014F supported but failed.
Regs VbeCall(Board& board, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
  Regs r;
  r.bx = bx;
  r.cx = cx;
  r.es = kBufferSeg;
  r.di = 0;
  return Call(board, 0x10, ax, r);
}

// Call this straight after function 4F00h: the list pointer comes from offset 14 of the controller
// block, and a mode query writes its own block over the same buffer. The limit of 100 entries
// turns a list without 0xFFFF into a test failure instead of an endless walk.
std::vector<uint16_t> ModeList(Board& board) {
  FarPtr list = FarPtr::FromValue(board.mem.Read32(kBuffer + 14));
  std::vector<uint16_t> modes;
  for (uint32_t at = list.Linear(); modes.size() < 100; at += 2) {
    uint16_t m = board.mem.Read16(at);
    if (m == 0xFFFF) return modes;
    modes.push_back(m);
  }
  ADD_FAILURE() << "mode list without its end";
  return modes;
}

TEST(Vbe, ControllerInfoListsEveryModeOfTheCard) {
  auto board = MakeBoard();
  ASSERT_EQ(VbeCall(*board, 0x4F00).ax, 0x004F);
  char sig[4];
  board->mem.ReadBlock(kBuffer, sig, 4);
  EXPECT_EQ(std::string(sig, 4), "VESA");
  EXPECT_EQ(board->mem.Read16(kBuffer + 4), 0x0200);
  std::vector<uint16_t> modes = ModeList(*board);
  ASSERT_EQ(modes.size(), Vga::VbeModes().size());
  std::set<uint8_t> depths;
  for (size_t i = 0; i < modes.size(); ++i) {
    const VbeMode& m = Vga::VbeModes()[i];
    EXPECT_EQ(modes[i], m.number);
    ASSERT_EQ(VbeCall(*board, 0x4F01, 0, m.number).ax, 0x004F) << m.number;
    EXPECT_EQ(board->mem.Read16(kBuffer + 18), m.width);
    EXPECT_EQ(board->mem.Read16(kBuffer + 20), m.height);
    EXPECT_EQ(board->mem.Read8(kBuffer + 25), m.bitsPerPixel);
    // Bytes per row, with no padding: 640 pixels at 16 bits would give 1280.
    EXPECT_EQ(board->mem.Read16(kBuffer + 16), m.width * m.bitsPerPixel / 8);
    depths.insert(m.bitsPerPixel);
  }
  EXPECT_EQ(depths, (std::set<uint8_t>{8, 16}));
}

TEST(Vbe, ModeInfoDescribesTheBankWindow) {
  auto board = MakeBoard();
  ASSERT_EQ(VbeCall(*board, 0x4F01, 0, 0x101).ax, 0x004F);
  Memory& mem = board->mem;
  // Bits 0 to 2 say that window A exists, can be read and can be written; the 0 in the next byte
  // means there is no window B.
  EXPECT_EQ(mem.Read8(kBuffer + 2), 7);
  EXPECT_EQ(mem.Read8(kBuffer + 3), 0);
  EXPECT_EQ(mem.Read16(kBuffer + 4), 64);
  EXPECT_EQ(mem.Read16(kBuffer + 6), 64);
  EXPECT_EQ(mem.Read16(kBuffer + 8), 0xA000);
  EXPECT_EQ(mem.Read16(kBuffer + 10), 0);
  EXPECT_TRUE(board->ints.HasCode(FarPtr::FromValue(mem.Read32(kBuffer + 12))));

  // The walk of a mode list queries its terminator once; it must fail.
  mem.Write8(kBuffer + 25, 0xEE);
  EXPECT_EQ(VbeCall(*board, 0x4F01, 0, 0xFFFF).ax, 0x014F);
  // 0x102 lies between 0x101 and 0x103, which the card does describe, so a mere range check on the
  // number would not pass.
  EXPECT_EQ(VbeCall(*board, 0x4F01, 0, 0x0102).ax, 0x014F);
  EXPECT_EQ(mem.Read8(kBuffer + 25), 0xEE);  // buffer untouched
}

TEST(Vbe, BankWindowWritesReachEveryPartOfVideoMemory) {
  auto board = MakeBoard();
  ASSERT_EQ(VbeCall(*board, 0x4F01, 0, 0x103).ax, 0x004F);
  FarPtr windowFunction = FarPtr::FromValue(board->mem.Read32(kBuffer + 12));
  ASSERT_EQ(VbeCall(*board, 0x4F02, 0x103).ax, 0x004F);
  EXPECT_EQ(board->vga.VbeModeNumber(), 0x103);
  EXPECT_EQ(board->vga.Width(), 800);
  EXPECT_EQ(board->vga.Height(), 600);

  // Pixel (x, y) is byte y * 800 + x of video memory.
  auto plot = [&](uint32_t x, uint32_t y, uint8_t colour, bool farCall) {
    uint32_t at = y * 800 + x;
    Regs r;
    r.bx = 0x0000;  // set window A
    // Pixel (799, 599) is byte 479999, which gives bank 7 and offset 21247 in the window.
    r.dx = uint16_t(at / Vga::kBankGranularity);
    if (farCall) {
      board->CallFar(windowFunction, r);
    } else {
      r.ax = 0x4F05;
      board->Int(0x10, r);
    }
    EXPECT_EQ(r.ax, 0x004F);
    board->mem.Write8(Memory::kGraphicsWindow + at % Vga::kBankGranularity, colour);
  };
  // The order matters: the last plot leaves the window on bank 1, which the read-back below
  // expects.
  plot(0, 0, 1, true);
  plot(799, 599, 2, false);
  plot(736, 81, 3, true);  // 65536: first byte of the second bank
  const std::vector<uint8_t>& vram = board->vga.VideoRam();
  EXPECT_EQ(vram[0], 1);
  EXPECT_EQ(vram[599 * 800 + 799], 2);
  EXPECT_EQ(vram[65536], 3);
  EXPECT_EQ(vram[65535], 0);

  // Reading the position back, and a position past video memory refused.
  Regs r;
  r.ax = 0x4F05;
  // BH 1 asks for the position instead of setting it; BL 0 is window A.
  r.bx = 0x0100;
  board->Int(0x10, r);
  EXPECT_EQ(r.ax, 0x004F);
  EXPECT_EQ(r.dx, 1);
  // DX keeps its initial value here, which puts the window on bank 0. Bank 0x100 would start at 16
  // MB, and its refusal must leave that 0 in place.
  r = VbeCall(*board, 0x4F05, 0x0000);
  r.ax = 0x4F05;
  r.bx = 0;
  r.dx = 0x100;
  board->Int(0x10, r);
  EXPECT_EQ(r.ax, 0x014F);
  EXPECT_EQ(board->vga.Bank(), 0);

  std::vector<uint8_t> rgb = board->vga.RenderRgb();
  ASSERT_EQ(rgb.size(), 800u * 600 * 3);
  EXPECT_EQ(rgb[(599 * 800 + 799) * 3 + 1], 170);  // colour 2 is green
}

TEST(Vbe, UnknownModeIsRefusedAndTheScreenKept) {
  auto board = MakeBoard();
  Call(*board, 0x10, 0x0013);
  EXPECT_EQ(VbeCall(*board, 0x4F02, 0x0107).ax, 0x014F);
  // 0x4101 is mode 0x101 with bit 14 set, the request for a linear buffer.
  EXPECT_EQ(VbeCall(*board, 0x4F02, 0x4101).ax, 0x014F);  // no linear frame buffer
  EXPECT_EQ(board->vga.VbeModeNumber(), 0);
  EXPECT_EQ(board->vga.Width(), 320);
  // A standard mode through the VBE call.
  EXPECT_EQ(VbeCall(*board, 0x4F02, 0x0003).ax, 0x004F);
  EXPECT_EQ(Call(*board, 0x10, 0x0F00).al(), 0x03);
}

TEST(Vbe, WithoutExtensionTheCallLeavesAxUnchanged) {
  MachineConfig m;
  m.vbe = false;
  auto board = MakeBoard(m);
  board->mem.Write32(kBuffer, 0x12345678);
  // 0x101 goes into both BX and CX because 4F02h takes the mode in BX and 4F01h takes it in CX.
  for (uint16_t ax : {0x4F00, 0x4F01, 0x4F02}) EXPECT_EQ(VbeCall(*board, ax, 0x101, 0x101).ax, ax);
  EXPECT_EQ(board->mem.Read32(kBuffer), 0x12345678u);
  EXPECT_EQ(board->vga.VbeModeNumber(), 0);
}

}  // namespace
}  // namespace knuffix::platform
