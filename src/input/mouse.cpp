#include "input/mouse.h"

namespace knuffix::input {

Mouse::Mouse(platform::Board& board) : board_(board) {}

void Mouse::CallDriver() { board_.Int(0x33, regs_); }

void Mouse::ResetMouse() {
  regs_.ax = 0;
  CallDriver();
  mouseMissing = regs_.ax == 0;
  if (!mouseMissing) buttonCount = regs_.bx;
}

bool Mouse::MouseButtonDown(uint16_t mask) {
  regs_.ax = 3;
  CallDriver();
  return (regs_.bx & mask) != 0;
}

bool Mouse::MouseButtonUp(uint16_t mask) {
  regs_.ax = 3;
  CallDriver();
  return (regs_.bx & mask) == 0;
}

void Mouse::GetMouseState(uint16_t& buttons, uint16_t& x, uint16_t& y) {
  regs_.ax = 3;
  CallDriver();
  buttons = regs_.bx;
  x = regs_.cx;
  y = regs_.dx;
}

void Mouse::SetMousePosition(uint16_t x, uint16_t y) {
  regs_.ax = 4;
  regs_.cx = x;
  regs_.dx = y;
  CallDriver();
}

void Mouse::SetMouseRange(uint16_t xMin, uint16_t xMax, uint16_t yMin, uint16_t yMax) {
  if (xMin != 0 || xMax != 0) {
    regs_.ax = 7;
    regs_.cx = xMin;
    regs_.dx = xMax;
    CallDriver();
  }
  if (yMin != 0 || yMax != 0) {
    regs_.ax = 8;
    regs_.cx = yMin;
    regs_.dx = yMax;
    CallDriver();
  }
}

void Mouse::ProbeTextScreenSize() {
  // A cursor move outside the text window is ignored, so the largest
  // position that sticks is the window's size. The count stops at 1 so a
  // window of one cell cannot make it run round forever.
  platform::Crt& crt = board_.crt;
  int column = crt.WhereX(), row = crt.WhereY();
  crt.GotoXY(1, 1);
  textColumns = 200;
  do {
    --textColumns;
    crt.GotoXY(textColumns, 1);
  } while (crt.WhereX() == 1 && textColumns > 1);
  crt.GotoXY(1, 1);
  textRows = 100;
  do {
    --textRows;
    crt.GotoXY(1, textRows);
  } while (crt.WhereY() == 1 && textRows > 1);
  crt.GotoXY(column, row);
}

}  // namespace knuffix::input
