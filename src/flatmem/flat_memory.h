// The FlatMemory module: one XMS block reached with 32-bit flat addresses
// (flat real mode), and the pool allocator over it.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/pc/board.h"

namespace knuffix::flatmem {

using platform::FarPtr;

struct BlockDescriptor {
  uint32_t start = 0;
  uint32_t size = 0;
  int16_t next = -1;  // -1: free (or the end of the list, for entry 999)
};

class FlatMemory {
 public:
  static constexpr int kDescriptors = 1000;

  explicit FlatMemory(platform::Board& board);

  // --- Extended memory and flat real mode -----------------------------
  void InitXms();
  void XmsDetect();
  uint32_t XmsFreeBytes();
  uint8_t XmsAllocate(uint32_t bytes, uint16_t& handle);
  void XmsFree(uint16_t handle);
  uint32_t XmsLock(uint16_t handle);
  void XmsUnlock(uint16_t handle);
  void XmsEnableA20();
  bool InV86Mode() const;
  void EnterFlatRealMode();
  // Gets the block and sets up the pool; ends the program with its
  // messages when that cannot be done.
  void InitFlatMemory(uint16_t kb);
  // Returns the block; with nothing held it releases nothing.
  void ShutdownFlatMemory();

  // --- The pool ----------------------------------------------------------
  void SetUpPool(uint32_t start, uint32_t end);
  bool AllocFlat(uint32_t& address, uint32_t size);
  void FreeFlat(uint32_t& address);
  uint32_t LargestFlatBlock() const;
  void CopyToFlat(uint32_t destination, FarPtr source, uint16_t count);
  void CopyToFlatChecked(FarPtr source, uint32_t destination, uint16_t count);
  void CopyFromFlat(uint32_t source, FarPtr destination, uint16_t count);
  void PokeFlat(uint32_t address, uint8_t value);
  uint8_t PeekFlat(uint32_t address) const;
  void PokeFlatLong(uint32_t address, uint32_t value);
  uint32_t PeekFlatLong(uint32_t address) const;

  // Module state, read by tests and by the modules that share the pool.
  bool xmsPresent = false;
  FarPtr xmsEntry;
  uint16_t xmsHandle = 0;
  bool blockHeld = false;  // a block is allocated and locked
  uint32_t lockedAddress = 0;
  uint32_t poolEnd = 0;
  uint32_t freeBytes = 0;
  std::array<BlockDescriptor, kDescriptors> blocks{};

 private:
  // Text mode 3, the lines, exit code 0.
  [[noreturn]] void Stop(std::initializer_list<std::string_view> lines);
  uint16_t CallXms(uint8_t function, platform::Regs& regs);

  platform::Board& board_;
};

}  // namespace knuffix::flatmem
