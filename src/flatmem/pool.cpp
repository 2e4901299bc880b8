// The flat memory pool: first fit over a list of blocks in address order,
// with a fixed table of descriptors and no bookkeeping inside the pool.
#include "flatmem/flat_memory.h"
#include "platform/dos/cp437.h"

namespace knuffix::flatmem {

using namespace platform;  // for the _cp literal

namespace {
constexpr int16_t kLast = FlatMemory::kDescriptors - 1;
}

// Entries 0 and 999 are permanent 4-byte guards at the two ends, so each gap lies between two list
// entries. A pool from 0x1000 to 0x2000 starts with 4096 - 8 = 4088 free bytes.
void FlatMemory::SetUpPool(uint32_t start, uint32_t end) {
  blocks.fill(BlockDescriptor{});
  poolEnd = end;
  blocks[0] = {start, 4, kLast};
  blocks[kLast] = {end - 4, 4, -1};
  freeBytes = end - start - 8;
}

bool FlatMemory::AllocFlat(uint32_t& address, uint32_t size) {
  // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
  size = (size + 3) & ~3u;
  // Only a quick refusal: freeBytes is the sum of the gaps, and the walk below must still find one
  // gap that is large enough.
  if (freeBytes < size) return false;
  int prev = 0;
  int cur = blocks[0].next;
  while (cur > 0) {
    uint32_t gap = blocks[cur].start - (blocks[prev].start + blocks[prev].size);
    if (gap >= size) break;
    prev = cur;
    cur = blocks[cur].next;
  }
  if (cur <= 0) return false;
  int j = 1;
  while (j < kLast && blocks[j].next != -1) ++j;
  if (j == kLast) return false;
  // The block takes the low end of the gap and is linked between prev and cur. The list therefore
  // stays in address order, whatever descriptor number j is.
  blocks[j] = {blocks[prev].start + blocks[prev].size, size, int16_t(cur)};
  blocks[prev].next = int16_t(j);
  freeBytes -= size;
  address = blocks[j].start;
  return true;
}

void FlatMemory::FreeFlat(uint32_t& address) {
  for (int i = 1; i < kLast; ++i) {
    if (blocks[i].start != address || blocks[i].next <= 0) continue;
    freeBytes += blocks[i].size;
    // Links run forward only, so the predecessor is found by scanning the table. Nothing needs
    // merging, because free space is just the distance between linked neighbours.
    for (auto& b : blocks)
      if (b.next == i) b.next = blocks[i].next;
    blocks[i] = BlockDescriptor{};
  }
  // Cleared even when no block matched, so the caller's variable does not keep the old address.
  address = 0;
}

uint32_t FlatMemory::LargestFlatBlock() const {
  uint32_t largest = 0;
  int prev = 0;
  int cur = blocks[0].next;
  while (cur > 0) {
    uint32_t gap = blocks[cur].start - (blocks[prev].start + blocks[prev].size);
    if (gap > largest) largest = gap;
    prev = cur;
    cur = blocks[cur].next;
  }
  return largest;
}

void FlatMemory::CopyToFlat(uint32_t destination, FarPtr source, uint16_t count) {
  board_.mem.Copy(destination, source.Linear(), count);
}

void FlatMemory::CopyToFlatChecked(FarPtr source, uint32_t destination, uint16_t count) {
  // Added in 64 bits so that a high destination cannot wrap around and pass the test.
  if (uint64_t(destination) + count < poolEnd) {
    // Same linear address with the smallest offset, leaving the most room before the segment ends:
    // 1234:0025 becomes 1236:0005.
    FarPtr normalised{uint16_t(source.seg + source.off / 16), uint16_t(source.off % 16)};
    CopyToFlat(destination, normalised, count);
    return;
  }
  Regs r;
  r.ax = 0x0003;
  board_.Int(0x10, r);
  board_.crt.WriteLn("XMS allocation error ! Not enough memory ?");
  board_.crt.WriteLn("System halted");
  board_.Halt(0);
}

void FlatMemory::CopyFromFlat(uint32_t source, FarPtr destination, uint16_t count) {
  board_.mem.Copy(destination.Linear(), source, count);
}

void FlatMemory::PokeFlat(uint32_t address, uint8_t value) { board_.mem.Write8(address, value); }
uint8_t FlatMemory::PeekFlat(uint32_t address) const { return board_.mem.Read8(address); }
void FlatMemory::PokeFlatLong(uint32_t address, uint32_t value) { board_.mem.Write32(address, value); }
uint32_t FlatMemory::PeekFlatLong(uint32_t address) const { return board_.mem.Read32(address); }

}  // namespace knuffix::flatmem
