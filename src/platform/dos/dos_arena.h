// Conventional memory as DOS hands it out: an arena of blocks that start
// at paragraph boundaries, first fit, and the program's own data segment
// with its fixed buffers below it.
#pragma once
#include <cstdint>
#include <map>

#include "platform/board/types.h"

namespace knuffix::platform {

class MemoryArena {
 public:
  // The arena covers [start, start + bytes); `start` is paragraph aligned.
  // Its last block may end inside a paragraph, so a machine with an odd
  // amount of free memory shows exactly that amount as its largest block.
  MemoryArena(uint32_t start, uint32_t bytes);

  // A block of at least `bytes` at the first free place it fits.
  uint16_t Allocate(uint32_t bytes, uint16_t& segment);
  uint16_t Release(uint16_t segment);
  uint32_t LargestFreeBlock() const;

 private:
  struct Block {
    uint32_t end;
    bool used;
  };
  std::map<uint32_t, Block> blocks_;  // by start address, covering the arena
};

// A bump allocator over the data segment for buffers that live as long as
// the program.
class DataSegment {
 public:
  DataSegment(uint16_t segment, uint32_t size) : segment_(segment), size_(size) {}
  // Null when it does not fit. A buffer that fits in a 64 KB physical page
  // is never placed across a page boundary (DMA cannot cross one).
  FarPtr Take(uint32_t bytes, uint32_t align);

 private:
  uint16_t segment_;
  uint32_t size_;
  uint32_t used_ = 0;
};

}  // namespace knuffix::platform
