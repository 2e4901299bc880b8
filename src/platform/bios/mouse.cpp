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
      ReadState(regs);
      break;
    case 0x04:
      x_ = int16_t(regs.cx);
      y_ = int16_t(regs.dx);
      Clamp();
      if (onProgramMove) onProgramMove();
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

void MouseDriver::ReadState(Regs& regs) {
  if (latched_ && !shown_) shownX_ = latchedX_, shownY_ = latchedY_;
  shown_ = uint16_t(shown_ | latched_);
  latched_ = 0;
  // A button down only through its latch was pressed and released since
  // the last poll: the program gets the click where it happened.
  const bool releasedClick = (shown_ & ~buttons_) != 0;
  regs.bx = uint16_t(buttons_ | shown_);
  regs.cx = uint16_t(releasedClick ? shownX_ : x_);
  regs.dx = uint16_t(releasedClick ? shownY_ : y_);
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
  const int oldX = x_, oldY = y_;
  x_ = x;
  y_ = y;
  Clamp();
  if (listener_ && (x_ != oldX || y_ != oldY)) listener_->OnMouseMove(x_, y_);
}

void MouseDriver::HostButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  if (listener_) listener_->OnMouseButton(button, down);
  uint16_t bit = uint16_t(1u << button);
  if (down && !(buttons_ & bit)) {
    // A second press before a poll counts once.
    if (!latched_) latchedX_ = x_, latchedY_ = y_;
    latched_ = uint16_t(latched_ | bit);
  }
  buttons_ = down ? uint16_t(buttons_ | bit) : uint16_t(buttons_ & ~bit);
}

}  // namespace knuffix::platform
