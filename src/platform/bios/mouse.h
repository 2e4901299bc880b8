// The mouse driver behind INT 33h: functions 0 (reset), 3 (state),
// 4 (set position), 7 (horizontal range), 8 (vertical range). Its range
// after a reset is the current mode's pixels (0-319, 0-199 in mode 13h;
// 0-639, 0-199 in the text modes); a mode switch sets that range as well,
// as a driver that watches the video BIOS does, so a program that reset
// the mouse in text mode still gets screen pixels in mode 13h.
//
// Programs poll the buttons once a frame (function 3, often several calls
// in a row), so a click shorter than a frame would fall between two polls.
// The driver latches each press: the polls up to the program's next wait
// report the button down, at the press's position when it is already up
// again, and the polls after that report it as it is. The calls a program
// makes before it waits count as one poll: a frame that asks for the
// position and then for each button sees the click in every call.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/board/input_listener.h"
#include "platform/board/types.h"

namespace knuffix::platform {

class Vga;

class MouseDriver {
 public:
  MouseDriver(bool installed, const Vga& vga);

  bool Installed() const { return installed_; }
  // Called when the program sets the position (function 4).
  std::function<void()> onProgramMove;
  void HandleInt33(Regs& regs);
  // After a video mode switch: the range becomes the new mode's pixels.
  void OnModeChange();

  // Host side: pointer position in driver coordinates (clamped to the
  // range) and buttons (0 left, 1 right, 2 middle).
  void HostMoveTo(int x, int y);
  void HostButton(int button, bool down);
  // The program waits (the board idles): the polls it made since were one
  // poll, and the presses they reported are no longer latched.
  void OnProgramWait() { shown_ = 0; }
  // Told of every move that changes the position and of every button (a recording).
  void SetListener(InputListener* listener) { listener_ = listener; }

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
  void ReadState(Regs& regs);

  bool installed_;
  const Vga& vga_;
  int x_ = 0, y_ = 0;
  int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
  uint16_t buttons_ = 0;          // held now
  // Presses since the last poll, and those the current poll reports, each
  // with where the first of them happened.
  uint16_t latched_ = 0, shown_ = 0;
  int latchedX_ = 0, latchedY_ = 0, shownX_ = 0, shownY_ = 0;
  uint32_t calls_[16] = {};
  InputListener* listener_ = nullptr;
};

}  // namespace knuffix::platform
