// Getting the XMS block and switching to flat real mode.
#include <string>

#include "flatmem/flat_memory.h"
#include "platform/dos/cp437.h"

namespace knuffix::flatmem {

using namespace platform;  // for the _cp literal

FlatMemory::FlatMemory(platform::Board& board) : board_(board) {}

// Each request to the XMS driver is a far call with the function number in AH; xmsEntry must
// already have been filled in by XmsDetect.
uint16_t FlatMemory::CallXms(uint8_t function, Regs& regs) {
  regs.set_ah(function);
  board_.CallFar(xmsEntry, regs);
  return regs.ax;
}

// Has to run before InitFlatMemory, which stops the program unless xmsPresent is set.
void FlatMemory::InitXms() {
  freeBytes = 0;
  XmsDetect();
  if (xmsPresent) {
    // At this point poolEnd holds a byte count, the free XMS memory, not an address.
    poolEnd = XmsFreeBytes();
    XmsEnableA20();
  }
}

void FlatMemory::XmsDetect() {
  xmsPresent = false;
  Regs r;
  r.ax = 0x4300;
  board_.Int(0x2F, r);
  if (r.al() != 0x80) return;
  // Cleared so that nothing from the first interrupt's answer goes into the second call.
  r = Regs{};
  r.ax = 0x4310;
  board_.Int(0x2F, r);
  xmsEntry = FarPtr{r.es, r.bx};
  Regs v;
  uint16_t version = CallXms(0x00, v);
  xmsPresent = version >= 0x0200;
}

uint32_t FlatMemory::XmsFreeBytes() {
  Regs r;
  CallXms(0x08, r);
  return uint32_t(r.dx) * 1024;
}

uint8_t FlatMemory::XmsAllocate(uint32_t bytes, uint16_t& handle) {
  Regs r;
  // The driver counts in KB, and the extra one covers the up to 3 bytes InitFlatMemory loses when
  // it aligns the start: 1048576 bytes ask for 1025 KB.
  r.dx = uint16_t(bytes / 1024 + 1);
  if (CallXms(0x09, r) == 1) {
    handle = r.dx;
    return 0;
  }
  return r.bl();
}

void FlatMemory::XmsFree(uint16_t handle) {
  Regs r;
  r.dx = handle;
  CallXms(0x0A, r);
}

uint32_t FlatMemory::XmsLock(uint16_t handle) {
  Regs r;
  r.dx = handle;
  CallXms(0x0C, r);
  return (uint32_t(r.dx) << 16) | r.bx;
}

void FlatMemory::XmsUnlock(uint16_t handle) {
  Regs r;
  r.dx = handle;
  CallXms(0x0D, r);
}

void FlatMemory::XmsEnableA20() {
  Regs r;
  CallXms(0x05, r);
}

bool FlatMemory::InV86Mode() const { return (board_.cpu.cr0 & 1) != 0; }

void FlatMemory::EnterFlatRealMode() {
  // The protected-mode round trip: with PE set, the data segment registers
  // are loaded from the 4 GB descriptor, and their limits stay after PE is
  // cleared again.
  board_.Cli();
  // Interrupts stay off while PE is set, because the real-mode vector table does not serve
  // protected mode.
  board_.cpu.cr0 |= 1;
  board_.cpu.flatLimits = true;
  board_.cpu.cr0 &= ~1u;
  board_.Sti();
}

void FlatMemory::Stop(std::initializer_list<std::string_view> lines) {
  Regs r;
  r.ax = 0x0003;
  board_.Int(0x10, r);
  for (std::string_view line : lines) board_.crt.WriteLn(line);
  board_.Halt(0);
}

void FlatMemory::InitFlatMemory(uint16_t kb) {
  if (InV86Mode()) {
    Stop({"Der Prozessor befindet sich schon im V86-Modus."_cp,
          "Bitte starten Sie das System OHNE Speicher-Manager (z.B. EMM386.EXE)!"_cp,
          "HIMEM.SYS wird allerdings benötigt."_cp});
  }
  if (!xmsPresent) {
    Stop({"HIMEM.SYS  nicht gefunden."_cp,
          "Stellen Sie sicher, daß HIMEM.SYS in ihre CONFIG.SYS eingebunden ist."_cp});
  }
  std::string needed =
      std::string("Es werden mind. "_cp) + std::to_string(kb) + std::string(" KB freier XMS-Speicher benötigt."_cp);
  if (XmsAllocate(uint32_t(kb) * 1024, xmsHandle) != 0) {
    Stop({"Nicht genügend Speicher."_cp, needed, ""});
  }
  // Set before the lock, so that ShutdownFlatMemory also frees the block after a failed lock.
  blockHeld = true;
  lockedAddress = XmsLock(xmsHandle);
  // Extended memory starts at 1 MB, so a lower value means the lock failed.
  if (lockedAddress < 1'000'000) {
    Stop({"Fehler bei der Speicher fixierung."_cp, needed, ""});
  }
  EnterFlatRealMode();
  // Rounds up to a multiple of 4: 0x110001 becomes 0x110004, while 0x110004 stays.
  lockedAddress = (lockedAddress + 3) & ~3u;
  SetUpPool(lockedAddress, lockedAddress + uint32_t(kb) * 1024);
}

void FlatMemory::ShutdownFlatMemory() {
  // Before InitFlatMemory (HELP, the first memory test) nothing is held.
  if (!blockHeld) return;
  // The driver refuses to free a block that is still locked, so the unlock comes first.
  XmsUnlock(xmsHandle);
  XmsFree(xmsHandle);
  blockHeld = false;
}

}  // namespace knuffix::flatmem
