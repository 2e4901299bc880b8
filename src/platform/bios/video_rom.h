// The video BIOS's own data in the option ROM area at C000:0000: the OEM
// name and the mode list that VBE function 4F00h points to, and the far
// pointer to the bank window function that 4F01h hands out.
#pragma once
#include <cstdint>

#include "platform/board/interrupts.h"
#include "platform/board/memory.h"
#include "platform/devices/vga.h"

namespace knuffix::platform {

struct VideoRom {
  static constexpr uint16_t kSegment = 0xC000;
  static constexpr uint16_t kOemName = 0x0000;
  static constexpr uint16_t kWindowFunction = 0x0030;  // far pointer value
  static constexpr uint16_t kModeList = 0x0040;        // words, ended by 0xFFFF

  // Writes the tables and registers the window function.
  static void Install(Memory& mem, Interrupts& ints, Vga& vga);
};

}  // namespace knuffix::platform
