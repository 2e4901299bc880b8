// The mouse driver behind INT 33h: functions 0 (reset), 3 (state),
// 4 (set position), 7 (horizontal range), 8 (vertical range). Its range
// after a reset is the current mode's pixels (0-319, 0-199 in mode 13h;
// 0-639, 0-199 in the text modes); a mode switch sets that range as well,
// as a driver that watches the video BIOS does, so a program that reset
// the mouse in text mode still gets screen pixels in mode 13h.
#pragma once
#include <cstdint>

#include "platform/board/types.h"

namespace knuffix::platform {

class Vga;

class MouseDriver {
 public:
  MouseDriver(bool installed, const Vga& vga);

  bool Installed() const { return installed_; }
  void HandleInt33(Regs& regs);
  // After a video mode switch: the range becomes the new mode's pixels.
  void OnModeChange();

  // Host side: pointer position in driver coordinates (clamped to the
  // range) and buttons (0 left, 1 right, 2 middle).
  void HostMoveTo(int x, int y);
  void HostButton(int button, bool down);

  int X() const { return x_; }
  int Y() const { return y_; }
  uint16_t Buttons() const { return buttons_; }
  int MinX() const { return minX_; }
  int MaxX() const { return maxX_; }
  int MinY() const { return minY_; }
  int MaxY() const { return maxY_; }
  // How often each function was called, for tests of what a program asked.
  uint32_t Calls(uint16_t function) const { return function < 16 ? calls_[function] : 0; }

 private:
  void Reset();
  void SetModeRange();
  void Clamp();

  bool installed_;
  const Vga& vga_;
  int x_ = 0, y_ = 0;
  int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
  uint16_t buttons_ = 0;
  uint32_t calls_[16] = {};
};

}  // namespace knuffix::platform
