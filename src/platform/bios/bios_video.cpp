// INT 10h: the standard video functions and the VESA BIOS Extension, and
// the video BIOS's tables in the option ROM.
#include <string_view>

#include "platform/bios/bios.h"
#include "platform/bios/video_rom.h"

namespace knuffix::platform {
namespace {

constexpr uint32_t kCursorPages = 8;
constexpr uint32_t kActivePage = 0x462;
constexpr uint32_t kCrtcPort = 0x463;
constexpr uint32_t kLastRow = 0x484;

constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kVbeFailed = 0x014F;
constexpr uint16_t kVbeVersion = 0x0200;
constexpr std::string_view kOemText = "Knuffix board VGA";

constexpr uint32_t RomAddress(uint16_t offset) { return uint32_t(VideoRom::kSegment) * 16 + offset; }

bool IsBiosMode(uint8_t number) { return number == 0x03 || number == 0x07 || number == 0x13; }

// Mode switch with the data area kept in step. `al` bit 7 keeps the memory.
bool SetVideoMode(Memory& mem, Vga& vga, uint8_t al) {
  uint8_t number = al & 0x7F;
  if (!IsBiosMode(number)) return false;
  vga.SetBiosMode(al);
  mem.Write8(Bios::kVideoMode, number);
  mem.Write16(Bios::kColumns, number == 0x13 ? 40 : 80);
  for (uint32_t i = 0; i < kCursorPages * 2; ++i) mem.Write8(Bios::kCursorPos + i, 0);
  mem.Write16(Bios::kCursorShape, number == 0x07 ? 0x0B0C : 0x0607);
  mem.Write8(kActivePage, 0);
  mem.Write16(kCrtcPort, number == 0x07 ? 0x3B4 : 0x3D4);
  mem.Write8(kLastRow, 24);
  return true;
}

// The bank window function: BH 0 sets window BL to position DX (in units
// of the granularity), BH 1 reads it back. Only window A exists.
void BankFunction(Vga& vga, Regs& r) {
  if (r.bl() != 0) {
    r.ax = kVbeFailed;
    return;
  }
  if (r.bh() == 0) {
    if (uint64_t(r.dx) * Vga::kBankGranularity >= vga.VideoRam().size()) {
      r.ax = kVbeFailed;
      return;
    }
    vga.SetBank(r.dx);
    r.ax = kVbeOk;
  } else if (r.bh() == 1) {
    r.dx = vga.Bank();
    r.ax = kVbeOk;
  } else {
    r.ax = kVbeFailed;
  }
}

void WriteControllerInfo(Memory& mem, const Vga& vga, uint32_t at) {
  mem.Fill(at, 0, 256);
  mem.WriteBlock(at, "VESA", 4);
  mem.Write16(at + 4, kVbeVersion);
  mem.Write32(at + 6, FarPtr{VideoRom::kSegment, VideoRom::kOemName}.Value());
  mem.Write32(at + 10, 0);  // capabilities: fixed 6-bit DAC
  mem.Write32(at + 14, FarPtr{VideoRom::kSegment, VideoRom::kModeList}.Value());
  mem.Write16(at + 18, uint16_t(vga.VideoRam().size() / (64 * 1024)));
}

void WriteModeInfo(Memory& mem, const VbeMode& m, uint32_t at) {
  bool direct = m.bitsPerPixel > 8;
  mem.Fill(at, 0, 256);
  mem.Write16(at + 0, 0x001B);  // supported, extended information, colour, graphics
  mem.Write8(at + 2, 7);        // window A exists, readable, writeable
  mem.Write8(at + 3, 0);
  mem.Write16(at + 4, uint16_t(Vga::kBankGranularity / 1024));
  mem.Write16(at + 6, uint16_t(Vga::kBankSize / 1024));
  mem.Write16(at + 8, 0xA000);
  mem.Write16(at + 10, 0);
  mem.Write32(at + 12, mem.Read32(RomAddress(VideoRom::kWindowFunction)));
  mem.Write16(at + 16, uint16_t(m.width * (m.bitsPerPixel / 8)));
  mem.Write16(at + 18, m.width);
  mem.Write16(at + 20, m.height);
  mem.Write8(at + 22, 8);   // character cell
  mem.Write8(at + 23, 16);
  mem.Write8(at + 24, 1);   // planes
  mem.Write8(at + 25, m.bitsPerPixel);
  mem.Write8(at + 26, 1);   // banks
  mem.Write8(at + 27, direct ? 6 : 4);  // direct colour or packed pixel
  mem.Write8(at + 30, 1);
  if (direct) {  // 5:6:5
    const uint8_t fields[6] = {5, 11, 6, 5, 5, 0};
    mem.WriteBlock(at + 31, fields, sizeof fields);
  }
}

}  // namespace

void VideoRom::Install(Memory& mem, Interrupts& ints, Vga& vga) {
  mem.WriteBlock(RomAddress(kOemName), kOemText.data(), kOemText.size());
  mem.Write8(RomAddress(kOemName) + uint32_t(kOemText.size()), 0);
  uint32_t at = RomAddress(kModeList);
  for (const VbeMode& m : Vga::VbeModes()) {
    mem.Write16(at, m.number);
    at += 2;
  }
  mem.Write16(at, 0xFFFF);
  FarPtr window = ints.Register("VBE window function", [&vga](Regs& r) { BankFunction(vga, r); });
  mem.Write32(RomAddress(kWindowFunction), window.Value());
}

void Bios::Int10(Regs& r) {
  Memory& mem = parts_.mem;
  switch (r.ah()) {
    case 0x00:
      SetVideoMode(parts_.mem, parts_.vga, r.al());
      break;
    case 0x01:
      mem.Write16(kCursorShape, r.cx);
      break;
    case 0x02: {
      uint32_t at = kCursorPos + (r.bh() % kCursorPages) * 2;
      mem.Write8(at, r.dl());
      mem.Write8(at + 1, r.dh());
      break;
    }
    case 0x03: {
      uint32_t at = kCursorPos + (r.bh() % kCursorPages) * 2;
      r.set_dl(mem.Read8(at));
      r.set_dh(mem.Read8(at + 1));
      r.cx = mem.Read16(kCursorShape);
      break;
    }
    case 0x0F:
      r.set_al(mem.Read8(kVideoMode));
      r.set_ah(uint8_t(mem.Read16(kColumns)));
      r.set_bh(mem.Read8(kActivePage));
      break;
    case 0x4F:
      Vbe(r);
      break;
    default:
      break;
  }
}

void Bios::Vbe(Regs& r) {
  // Without a VBE the call falls through: AX keeps AH = 4Fh, not a status of 0.
  if (!parts_.machine.vbe) return;
  uint32_t buffer = FarPtr{r.es, r.di}.Linear();
  switch (r.al()) {
    case 0x00:
      WriteControllerInfo(parts_.mem, parts_.vga, buffer);
      r.ax = kVbeOk;
      break;
    case 0x01: {
      const VbeMode* m = Vga::FindVbeMode(r.cx & 0x3FFF);
      if (m == nullptr) {
        r.ax = kVbeFailed;
        break;
      }
      WriteModeInfo(parts_.mem, *m, buffer);
      r.ax = kVbeOk;
      break;
    }
    case 0x02: {
      bool keep = (r.bx & 0x8000) != 0;
      uint16_t number = r.bx & 0x7FFF;
      bool ok;
      if (number < 0x100) {
        ok = SetVideoMode(parts_.mem, parts_.vga, uint8_t(number | (keep ? 0x80 : 0)));
      } else {
        ok = (number & 0x4000) == 0 && parts_.vga.SetVbeMode(r.bx);  // no linear frame buffer
      }
      r.ax = ok ? kVbeOk : kVbeFailed;
      break;
    }
    case 0x05:
      BankFunction(parts_.vga, r);
      break;
    default:
      break;  // AL stays the function number: not supported
  }
}

}  // namespace knuffix::platform
