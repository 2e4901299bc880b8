#include "platform/devices/vga.h"

#include <algorithm>

namespace knuffix::platform {
namespace {

constexpr uint32_t kVideoRamBytes = 1024 * 1024;
constexpr uint32_t kWindowBytes = 64 * 1024;
constexpr uint32_t kTextClearWords = 0x4000;  // the 32 KB text area of the adapter
constexpr uint16_t kBlankCell = 0x0720;       // space, light grey on black

// 6-bit DAC level to 8-bit intensity, full scale to full scale.
constexpr uint8_t Scale6(uint8_t v) { return uint8_t((v & 0x3F) * 255 / 63); }

}  // namespace

const VbeMode* Vga::FindVbeMode(uint16_t number) {
  for (const VbeMode& m : VbeModes())
    if (m.number == number) return &m;
  return nullptr;
}

const std::vector<VbeMode>& Vga::VbeModes() {
  // One mode of 16 bits among the 8-bit ones, as a real card lists them.
  static const std::vector<VbeMode> modes = {
      {0x100, 640, 400, 8}, {0x101, 640, 480, 8},  {0x111, 640, 480, 16},
      {0x103, 800, 600, 8}, {0x105, 1024, 768, 8},
  };
  return modes;
}

Vga::Vga(Scheduler& sched, Memory& mem, bool mono)
    : sched_(sched), mem_(mem), mono_(mono), vram_(kVideoRamBytes, 0) {
  dac_ = DefaultPalette();
  frameStart_ = sched_.Now();
  ScheduleRetraceStart();
}

Vga::~Vga() {
  sched_.Cancel(retraceStart_);
  sched_.Cancel(retraceEnd_);
}

// Frames are counted from frameStart_; each begins with its retrace. Both
// edges of the retrace are events, so a program that idles while it polls
// the status register wakes when the bit changes. Each start schedules the
// next from the clock, so a program that was busy for a long while gets
// one retrace, not a burst of missed ones. The start runs on time (the
// host presents the frame there); the end may wait while the program
// waits for a later moment, since only a program polling the status
// register cares, and it idles without a moment to wait for. On the real
// clock the end is scheduled only when a program reads the bit during the
// retrace: a program that waits for something else (a key) is not woken
// for it, and the bit itself follows the clock either way.
void Vga::ScheduleRetraceStart() {
  const uint64_t elapsed = sched_.Now() - frameStart_;
  // The first retrace starts when the card is switched on.
  const uint64_t at = frames_ == 0 && elapsed == 0 ? 0 : (elapsed / kFrameNs + 1) * kFrameNs;
  retraceStart_ = sched_.At(frameStart_ + at, [this] {
    ++frames_;
    if (sched_.Kind() == ClockKind::Virtual) ScheduleRetraceEnd();
    if (onRetrace) onRetrace();
    ScheduleRetraceStart();
  });
}

void Vga::ScheduleRetraceEnd() {
  // The bit itself follows the clock; the event only wakes a poller.
  const uint64_t elapsed = sched_.Now() - frameStart_;
  if (elapsed % kFrameNs >= kRetraceNs) return;  // started late: already over
  retraceEndPending_ = true;
  retraceEnd_ = sched_.At(frameStart_ + elapsed / kFrameNs * kFrameNs + kRetraceNs,
                          [this] { retraceEndPending_ = false; }, Lateness::MayWait);
}

bool Vga::InRetrace() const { return (sched_.Now() - frameStart_) % kFrameNs < kRetraceNs; }

void Vga::SetBiosMode(uint8_t mode) {
  uint8_t number = mode & 0x7F;
  bool keep = (mode & 0x80) != 0;
  if (number != 0x03 && number != 0x07 && number != 0x13) return;  // not a mode of this card
  ++screenVersion_;
  biosMode_ = number;
  vbeMode_ = 0;
  bank_ = 0;
  graphics_ = number == 0x13;
  width_ = graphics_ ? 320 : 80;
  height_ = graphics_ ? 200 : 25;
  dac_ = DefaultPalette();
  if (!keep) {
    if (graphics_) {
      std::fill(vram_.begin(), vram_.end(), uint8_t(0));
    } else {
      for (uint32_t i = 0; i < kTextClearWords; ++i) mem_.Write16(TextBase() + i * 2, kBlankCell);
    }
  }
  if (onModeChange) onModeChange();
}

bool Vga::SetVbeMode(uint16_t mode) {
  const VbeMode* m = FindVbeMode(mode & 0x7FFF);
  if (m == nullptr) return false;
  ++screenVersion_;
  vbeMode_ = m->number;
  bank_ = 0;
  graphics_ = true;
  width_ = m->width;
  height_ = m->height;
  dac_ = DefaultPalette();
  if ((mode & 0x8000) == 0) std::fill(vram_.begin(), vram_.end(), uint8_t(0));
  if (onModeChange) onModeChange();
  return true;
}

uint8_t Vga::In(uint16_t port) {
  switch (port) {
    case 0x3C7:  // DAC state: 3 after a read index was set, 0 after a write index
      return readComponent_ == 0xFF ? 0 : 3;
    case 0x3C8:
      return writeIndex_;
    case 0x3C9: {
      if (readComponent_ == 0xFF) readComponent_ = 0;
      uint8_t v = dac_[size_t(readIndex_) * 3 + readComponent_];
      if (++readComponent_ == 3) {
        readComponent_ = 0;
        ++readIndex_;  // wraps from 255 to 0
      }
      return v;
    }
    case 0x3BA:
    case 0x3DA: {
      // The status register answers at 3BAh in the monochrome text mode
      // and at 3DAh in every other mode; the other address is not decoded.
      bool monoAddressing = biosMode_ == 0x07 && vbeMode_ == 0 && !graphics_;
      if ((port == 0x3BA) != monoAddressing) return 0xFF;
      // Bit 3: vertical retrace; bit 0: display disabled (also in retrace).
      const bool inRetrace = InRetrace();
      if (inRetrace && !retraceEndPending_) ScheduleRetraceEnd();  // a poller waits for it
      return inRetrace ? 0x09 : 0x00;
    }
    default:
      return 0xFF;
  }
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C7:
      readIndex_ = value;
      readComponent_ = 0;
      break;
    case 0x3C8:
      writeIndex_ = value;
      writeComponent_ = 0;
      readComponent_ = 0xFF;  // the DAC is now in write mode
      break;
    case 0x3C9:
      ++screenVersion_;
      dac_[size_t(writeIndex_) * 3 + writeComponent_] = value & 0x3F;
      if (++writeComponent_ == 3) {
        writeComponent_ = 0;
        ++writeIndex_;
      }
      break;
    default:
      break;
  }
}

