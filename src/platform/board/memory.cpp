/*
 * Routes every access by linear address, either to the byte array or, inside the graphics window,
 * to the attached video card. Locate makes that choice and says how far the bytes run on, and the
 * block transfers call it again for each stretch. Direct yields a pointer only when a whole range
 * is plain memory, which gives the wider operations a fast path. Addresses with nothing behind
 * them read 0xFF and swallow writes.
 */
#include "platform/board/memory.h"

#include <algorithm>
#include <cstring>

namespace knuffix::platform {

// The array covers everything up to the end of the high memory area even when `xmsBytes` is 0.
Memory::Memory(uint32_t xmsBytes) : bytes_(size_t(kXmsStart) + xmsBytes) {}

// `contiguous` means something only when the result is not null, so callers test the pointer
// first.
uint8_t* Memory::Locate(uint32_t linear, uint32_t& contiguous) const {
  if (linear >= kGraphicsWindow && linear < kGraphicsWindowEnd) {
    if (video_ == nullptr) return nullptr;
    uint8_t* p = video_->WindowBytes(linear - kGraphicsWindow, contiguous);
    // The card may offer more bytes than the window has left; the cut makes a transfer come back
    // here at the window's end.
    contiguous = std::min(contiguous, kGraphicsWindowEnd - linear);
    return p;
  }
  if (linear >= bytes_.size()) return nullptr;
  uint32_t end = uint32_t(bytes_.size());
  // Plain memory below the window stops at its edge: from 0x9FFF0 only 16 bytes are contiguous.
  if (linear < kGraphicsWindow) end = kGraphicsWindow;
  contiguous = end - linear;
  return bytes_.data() + linear;
}

uint8_t Memory::Read8(uint32_t linear) const {
  // Plain memory is served without going through Locate; the window and addresses past the end
  // take the slower way.
  if (linear < kGraphicsWindow || (linear >= kGraphicsWindowEnd && linear < bytes_.size()))
    return bytes_[linear];
  uint32_t n = 0;
  const uint8_t* p = Locate(linear, n);
  return p ? *p : 0xFF;
}

void Memory::Write8(uint32_t linear, uint8_t value) {
  if (linear < kGraphicsWindow || (linear >= kGraphicsWindowEnd && linear < bytes_.size())) {
    bytes_[linear] = value;
    return;
  }
  uint32_t n = 0;
  if (uint8_t* p = Locate(linear, n)) *p = value;
}

uint16_t Memory::Read16(uint32_t linear) const {
  return uint16_t(Read8(linear) | (Read8(linear + 1) << 8));
}

// Each byte is routed by itself, so writing 0x1234 at 0x9FFFF puts 0x34 in plain memory and 0x12
// at the start of the window.
void Memory::Write16(uint32_t linear, uint16_t value) {
  Write8(linear, uint8_t(value));
  Write8(linear + 1, uint8_t(value >> 8));
}

uint32_t Memory::Read32(uint32_t linear) const {
  if (const uint8_t* p = Direct(linear, 4)) {
    // Assembled byte by byte, which keeps the value little-endian whatever the host's byte order.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  return uint32_t(Read16(linear)) | uint32_t(Read16(linear + 2)) << 16;
}

void Memory::Write32(uint32_t linear, uint32_t value) {
  if (uint8_t* p = Direct(linear, 4)) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
    return;
  }
  Write16(linear, uint16_t(value));
  Write16(linear + 2, uint16_t(value >> 16));
}

void Memory::ReadBlock(uint32_t src, void* dst, size_t count) const {
  auto* out = static_cast<uint8_t*>(dst);
  while (count > 0) {
    uint32_t n = 0;
    const uint8_t* p = Locate(src, n);
    // Moves on by a single byte, since memory can resume further on, as it does after the window
    // when no card is attached.
    if (p == nullptr) {
      *out++ = 0xFF;
      ++src;
      --count;
      continue;
    }
    size_t chunk = std::min<size_t>(count, n);
    std::memcpy(out, p, chunk);
    out += chunk;
    src += uint32_t(chunk);
    count -= chunk;
  }
}

void Memory::WriteBlock(uint32_t dst, const void* src, size_t count) {
  auto* in = static_cast<const uint8_t*>(src);
  while (count > 0) {
    uint32_t n = 0;
    uint8_t* p = Locate(dst, n);
    if (p == nullptr) {
      // The source advances too, so that the bytes after a hole still land at their own addresses.
      ++in;
      ++dst;
      --count;
      continue;
    }
    size_t chunk = std::min<size_t>(count, n);
    std::memcpy(p, in, chunk);
    in += chunk;
    dst += uint32_t(chunk);
    count -= chunk;
  }
}

void Memory::Copy(uint32_t dst, uint32_t src, size_t count) {
  const uint8_t* s = Direct(src, count);
  uint8_t* d = Direct(dst, count);
  if (s && d) {
    // Both ranges lie in the same array and may overlap, which memcpy does not allow.
    std::memmove(d, s, count);
    return;
  }
  if (s) {
    WriteBlock(dst, s, count);
    return;
  }
  // Reached when the source is not all plain memory; every byte is routed on its own, in rising
  // order.
  for (size_t i = 0; i < count; ++i) Write8(uint32_t(dst + i), Read8(uint32_t(src + i)));
}

void Memory::Fill(uint32_t dst, uint8_t value, size_t count) {
  while (count > 0) {
    uint32_t n = 0;
    uint8_t* p = Locate(dst, n);
    if (p == nullptr) {
      ++dst;
      --count;
      continue;
    }
    size_t chunk = std::min<size_t>(count, n);
    std::memset(p, value, chunk);
    dst += uint32_t(chunk);
    count -= chunk;
  }
}

uint8_t* Memory::Direct(uint32_t linear, size_t count) {
  // Summed in 64 bits so that a range near the top of the 32-bit space does not wrap to a small
  // end.
  uint64_t end = uint64_t(linear) + count;
  if (end > bytes_.size()) return nullptr;
  // The end is exclusive: 4 bytes at 0x9FFFC pass, while 4 at 0x9FFFD touch the window and are
  // refused.
  if (linear < kGraphicsWindowEnd && end > kGraphicsWindow) return nullptr;
  return bytes_.data() + linear;
}

const uint8_t* Memory::Direct(uint32_t linear, size_t count) const {
  // Casting const away is sound because the other overload changes nothing.
  return const_cast<Memory*>(this)->Direct(linear, count);
}

}  // namespace knuffix::platform
