// The XMS driver: INT 2Fh AX=4300h (installation check) and AX=4310h (entry
// point in ES:BX), and the driver functions through the entry point: 00h
// version, 05h local A20 enable, 08h free memory, 09h allocate, 0Ah free,
// 0Ch lock, 0Dh unlock, over a real allocator of the extended memory that
// starts at Memory::kXmsStart.
#pragma once
#include <cstdint>
#include <map>

#include "platform/board/interrupts.h"
#include "platform/board/types.h"

namespace knuffix::platform {

class XmsDriver {
 public:
  XmsDriver(Interrupts& ints, bool installed, uint16_t version, uint32_t totalKb);

  bool Installed() const { return installed_; }
  FarPtr Entry() const { return entry_; }
  void HandleInt2F(Regs& regs);  // returns false in regs.carry when not an XMS call
  void Function(Regs& regs);     // a far call to the entry point

  uint32_t FreeKb() const;
  uint32_t LargestFreeKb() const;
  bool A20Enabled() const { return a20_; }
  size_t HandlesInUse() const { return blocks_.size(); }
  bool IsLocked(uint16_t handle) const;

 private:
  struct Block {
    uint32_t startKb;  // from Memory::kXmsStart
    uint32_t sizeKb;
    uint8_t locks;
  };
  bool FindGap(uint32_t sizeKb, uint32_t& startKb) const;

  bool installed_;
  uint16_t version_;
  uint32_t totalKb_;
  FarPtr entry_;
  bool a20_ = false;
  uint16_t nextHandle_ = 1;
  std::map<uint16_t, Block> blocks_;
};

}  // namespace knuffix::platform