uint8_t* Vga::WindowBytes(uint32_t offset, uint32_t& contiguous) {
  if (offset >= kWindowBytes) return nullptr;
  // The bytes may be written through the pointer: the screen may change.
  ++screenVersion_;
  // In VBE modes the window shows the bank selected by the window function;
  // in the standard modes it shows the first 64 KB.
  uint32_t base = vbeMode_ != 0 ? uint32_t(bank_) * kBankGranularity : 0;
  uint64_t at = uint64_t(base) + offset;
  if (at >= vram_.size()) return nullptr;
  contiguous = std::min<uint32_t>(kWindowBytes - offset, uint32_t(vram_.size() - at));
  return vram_.data() + at;
}

std::vector<uint8_t> Vga::RenderRgb() const {
  std::vector<uint8_t> rgb;
  RenderRgb(rgb);
  return rgb;
}

void Vga::RenderRgb(std::vector<uint8_t>& rgb) const {
  if (!graphics_) {
    rgb.clear();
    return;
  }
  // Red in the lowest byte of each packed pixel, cut to its first three
  // bytes, straight into `rgb`: no frame of 4-byte pixels in between,
  // whose fresh memory would cost page faults at every frame of a video.
  rgb.resize(size_t(width_) * height_ * 3);
  uint8_t* out = rgb.data();
  ConvertShown(PixelLayout{0, 8, 16, 0}, 0, height_ - 1, [out](size_t i, uint32_t p) {
    out[i * 3 + 0] = uint8_t(p);
    out[i * 3 + 1] = uint8_t(p >> 8);
    out[i * 3 + 2] = uint8_t(p >> 16);
  });
}

void Vga::RenderPixels(std::vector<uint32_t>& pixels, const PixelLayout& layout) const {
  RenderPixels(pixels, layout, 0, graphics_ ? height_ - 1 : -1);
}

size_t Vga::BytesPerPixel() const {
  const VbeMode* m = vbeMode_ != 0 ? FindVbeMode(vbeMode_) : nullptr;
  return m != nullptr && m->bitsPerPixel == 16 ? 2 : 1;
}

std::span<const uint8_t> Vga::ScanOut() const {
  if (!graphics_) return {};
  return {vram_.data(), std::min(vram_.size(), size_t(width_) * height_ * BytesPerPixel())};
}

void Vga::RenderPixels(std::vector<uint32_t>& pixels, const PixelLayout& layout, int firstRow,
                       int lastRow) const {
  if (!graphics_) {
    pixels.clear();
    return;
  }
  pixels.resize(size_t(width_) * height_);
  uint32_t* out = pixels.data();
  ConvertShown(layout, firstRow, lastRow, [out](size_t i, uint32_t p) { out[i] = p; });
}

template <typename Put>
void Vga::ConvertShown(const PixelLayout& layout, int firstRow, int lastRow, Put put) const {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, int(height_) - 1);
  if (firstRow > lastRow) return;
  const std::span<const uint8_t> shown = ScanOut();
  const size_t begin = size_t(firstRow) * width_, end = size_t(lastRow + 1) * width_;
  auto pack = [&layout](uint32_t r, uint32_t g, uint32_t b) {
    return layout.opaque | r << layout.redShift | g << layout.greenShift | b << layout.blueShift;
  };
  if (BytesPerPixel() == 2) {
    for (size_t i = begin, stop = std::min(end, shown.size() / 2); i < stop; ++i) {
      uint16_t v = uint16_t(shown[i * 2] | (shown[i * 2 + 1] << 8));
      put(i, pack(((v >> 11) & 0x1F) * 255 / 31, ((v >> 5) & 0x3F) * 255 / 63, (v & 0x1F) * 255 / 31));
    }
    return;
  }
  // One lookup a pixel: the 256 colours are packed once per call.
  std::array<uint32_t, 256> colours;
  for (size_t c = 0; c < colours.size(); ++c)
    colours[c] = pack(Scale6(dac_[c * 3]), Scale6(dac_[c * 3 + 1]), Scale6(dac_[c * 3 + 2]));
  const uint8_t* in = shown.data();
  for (size_t i = begin, stop = std::min(end, shown.size()); i < stop; ++i) put(i, colours[in[i]]);
}

}  // namespace knuffix::platform
