// A thin layer over the INT 33h mouse driver, shared by the game and the
// editor, with a start-up probe of the text screen's size.
#pragma once
#include <cstdint>

#include "platform/pc/board.h"

namespace knuffix::input {

class Mouse {
 public:
  static constexpr uint16_t kLeft = 1;
  static constexpr uint16_t kRight = 2;

  explicit Mouse(platform::Board& board);

  void ResetMouse();
  bool MouseButtonDown(uint16_t mask);
  bool MouseButtonUp(uint16_t mask);
  void GetMouseState(uint16_t& buttons, uint16_t& x, uint16_t& y);
  void SetMousePosition(uint16_t x, uint16_t y);
  void SetMouseRange(uint16_t xMin, uint16_t xMax, uint16_t yMin, uint16_t yMax);
  void ProbeTextScreenSize();

  bool mouseMissing = false;
  uint16_t buttonCount = 0;
  uint8_t textColumns = 0;
  uint8_t textRows = 0;

 private:
  void CallDriver();

  platform::Board& board_;
  platform::Regs regs_;  // the one register record every call shares
};

}  // namespace knuffix::input
