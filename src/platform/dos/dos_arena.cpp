/*
 * Hands out conventional memory from a map of blocks keyed by start address, and bumps long-lived
 * buffers out of one segment. The blocks cover the arena without gaps: Allocate splits the first
 * free block that fits, and Release joins a freed block with its free neighbours, so no two free
 * blocks lie side by side.
 */
#include "platform/dos/dos_arena.h"

#include <algorithm>

#include "platform/dos/dos.h"

namespace knuffix::platform {
namespace {

constexpr uint32_t kParagraph = 16;
constexpr uint32_t kDmaPage = 0x10000;

constexpr uint64_t RoundUp(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

MemoryArena::MemoryArena(uint32_t start, uint32_t bytes) {
  if (bytes > 0) blocks_[start] = Block{start + bytes, false};
}

uint16_t MemoryArena::Allocate(uint32_t bytes, uint16_t& segment) {
  segment = 0;
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    uint32_t start = it->first;
    Block& b = it->second;
    // A block of 0 bytes still takes a paragraph of its own.
    if (b.used || b.end - start < std::max<uint32_t>(bytes, 1)) continue;
    // The end is rounded up so that the rest starts on a paragraph, but stays inside the block: 20
    // bytes at 0x1000 end at 0x1020.
    uint32_t end = uint32_t(std::min<uint64_t>(RoundUp(uint64_t(start) + std::max<uint32_t>(bytes, 1), kParagraph), b.end));
    if (end < b.end) blocks_[end] = Block{b.end, false};
    b = Block{end, true};
    segment = uint16_t(start / kParagraph);
    return doserr::kOk;
  }
  return doserr::kInsufficientMemory;
}

uint16_t MemoryArena::Release(uint16_t segment) {
  auto it = blocks_.find(uint32_t(segment) * kParagraph);
  if (it == blocks_.end() || !it->second.used) return doserr::kInvalidBlock;
  it->second.used = false;
  // The following block is joined first, because the preceding one then takes over an end that
  // already includes it.
  auto next = std::next(it);
  if (next != blocks_.end() && !next->second.used) {
    it->second.end = next->second.end;
    blocks_.erase(next);
  }
  if (it != blocks_.begin()) {
    auto prev = std::prev(it);
    if (!prev->second.used) {
      prev->second.end = it->second.end;
      blocks_.erase(it);
    }
  }
  return doserr::kOk;
}

uint32_t MemoryArena::LargestFreeBlock() const {
  uint32_t largest = 0;
  for (const auto& [start, b] : blocks_)
    if (!b.used) largest = std::max(largest, b.end - start);
  return largest;
}

FarPtr DataSegment::Take(uint32_t bytes, uint32_t align) {
  uint32_t base = uint32_t(segment_) * kParagraph;
  uint64_t offset = RoundUp(used_, std::max<uint32_t>(align, 1));
  uint64_t first = base + offset;
  // With base 0x1FF00 and 0x200 bytes at offset 0, the last byte would be 0x200FF in the next
  // page, so the offset moves to 0x100.
  if (bytes > 0 && bytes <= kDmaPage && first / kDmaPage != (first + bytes - 1) / kDmaPage)
    offset = RoundUp(first, kDmaPage) - base;
  if (offset + bytes > size_) return FarPtr{};
  used_ = uint32_t(offset + bytes);
  return FarPtr{segment_, uint16_t(offset)};
}

}  // namespace knuffix::platform
