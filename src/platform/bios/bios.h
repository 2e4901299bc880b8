// The BIOS services of the board: INT 08h (the default timer handler that
// counts the time of day at 0040:006Ch), INT 10h video (00h set mode, 01h
// cursor shape, 02h/03h cursor position, 0Fh get mode; 4Fh VBE), INT 11h and
// the equipment byte at 0040:0010h, INT 16h keyboard (00h read, 01h test),
// INT 1Ch (empty user tick), and default handlers for the other IRQ lines
// that only acknowledge the controller.
#pragma once
#include <cstdint>

#include "platform/board/machine.h"
#include "platform/board/memory.h"
#include "platform/board/interrupts.h"
#include "platform/board/service_points.h"
#include "platform/board/types.h"
#include "platform/devices/vga.h"
#include "platform/bios/keyboard.h"
#include "platform/bios/mouse.h"
#include "platform/bios/xms.h"

namespace knuffix::platform {

class Bios {
 public:
  static constexpr uint32_t kEquipment = 0x410;
  static constexpr uint32_t kVideoMode = 0x449;
  static constexpr uint32_t kColumns = 0x44A;
  static constexpr uint32_t kCursorPos = 0x450;  // column, row of page 0 (0-based)
  static constexpr uint32_t kCursorShape = 0x460;
  static constexpr uint32_t kTickCount = 0x46C;
  static constexpr uint32_t kMidnight = 0x470;

  // The parts of the board the BIOS works on.
  struct Parts {
    ServicePoints& cpu;
    const MachineConfig& machine;
    Memory& mem;
    Interrupts& ints;
    Vga& vga;
    Keyboard& keyboard;
    MouseDriver& mouse;
    XmsDriver& xms;
  };
  explicit Bios(const Parts& parts);
  // Fills the BIOS data area and points the vectors at the BIOS code.
  void Install();

  uint32_t TickCount() const;
  uint8_t CursorColumn() const;  // 0-based
  uint8_t CursorRow() const;     // 0-based
  void SetCursor(uint8_t column, uint8_t row);
  uint16_t CursorShape() const;
  // True when a program's own code runs on a timer tick: the vector that
  // IRQ 0 reaches (`irq0Vector`) or the user tick, INT 1Ch, no longer leads
  // to the BIOS. Otherwise a tick only counts the time of day.
  bool ProgramHearsTimerTicks(uint8_t irq0Vector) const;

 private:
  void Int08(Regs& r);
  void Int10(Regs& r);
  void Vbe(Regs& r);
  void Int16(Regs& r);

  Parts parts_;
  FarPtr timerEntry_, userTickEntry_;  // the BIOS's own INT 08h and INT 1Ch
};

}  // namespace knuffix::platform
