#include "platform/bios/mouse.h"

#include <algorithm>
#include <utility>

#include "platform/devices/vga.h"

namespace knuffix::platform {

MouseDriver::MouseDriver(bool installed, const Vga& vga) : installed_(installed), vga_(vga) {}

void MouseDriver::HandleInt33(Regs& regs) {
  if (regs.ax < 16) ++calls_[regs.ax];
  if (!installed_) return;  // no driver: the registers come back as they went in
  switch (regs.ax) {
    case 0x00:
      Reset();
      regs.ax = 0xFFFF;
      regs.bx = 2;
      break;
    case 0x03:
      regs.bx = buttons_;
      regs.cx = uint16_t(x_);
      regs.dx = uint16_t(y_);
      break;
    case 0x04:
      x_ = int16_t(regs.cx);
      y_ = int16_t(regs.dx);
      Clamp();
      break;
    case 0x07:
    case 0x08: {
      int lo = int16_t(regs.cx), hi = int16_t(regs.dx);
      if (lo > hi) std::swap(lo, hi);
      if (regs.ax == 0x07) {
        minX_ = lo, maxX_ = hi;
      } else {
        minY_ = lo, maxY_ = hi;
      }
      Clamp();
      break;
    }
    default:
      break;
  }
}

void MouseDriver::SetModeRange() {
  // The range is the screen in pixels; text modes count 8 per cell.
  if (vga_.IsGraphics()) {
    maxX_ = vga_.Width() - 1;
    maxY_ = vga_.Height() - 1;
  } else {
    maxX_ = vga_.Width() * 8 - 1;
    maxY_ = vga_.Height() * 8 - 1;
  }
  minX_ = minY_ = 0;
}

void MouseDriver::Reset() {
  SetModeRange();
  x_ = (maxX_ + 1) / 2;
  y_ = (maxY_ + 1) / 2;
}

void MouseDriver::OnModeChange() {
  if (!installed_) return;
  SetModeRange();
  Clamp();
}

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, minX_, maxX_);
  y_ = std::clamp(y_, minY_, maxY_);
}

void MouseDriver::HostMoveTo(int x, int y) {
  x_ = x;
  y_ = y;
  Clamp();
}

void MouseDriver::HostButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  uint16_t bit = uint16_t(1u << button);
  buttons_ = down ? uint16_t(buttons_ | bit) : uint16_t(buttons_ & ~bit);
}

}  // namespace knuffix::platform
