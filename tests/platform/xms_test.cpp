// The XMS driver: detection through INT 2Fh and its functions through the
// entry point, over a first-fit allocator of extended memory.
#include <gtest/gtest.h>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

using testing::MakeBoard;

class Xms : public ::testing::Test {
 protected:
  // Asks INT 2Fh function 4310h for the driver's entry point, returned in ES:BX, and keeps it
  // because Fn makes its calls through that address. The default of 1024 KB is the pool size the
  // tests' sums start from.
  explicit Xms(uint32_t kb = 1024) {
    MachineConfig m;
    m.xmsKb = kb;
    board = MakeBoard(m);
    Regs r;
    r.ax = 0x4310;
    board->Int(0x2F, r);
    entry = FarPtr{r.es, r.bx};
  }

  // The function number goes into AH with AL zero, so 09h becomes AX = 0900h. DX carries a size in
  // KB or a handle, depending on the function. The caller gets the registers as the driver left
  // them: AX is 1 or 0 for most functions, and BL holds the error code.
  Regs Fn(uint8_t function, uint16_t dx = 0) {
    Regs r;
    r.ax = uint16_t(function << 8);
    r.dx = dx;
    board->CallFar(entry, r);
    return r;
  }
  uint16_t Alloc(uint16_t kb) {
    Regs r = Fn(0x09, kb);
    EXPECT_EQ(r.ax, 1) << "allocating " << kb << " KB, error " << int(r.bl());
    return r.dx;
  }
  // The linear address comes back in DX:BX, high word first. The block stays locked afterwards, so
  // a test must unlock it before freeing it.
  uint32_t Lock(uint16_t handle) {
    Regs r = Fn(0x0C, handle);
    EXPECT_EQ(r.ax, 1);
    return uint32_t(r.dx) << 16 | r.bx;
  }

  std::unique_ptr<Board> board;
  FarPtr entry;
};

TEST(XmsDetect, InstallationCheckAndVersion) {
  struct Case {
    bool installed;
    uint16_t version;
  };
  for (Case c : {Case{true, 0x0300}, Case{true, 0x0200}, Case{false, 0}}) {
    MachineConfig m;
    m.xmsInstalled = c.installed;
    m.xmsVersion = c.version;
    auto board = MakeBoard(m);
    Regs r;
    r.ax = 0x4300;
    board->Int(0x2F, r);
    EXPECT_EQ(r.al(), c.installed ? 0x80 : 0x00);
    // Without a driver there is no entry point to ask for, so the case ends here.
    if (!c.installed) continue;
    r = {};
    r.ax = 0x4310;
    board->Int(0x2F, r);
    FarPtr entry{r.es, r.bx};
    EXPECT_TRUE(board->ints.HasCode(entry));
    r = {};
    board->CallFar(entry, r);  // function 00h
    EXPECT_EQ(r.ax, c.version);
    EXPECT_EQ(r.dx, 1);
  }
}

TEST_F(Xms, AllocateLockUnlockFreeFirstFit) {
  EXPECT_EQ(Fn(0x05).ax, 1);
  EXPECT_TRUE(board->xms.A20Enabled());
  uint16_t a = Alloc(100), b = Alloc(200);
  uint32_t addrA = Lock(a), addrB = Lock(b);
  EXPECT_EQ(addrA, Memory::kXmsStart);
  EXPECT_EQ(addrB, Memory::kXmsStart + 100 * 1024);
  Regs q = Fn(0x08);
  // AX is the largest free block and DX the total. Both are 724 KB, as the free memory is still in
  // one piece.
  EXPECT_EQ(q.ax, 1024 - 300);
  EXPECT_EQ(q.dx, 1024 - 300);
  EXPECT_EQ(q.bl(), 0);

  // The locked block is real memory.
  board->mem.Write32(addrB + 200 * 1024 - 4, 0xCAFEF00D);
  EXPECT_EQ(board->mem.Read32(addrB + 200 * 1024 - 4), 0xCAFEF00Du);

  // Lock(a) above still holds the block, so freeing is refused with ABh. One unlock releases it,
  // and a second is refused with AAh because no lock is left.
  Regs busy = Fn(0x0A, a);
  EXPECT_EQ(busy.ax, 0);
  EXPECT_EQ(busy.bl(), 0xAB);
  EXPECT_EQ(Fn(0x0D, a).ax, 1);
  Regs again = Fn(0x0D, a);
  EXPECT_EQ(again.ax, 0);
  EXPECT_EQ(again.bl(), 0xAA);
  EXPECT_EQ(Fn(0x0A, a).ax, 1);
  EXPECT_EQ(board->xms.HandlesInUse(), 1u);

  // The gap of 100 KB left by a takes a smaller block, a larger one goes after b.
  q = Fn(0x08);
  EXPECT_EQ(q.ax, 1024 - 300);
  EXPECT_EQ(q.dx, 1024 - 200);
  EXPECT_EQ(Lock(Alloc(60)), Memory::kXmsStart);
  // The 60 KB block leaves 40 KB of the gap, one too few for 41, so this one starts behind b at
  // 100 + 200 KB.
  EXPECT_EQ(Lock(Alloc(41)), Memory::kXmsStart + 300 * 1024);
}

TEST_F(Xms, RefusalsCarryTheirErrorCodes) {
  struct Case {
    uint8_t function;
    uint16_t dx;
    uint8_t error;
  };
  // 1025 KB is one more than the whole pool, and handle 77 was never given out.
  for (Case c : {Case{0x09, 1025, 0xA0}, Case{0x0A, 77, 0xA2}, Case{0x0C, 77, 0xA2},
                 Case{0x0D, 77, 0xA2}, Case{0x0B, 0, 0x80}, Case{0x42, 0, 0x80}}) {
    Regs r = Fn(c.function, c.dx);
    EXPECT_EQ(r.ax, 0) << int(c.function);
    EXPECT_EQ(r.bl(), c.error) << int(c.function);
  }
  EXPECT_EQ(board->xms.HandlesInUse(), 0u);
}

TEST_F(Xms, WholeMemoryAndHandleLimits) {
  uint16_t all = Alloc(1024);
  EXPECT_EQ(Lock(all) + 1024 * 1024, board->mem.Size());
  Regs none = Fn(0x08);
  EXPECT_EQ(none.ax, 0);
  EXPECT_EQ(none.dx, 0);
  EXPECT_EQ(none.bl(), 0xA0);
  EXPECT_EQ(Fn(0x09, 1).bl(), 0xA0);
  Fn(0x0D, all);
  Fn(0x0A, all);

  for (int i = 0; i < 32; ++i) Alloc(1);
  Regs r = Fn(0x09, 1);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bl(), 0xA1);
  // 992 KB are still free, so the refusal above came from the 32 handles running out, which is why
  // it carries A1h and not A0h.
  EXPECT_EQ(board->xms.FreeKb(), 1024u - 32);
}

}  // namespace
}  // namespace knuffix::platform
