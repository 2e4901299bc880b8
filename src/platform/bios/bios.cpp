#include "platform/bios/bios.h"

#include <string>

#include "platform/bios/video_rom.h"

namespace knuffix::platform {
namespace {

constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint16_t kEquipmentColour80 = 0x0020;  // bits 4-5 = 10: 80 x 25 colour
constexpr uint16_t kEquipmentMono = 0x0030;      // bits 4-5 = 11: monochrome
constexpr uint8_t kEoi = 0x20;
constexpr uint16_t kQuitKey = 0x011B;  // Esc: scan code 01h, character 1Bh
// Poll sources of the services, above the 16-bit port numbers.
constexpr uint32_t kKeyboardPoll = 0x10016;
constexpr uint32_t kMousePoll = 0x10033;

}  // namespace

Bios::Bios(const Parts& parts) : parts_(parts) {}

void Bios::Install() {
  Memory& mem = parts_.mem;
  Interrupts& ints = parts_.ints;
  bool mono = parts_.machine.mono;

  mem.Write16(kEquipment, mono ? kEquipmentMono : kEquipmentColour80);
  mem.Write32(kTickCount, 0);
  mem.Write8(kMidnight, 0);
  VideoRom::Install(mem, ints, parts_.vga);

  timerEntry_ = ints.Register("BIOS timer", [this](Regs& r) { Int08(r); });
  ints.SetVector(0x08, timerEntry_);
  ints.SetVector(0x10, ints.Register("BIOS video", [this](Regs& r) { Int10(r); }));
  ints.SetVector(0x11, ints.Register("BIOS equipment", [this](Regs& r) {
    r.ax = parts_.mem.Read16(kEquipment);
  }));
  ints.SetVector(0x16, ints.Register("BIOS keyboard", [this](Regs& r) { Int16(r); }));
  userTickEntry_ = ints.Register("BIOS user tick", [](Regs&) {});
  ints.SetVector(0x1C, userTickEntry_);
  ints.SetVector(0x2F, ints.Register("multiplex", [this](Regs& r) { parts_.xms.HandleInt2F(r); }));
  ints.SetVector(0x33, ints.Register("mouse driver", [this](Regs& r) {
    bool stateQuery = r.ax == 0x0003;
    parts_.mouse.HandleInt33(r);
    // The same buttons and position read over and over: a wait for the user.
    if (stateQuery) parts_.cpu.NotePoll(kMousePoll, uint32_t(r.bx) << 24 ^ uint32_t(r.cx) << 12 ^ r.dx);
  }));

  // IRQ lines nobody has claimed: acknowledge, so the line is not blocked.
  for (uint8_t line = 1; line < 8; ++line) {
    ints.SetVector(uint8_t(0x08 + line),
                   ints.Register("IRQ " + std::to_string(line), [this](Regs&) { parts_.cpu.Out8(0x20, kEoi); }));
  }
  for (uint8_t line = 8; line < 16; ++line) {
    if (line == 9) continue;
    ints.SetVector(uint8_t(0x70 + line - 8), ints.Register("IRQ " + std::to_string(line), [this](Regs&) {
      parts_.cpu.Out8(0xA0, kEoi);
      parts_.cpu.Out8(0x20, kEoi);
    }));
  }
  // IRQ 9 is the bus's IRQ 2: the slave's part is ended here, and INT 0Ah,
  // the vector of IRQ 2, serves the card and ends the master's part.
  ints.SetVector(0x71, ints.Register("IRQ 9 to IRQ 2", [this](Regs& r) {
    parts_.cpu.Out8(0xA0, kEoi);
    parts_.ints.Call(parts_.ints.GetVector(0x0A), r);
  }));

  // Power-on video mode: sets the mode bytes, cursor and palette.
  Regs r;
  r.ax = mono ? 0x0007 : 0x0003;
  Int10(r);
}

void Bios::Int08(Regs& r) {
  Memory& mem = parts_.mem;
  uint32_t ticks = mem.Read32(kTickCount) + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    mem.Write8(kMidnight, 1);
  }
  mem.Write32(kTickCount, ticks);
  parts_.ints.Call(parts_.ints.GetVector(0x1C), r);
  parts_.cpu.Out8(0x20, kEoi);
}

void Bios::Int16(Regs& r) {
  Keyboard& keys = parts_.keyboard;
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      // A quit request ends the wait: the answer is Esc, the buffer stays.
      while (!keys.HasKey() && !parts_.cpu.QuitRequested()) parts_.cpu.IdleForKey();
      r.ax = parts_.cpu.QuitRequested() ? kQuitKey : keys.Pop();
      break;
    case 0x01:
    case 0x11:
      r.zero = !keys.HasKey();
      if (r.zero) {
        parts_.cpu.NotePoll(kKeyboardPoll, 0);  // a key wait: let the board idle
      } else {
        r.ax = keys.Peek();
      }
      break;
    default:
      break;
  }
}

bool Bios::ProgramHearsTimerTicks(uint8_t irq0Vector) const {
  const Interrupts& ints = parts_.ints;
  return ints.GetVector(irq0Vector).Value() != timerEntry_.Value() ||
         ints.GetVector(0x1C).Value() != userTickEntry_.Value();
}

uint32_t Bios::TickCount() const { return parts_.mem.Read32(kTickCount); }
uint8_t Bios::CursorColumn() const { return parts_.mem.Read8(kCursorPos); }
uint8_t Bios::CursorRow() const { return parts_.mem.Read8(kCursorPos + 1); }

void Bios::SetCursor(uint8_t column, uint8_t row) {
  parts_.mem.Write8(kCursorPos, column);
  parts_.mem.Write8(kCursorPos + 1, row);
}

uint16_t Bios::CursorShape() const { return parts_.mem.Read16(kCursorShape); }

}  // namespace knuffix::platform
