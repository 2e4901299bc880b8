/*
 * Answers a program's calls for extended memory. HandleInt2F tells it that the driver is there and
 * hands out the far pointer registered in the constructor; a call to that pointer lands in
 * Function, which dispatches on AH. The blocks, keyed by handle, are the only record of what is
 * taken: free space is worked out anew from them on each request, so freeing a block needs no
 * merging of gaps.
 */
#include "platform/bios/xms.h"

#include <algorithm>
#include <vector>

#include "platform/board/memory.h"

namespace knuffix::platform {
namespace {

constexpr size_t kMaxHandles = 32;

// Error codes in BL.
constexpr uint8_t kNotImplemented = 0x80;
constexpr uint8_t kNoMemory = 0xA0;
constexpr uint8_t kNoHandles = 0xA1;
constexpr uint8_t kBadHandle = 0xA2;
constexpr uint8_t kNotLocked = 0xAA;
constexpr uint8_t kLocked = 0xAB;
constexpr uint8_t kLockOverflow = 0xAC;

// AX = 0 marks the failure and BL holds the reason; BH and the other registers keep what the
// caller passed.
void Fail(Regs& r, uint8_t code) {
  r.ax = 0;
  r.set_bl(code);
}

void Succeed(Regs& r) {
  r.ax = 1;
  r.set_bl(0);
}

// Sizes go back in 16-bit registers.
uint16_t Kb16(uint32_t kb) { return uint16_t(std::min<uint32_t>(kb, 0xFFFF)); }

// The KB ranges [start, end) the blocks occupy, in address order.
template <class Blocks>
std::vector<std::pair<uint32_t, uint32_t>> UsedRanges(const Blocks& blocks) {
  std::vector<std::pair<uint32_t, uint32_t>> used;
  for (const auto& [handle, b] : blocks) used.emplace_back(b.startKb, b.startKb + b.sizeKb);
  // The map runs in handle order, which stops matching address order once a later handle fills a
  // gap left by a freed block.
  std::sort(used.begin(), used.end());
  return used;
}

}  // namespace

// With no driver the total is forced to 0, so FreeKb and LargestFreeKb report nothing free. The
// entry point is registered all the same, and Function refuses calls itself.
XmsDriver::XmsDriver(Interrupts& ints, bool installed, uint16_t version, uint32_t totalKb)
    : installed_(installed), version_(version), totalKb_(installed ? totalKb : 0) {
  entry_ = ints.Register("XMS driver", [this](Regs& r) { Function(r); });
}

// Its own two calls leave the carry flag as it came, and without a driver they leave every other
// register alone too.
void XmsDriver::HandleInt2F(Regs& regs) {
  if (regs.ax == 0x4300) {
    if (installed_) regs.set_al(0x80);
  } else if (regs.ax == 0x4310) {
    if (installed_) {
      regs.es = entry_.seg;
      regs.bx = entry_.off;
    }
  } else {
    regs.carry = false;  // not a call of this driver
  }
}

void XmsDriver::Function(Regs& r) {
  if (!installed_) {
    Fail(r, kNotImplemented);
    return;
  }
  // DX is a handle only for functions 0Ah, 0Ch and 0Dh; the others ignore this lookup, and for 09h
  // DX is a size in KB.
  auto block = blocks_.find(r.dx);
  switch (r.ah()) {
    case 0x00:
      r.ax = version_;
      r.bx = 0;  // driver revision
      r.dx = 1;  // the high memory area exists
      break;
    // Global and local calls share one flag and nothing is counted, so a single disable undoes any
    // number of enables.
    case 0x03:  // global and local enable of A20
    case 0x05:
      a20_ = true;
      Succeed(r);
      break;
    case 0x04:  // global and local disable
    case 0x06:
      a20_ = false;
      Succeed(r);
      break;
    case 0x07:
      r.ax = a20_ ? 1 : 0;
      r.set_bl(0);
      break;
    case 0x08: {
      uint32_t free = FreeKb();
      r.ax = Kb16(LargestFreeKb());
      r.dx = Kb16(free);
      // AX carries a size here, not a success flag, so an empty pool shows only as zero sizes and
      // the code in BL.
      r.set_bl(free == 0 ? kNoMemory : 0);
      break;
    }
    case 0x09: {
      uint32_t start = 0;
      // This limit is tested before the search for space, and it also guarantees that the handle
      // loop below finds an unused number.
      if (blocks_.size() >= kMaxHandles) {
        Fail(r, kNoHandles);
      } else if (!FindGap(r.dx, start)) {
        Fail(r, kNoMemory);
      } else {
        // Handles are never 0; skip numbers still in use after a wrap.
        while (nextHandle_ == 0 || blocks_.count(nextHandle_)) ++nextHandle_;
        uint16_t handle = nextHandle_++;
        // DX still holds the requested size here; it is overwritten with the handle only after the
        // block is stored.
        blocks_[handle] = Block{start, r.dx, 0};
        Succeed(r);
        r.dx = handle;
      }
      break;
    }
    case 0x0A:
      if (block == blocks_.end()) {
        Fail(r, kBadHandle);
      } else if (block->second.locks != 0) {
        Fail(r, kLocked);
      } else {
        blocks_.erase(block);
        Succeed(r);
      }
      break;
    case 0x0C:
      // The count is one byte: a 256th lock would wrap it to 0 and make a locked block look free
      // to release.
      if (block == blocks_.end()) {
        Fail(r, kBadHandle);
      } else if (block->second.locks == 0xFF) {
        Fail(r, kLockOverflow);
      } else {
        ++block->second.locks;
        // A block at 64 KB lies at 0x110000 + 0x10000 = 0x120000, returned as DX = 0x0012 and BX =
        // 0x0000.
        uint32_t linear = Memory::kXmsStart + block->second.startKb * 1024;
        Succeed(r);
        r.dx = uint16_t(linear >> 16);
        r.bx = uint16_t(linear);
      }
      break;
    case 0x0D:
      if (block == blocks_.end()) {
        Fail(r, kBadHandle);
      } else if (block->second.locks == 0) {
        Fail(r, kNotLocked);
      } else {
        --block->second.locks;
        Succeed(r);
      }
      break;
    default:
      Fail(r, kNotImplemented);
      break;
  }
}

// First fit: the lowest gap between blocks (or after the last) that holds
// `sizeKb`.
bool XmsDriver::FindGap(uint32_t sizeKb, uint32_t& startKb) const {
  // With 100 KB in all and blocks at [0,10) and [30,50), a request for 20 KB stops at the gap from
  // 10, while one for 25 KB passes it and gets 50.
  uint32_t at = 0;
  for (const auto& [start, end] : UsedRanges(blocks_)) {
    if (start >= at && start - at >= sizeKb) break;
    at = std::max(at, end);
  }
  // The first test keeps the unsigned subtraction from wrapping.
  if (at > totalKb_ || totalKb_ - at < sizeKb) return false;
  startKb = at;
  return true;
}

uint32_t XmsDriver::FreeKb() const {
  uint32_t used = 0;
  for (const auto& [handle, b] : blocks_) used += b.sizeKb;
  // Cannot go below zero, since FindGap places blocks inside the total and clear of each other.
  return totalKb_ - used;
}

uint32_t XmsDriver::LargestFreeKb() const {
  uint32_t at = 0, largest = 0;
  for (const auto& [start, end] : UsedRanges(blocks_)) {
    if (start > at) largest = std::max(largest, start - at);
    at = std::max(at, end);
  }
  return std::max(largest, totalKb_ - at);
}

bool XmsDriver::IsLocked(uint16_t handle) const {
  auto it = blocks_.find(handle);
  return it != blocks_.end() && it->second.locks != 0;
}

}  // namespace knuffix::platform
