// The VGA card: the DAC (ports 3C7h, 3C8h, 3C9h), input status 1 (3DAh,
// 3BAh on a monochrome adapter) with the vertical retrace at 70 Hz, mode 13h
// memory behind the graphics window, 8-bit VBE modes behind a bank window,
// and the 80 x 25 text modes whose characters live in plain memory at
// 0xB8000 (0xB0000 on a monochrome adapter).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/board/memory.h"
#include "platform/board/ports.h"
#include "platform/board/scheduler.h"

namespace knuffix::platform {

struct VbeMode {
  uint16_t number;
  uint16_t width;
  uint16_t height;
  uint8_t bitsPerPixel;
};

class Vga : public PortDevice, public VideoWindow {
 public:
  static constexpr uint64_t kFrameNs = 1'000'000'000ull / 70;  // 70 Hz refresh
  static constexpr uint64_t kRetraceNs = 1'000'000;             // bit 3 of 3DAh high this long

  Vga(Scheduler& sched, Memory& mem, bool mono);
  ~Vga() override;

  // The standard 256-colour palette a mode switch loads (6-bit values).
  static const std::array<uint8_t, 768>& DefaultPalette();

  // BIOS mode switch: 0x03 and 0x07 text, 0x13 graphics. Loads the default
  // palette; clears the screen unless bit 7 of `mode` is set.
  void SetBiosMode(uint8_t mode);
  // VBE mode switch to one of `VbeModes()`; false for an unknown mode.
  bool SetVbeMode(uint16_t mode);
  uint8_t BiosMode() const { return biosMode_; }
  uint16_t VbeModeNumber() const { return vbeMode_; }  // 0 outside VBE modes
  bool IsGraphics() const { return graphics_; }
  uint16_t Width() const { return width_; }    // pixels (graphics) or columns
  uint16_t Height() const { return height_; }  // pixels (graphics) or rows
  bool Mono() const { return mono_; }
  uint32_t TextBase() const { return mono_ ? 0xB0000 : 0xB8000; }

  // The VBE modes this card offers (8-bit ones and one of another depth).
  static const std::vector<VbeMode>& VbeModes();
  // The listed mode with that number, or nullptr.
  static const VbeMode* FindVbeMode(uint16_t number);
  static constexpr uint32_t kBankGranularity = 64 * 1024;
  static constexpr uint32_t kBankSize = 64 * 1024;
  void SetBank(uint16_t position) { bank_ = position; }
  uint16_t Bank() const { return bank_; }

  const std::array<uint8_t, 768>& Dac() const { return dac_; }
  const std::vector<uint8_t>& VideoRam() const { return vram_; }
  bool InRetrace() const;
  uint64_t Frames() const { return frames_; }
  // The scheduler's event of the next retrace start.
  Scheduler::EventId RetraceStartEvent() const { return retraceStart_; }

  // Moves whenever what the graphics screen shows may have changed: its
  // memory reached through the window, a DAC entry written, a mode switch.
  // A host converts and presents a frame only when it moved.
  uint64_t ScreenVersion() const { return screenVersion_; }

  // The visible graphics screen as 8-bit RGB triplets through the DAC
  // (6-bit values scaled to 0-255). Empty in text modes.
  std::vector<uint8_t> RenderRgb() const;
  // The same into `rgb`, whose memory is reused.
  void RenderRgb(std::vector<uint8_t>& rgb) const;
  // Where each 8-bit channel sits in a 4-byte pixel, and the bits that are
  // always set (an opaque alpha): a host's own pixel format.
  struct PixelLayout {
    uint8_t redShift = 16, greenShift = 8, blueShift = 0;
    uint32_t opaque = 0;
  };
  // The visible graphics screen as 4-byte pixels in `layout`, row after row
  // with no gap, into `pixels` (memory reused). Empty in text modes.
  void RenderPixels(std::vector<uint32_t>& pixels, const PixelLayout& layout) const;
  // Only rows `firstRow` to `lastRow` of it; the other rows of `pixels`
  // keep what they held (a host redraws what changed).
  void RenderPixels(std::vector<uint32_t>& pixels, const PixelLayout& layout, int firstRow,
                    int lastRow) const;
  // The video memory the graphics screen shows, row after row: its pixels
  // of one byte (a DAC index) or two (5:6:5). Empty in text modes.
  std::span<const uint8_t> ScanOut() const;

  // Called at the start of every vertical retrace (hosts present a frame).
  std::function<void()> onRetrace;
  // Called after every mode switch.
  std::function<void()> onModeChange;

  uint8_t In(uint16_t port) override;
  // DAC read-back is data: only the status ports are polled.
  bool IsStatusPort(uint16_t port) const override { return port != 0x3C9; }
  void Out(uint16_t port, uint8_t value) override;
  uint8_t* WindowBytes(uint32_t offset, uint32_t& contiguous) override;

 private:
  // Hands `put` the index and the packed pixel of each shown pixel of rows
  // `firstRow` to `lastRow`.
  template <typename Put>
  void ConvertShown(const PixelLayout& layout, int firstRow, int lastRow, Put put) const;
  size_t BytesPerPixel() const;  // of the graphics screen: 2 in the 5:6:5 mode, else 1
  void ScheduleRetraceStart();
  void ScheduleRetraceEnd();

  Scheduler& sched_;
  Memory& mem_;
  bool mono_;
  std::array<uint8_t, 768> dac_{};
  uint8_t writeIndex_ = 0, readIndex_ = 0;
  uint8_t writeComponent_ = 0, readComponent_ = 0;
  std::vector<uint8_t> vram_;
  uint8_t biosMode_ = 0x03;
  uint16_t vbeMode_ = 0;
  bool graphics_ = false;
  uint16_t width_ = 80, height_ = 25;
  uint16_t bank_ = 0;
  uint64_t frames_ = 0;
  uint64_t frameStart_ = 0;
  uint64_t screenVersion_ = 0;
  Scheduler::EventId retraceStart_ = 0, retraceEnd_ = 0;
  bool retraceEndPending_ = false;
};

}  // namespace knuffix::platform
