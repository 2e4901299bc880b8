// The board's memory: one byte array holding the 1 MB real-mode space, the
// high memory area and the extended memory behind it. The VGA graphics
// window at 0xA0000-0xAFFFF is routed to the video card; everything else,
// the text screens at 0xB0000 and 0xB8000 included, is plain memory. Its
// pages are mapped when first touched, so untouched memory costs nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/board/types.h"
#include "platform/board/zero_pages.h"

namespace knuffix::platform {

// What the VGA card offers for the graphics window.
class VideoWindow {
 public:
  virtual ~VideoWindow() = default;
  // Direct pointer to the video RAM behind `offset` (0..0xFFFF of the
  // window) and how many bytes follow it contiguously (at least 1).
  virtual uint8_t* WindowBytes(uint32_t offset, uint32_t& contiguous) = 0;
};

class Memory {
 public:
  static constexpr uint32_t kConventionalTop = 0xA0000;
  static constexpr uint32_t kGraphicsWindow = 0xA0000;
  static constexpr uint32_t kGraphicsWindowEnd = 0xB0000;
  static constexpr uint32_t kExtendedStart = 0x100000;
  // Extended memory handed out by the XMS driver starts after the HMA.
  static constexpr uint32_t kXmsStart = 0x110000;

  explicit Memory(uint32_t xmsBytes);

  void AttachVideo(VideoWindow* video) { video_ = video; }
  uint32_t Size() const { return uint32_t(bytes_.size()); }

  uint8_t Read8(uint32_t linear) const;
  void Write8(uint32_t linear, uint8_t value);
  uint16_t Read16(uint32_t linear) const;
  void Write16(uint32_t linear, uint16_t value);
  uint32_t Read32(uint32_t linear) const;
  void Write32(uint32_t linear, uint32_t value);

  uint8_t Read8(FarPtr p) const { return Read8(p.Linear()); }
  void Write8(FarPtr p, uint8_t v) { Write8(p.Linear(), v); }

  // Block transfers; the parts that fall outside memory read 0xFF and are
  // not written.
  void ReadBlock(uint32_t src, void* dst, size_t count) const;
  void WriteBlock(uint32_t dst, const void* src, size_t count);
  void Copy(uint32_t dst, uint32_t src, size_t count);
  void Fill(uint32_t dst, uint8_t value, size_t count);

  // Pointer to `count` bytes of plain memory at `linear`, or nullptr when
  // the range leaves memory or touches the graphics window.
  uint8_t* Direct(uint32_t linear, size_t count);
  const uint8_t* Direct(uint32_t linear, size_t count) const;

 private:
  // A pointer to the byte at `linear` and how many contiguous bytes follow
  // (routing through the video window), or nullptr outside memory.
  uint8_t* Locate(uint32_t linear, uint32_t& contiguous) const;

  ZeroPages bytes_;
  VideoWindow* video_ = nullptr;
};

}  // namespace knuffix::platform
