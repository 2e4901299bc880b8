// Basic register-level types of the board: far pointers and the register
// record that software interrupts and far calls take.
#pragma once
#include <cstdint>

namespace knuffix::platform {

// A real-mode far pointer. `Value()` is the 32-bit form stored in the
// interrupt vector table (offset in the low word, segment in the high word).
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;

  constexpr uint32_t Linear() const { return uint32_t(seg) * 16u + off; }
  constexpr uint32_t Value() const { return (uint32_t(seg) << 16) | off; }
  static constexpr FarPtr FromValue(uint32_t v) {
    return FarPtr{uint16_t(v >> 16), uint16_t(v & 0xFFFF)};
  }
  constexpr bool IsNull() const { return seg == 0 && off == 0; }
  friend constexpr bool operator==(FarPtr a, FarPtr b) = default;
};

// The registers a BIOS, DOS or driver call reads and writes.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;
  bool zero = false;

  uint8_t al() const { return uint8_t(ax); }
  uint8_t ah() const { return uint8_t(ax >> 8); }
  uint8_t bl() const { return uint8_t(bx); }
  uint8_t bh() const { return uint8_t(bx >> 8); }
  uint8_t cl() const { return uint8_t(cx); }
  uint8_t ch() const { return uint8_t(cx >> 8); }
  uint8_t dl() const { return uint8_t(dx); }
  uint8_t dh() const { return uint8_t(dx >> 8); }
  void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
};

}  // namespace knuffix::platform
