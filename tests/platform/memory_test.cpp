// The board's memory: zero from the start, bounded at its end, and costing
// a program only the pages it touches.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

// Pages of [p, p + bytes) the kernel holds in memory.
size_t ResidentPages(const uint8_t* p, size_t bytes) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  auto start = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
  size_t length = reinterpret_cast<uintptr_t>(p) + bytes - start;
  std::vector<unsigned char> map((length + page - 1) / page);
  EXPECT_EQ(mincore(reinterpret_cast<void*>(start), length, map.data()), 0);
  size_t resident = 0;
  for (unsigned char m : map) resident += m & 1;
  return resident;
}

TEST(BoardMemory, ExtendedMemoryIsZeroAndUnmappedUntilTouched) {
  auto board = testing::MakeBoard();  // 16 MB of XMS
  Memory& mem = board->mem;
  const uint32_t xmsBytes = mem.Size() - Memory::kXmsStart;
  ASSERT_GE(xmsBytes, 16u << 20);
  const uint8_t* xms = mem.Direct(Memory::kXmsStart, xmsBytes);
  ASSERT_NE(xms, nullptr);
  // A built board has written its tables below 1 MB, nothing above.
  EXPECT_EQ(ResidentPages(xms, xmsBytes), 0u);

  // Reads of untouched memory see zero and map nothing that stays apart.
  for (uint32_t at : {Memory::kXmsStart, Memory::kXmsStart + xmsBytes / 2, mem.Size() - 4})
    EXPECT_EQ(mem.Read32(at), 0u) << std::hex << at;

  // A write maps its own page only.
  mem.Write32(Memory::kXmsStart + (8u << 20), 0xDEADBEEF);
  EXPECT_EQ(mem.Read32(Memory::kXmsStart + (8u << 20)), 0xDEADBEEFu);
  EXPECT_LE(ResidentPages(xms, xmsBytes), 4u);

  // The last byte is memory; the one after it reads 0xFF and takes no write.
  mem.Write8(mem.Size() - 1, 0x5A);
  EXPECT_EQ(mem.Read8(mem.Size() - 1), 0x5A);
  mem.Write8(mem.Size(), 0x11);
  EXPECT_EQ(mem.Read8(mem.Size()), 0xFF);
}

}  // namespace
}  // namespace knuffix::platform
