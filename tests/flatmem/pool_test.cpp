/*
 * Checks the flat memory pool on a simulated board: where blocks land, how sizes are rounded, when
 * a request is refused, and how bytes move between the pool and conventional memory. The fixture
 * gives each of its tests a fresh 5500 KB pool, so addresses and byte counts can be compared
 * exactly. Two tests build their own board instead, one to record the messages of a halt, the
 * other to allocate before the pool exists.
 */
#include <gtest/gtest.h>

#include "flatmem/flat_memory.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::flatmem {
namespace {

class PoolTest : public ::testing::Test {
 protected:
  PoolTest() : board(testing::MakeBoard()), flat(*board) {
    flat.InitXms();
    flat.InitFlatMemory(5500);
  }
  // Must stay declared before flat, whose constructor is handed *board; members are initialised in
  // declaration order.
  std::unique_ptr<platform::Board> board;
  FlatMemory flat;
};

TEST_F(PoolTest, SetUpLeavesTheWholePoolMinusTheGuards) {
  // 5500 KB are 5500 * 1024 = 5,632,000 bytes; the guards take 8 of them.
  EXPECT_EQ(flat.freeBytes, 5'631'992u);
  EXPECT_EQ(flat.LargestFlatBlock(), 5'631'992u);
  EXPECT_EQ(flat.poolEnd - flat.lockedAddress, 5'632'000u);
  EXPECT_EQ(flat.lockedAddress % 4, 0u);
  EXPECT_GE(flat.lockedAddress, platform::Memory::kXmsStart);
}

TEST_F(PoolTest, SizesRoundUpToFourBytes) {
  uint32_t first = 0;
  ASSERT_TRUE(flat.AllocFlat(first, 1));
  for (uint32_t size : {2u, 3u, 4u}) {
    uint32_t a = 0;
    ASSERT_TRUE(flat.AllocFlat(a, size));
    // Sizes 2, 3 and 4 land 4, 8 and 12 bytes behind the first block, so every request so far took
    // 4 bytes.
    EXPECT_EQ(a, first + 4 * (size - 1)) << size;
  }
  uint32_t big = 0, after = 0;
  ASSERT_TRUE(flat.AllocFlat(big, 64000));
  ASSERT_TRUE(flat.AllocFlat(after, 4));
  EXPECT_EQ(after - big, 64000u);
  EXPECT_EQ(flat.freeBytes, 5'631'992u - 16 - 64000 - 4);
}

TEST_F(PoolTest, FirstFitReusesAFreedGap) {
  uint32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(flat.AllocFlat(a, 100));
  ASSERT_TRUE(flat.AllocFlat(b, 100));
  ASSERT_TRUE(flat.AllocFlat(c, 100));
  uint32_t oldB = b;
  flat.FreeFlat(b);
  EXPECT_EQ(b, 0u);
  uint32_t small = 0, large = 0;
  ASSERT_TRUE(flat.AllocFlat(small, 60));
  EXPECT_EQ(small, oldB);
  // The 60 bytes left only 40 of the freed 100, so 200 bytes have to go behind c.
  ASSERT_TRUE(flat.AllocFlat(large, 200));
  EXPECT_EQ(large, c + 100);
}

TEST_F(PoolTest, DescriptorsRunOutAtNineHundredNinetyEightAndAreReused) {
  std::vector<uint32_t> blocks(998);
  for (auto& a : blocks) ASSERT_TRUE(flat.AllocFlat(a, 4));
  uint32_t extra = 0;
  EXPECT_FALSE(flat.AllocFlat(extra, 4));
  EXPECT_GT(flat.LargestFlatBlock(), 5'000'000u);  // memory is left, descriptors are not
  uint32_t freed = blocks[500];
  // The blocks lie back to back, so this 4-byte hole is the first gap that fits and its address
  // comes back.
  flat.FreeFlat(blocks[500]);
  ASSERT_TRUE(flat.AllocFlat(extra, 4));
  EXPECT_EQ(extra, freed);
}

TEST_F(PoolTest, FreeingANonBlockChangesNothingButTheVariable) {
  uint32_t a = 0;
  ASSERT_TRUE(flat.AllocFlat(a, 8));
  // Lies inside the 8-byte block but is not its start.
  uint32_t bogus = a + 4;
  uint32_t before = flat.freeBytes;
  flat.FreeFlat(bogus);
  EXPECT_EQ(bogus, 0u);
  EXPECT_EQ(flat.freeBytes, before);
}

TEST_F(PoolTest, AllocationFailsWhenNoGapIsLargeEnough) {
  uint32_t a = 0;
  // Four bytes more than the pool has free; the next request takes exactly all of it.
  EXPECT_FALSE(flat.AllocFlat(a, 5'631'996));
  EXPECT_TRUE(flat.AllocFlat(a, 5'631'992));
  EXPECT_EQ(flat.LargestFlatBlock(), 0u);
}

TEST_F(PoolTest, ByteAndLongAccessAndCopies) {
  uint32_t a = 0;
  ASSERT_TRUE(flat.AllocFlat(a, 16));
  flat.PokeFlatLong(a, 0x11223344);
  EXPECT_EQ(flat.PeekFlat(a), 0x44);
  EXPECT_EQ(flat.PeekFlat(a + 3), 0x11);
  flat.PokeFlat(a + 4, 0xAB);
  EXPECT_EQ(flat.PeekFlatLong(a + 4), 0xABu);
  platform::FarPtr conv = board->dos.GetMem(16);
  flat.CopyFromFlat(a, conv, 8);
  EXPECT_EQ(board->mem.Read32(conv.Linear()), 0x11223344u);
  board->mem.Write8(conv.Linear() + 1, 0x5A);
  // A pointer with a large offset is normalised before the copy.
  platform::FarPtr denormal{uint16_t(conv.seg - 1), uint16_t(conv.off + 16)};
  flat.CopyToFlatChecked(denormal, a + 8, 2);
  EXPECT_EQ(flat.PeekFlat(a + 9), 0x5A);
}

TEST(PoolStop, CheckedCopyEndingExactlyAtThePoolEndHalts) {
  testing::RecordingHost host;
  auto board = testing::MakeBoard({}, {}, {}, &host);
  FlatMemory flat(*board);
  flat.InitXms();
  flat.InitFlatMemory(5500);
  platform::FarPtr src = board->dos.GetMem(16);
  flat.CopyToFlatChecked(src, flat.poolEnd - 17, 16);  // one byte short of the end: fine
  // One byte further than the copy above: its end equals poolEnd, which already halts, with exit
  // code 0.
  int code = testing::RunAsProgram(*board, [&] { flat.CopyToFlatChecked(src, flat.poolEnd - 16, 16); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"XMS allocation error ! Not enough memory ?", "System halted"}));
}

TEST(PoolBeforeSetUp, EveryAllocationFails) {
  auto board = testing::MakeBoard();
  FlatMemory flat(*board);
  flat.InitXms();
  uint32_t a = 0;
  EXPECT_FALSE(flat.AllocFlat(a, 4));
}

}  // namespace
}  // namespace knuffix::flatmem
