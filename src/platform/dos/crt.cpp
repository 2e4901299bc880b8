#include "platform/dos/crt.h"

#include <algorithm>


namespace knuffix::platform {
namespace {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;

}  // namespace

Crt::Crt(const Parts& parts) : parts_(parts) {}

uint16_t Crt::ScreenSegment() const {
  uint8_t equipment = parts_.mem.Read8(Bios::kEquipment);
  return (equipment & 0x30) == 0x30 ? 0xB000 : 0xB800;
}

void Crt::TextColor(uint8_t colour) { attr_ = uint8_t((attr_ & 0x70) | (colour & 0x8F)); }

void Crt::TextBackground(uint8_t colour) { attr_ = uint8_t((attr_ & 0x8F) | ((colour & 0x07) << 4)); }

// --- Screen cells --------------------------------------------------------

namespace {

uint32_t CellAddress(uint16_t segment, int column, int row) {
  return uint32_t(segment) * 16 + uint32_t(row * kScreenColumns + column) * 2;
}

}  // namespace

void Crt::ClrScr() {
  uint16_t seg = ScreenSegment();
  for (int row = winY1_ - 1; row < winY2_; ++row)
    for (int col = winX1_ - 1; col < winX2_; ++col)
      parts_.mem.Write16(CellAddress(seg, col, row), uint16_t(kBlank | (attr_ << 8)));
  parts_.bios.SetCursor(uint8_t(winX1_ - 1), uint8_t(winY1_ - 1));
}

void Crt::Scroll() {
  uint16_t seg = ScreenSegment();
  int width = winX2_ - winX1_ + 1;
  for (int row = winY1_ - 1; row < winY2_ - 1; ++row)
    parts_.mem.Copy(CellAddress(seg, winX1_ - 1, row), CellAddress(seg, winX1_ - 1, row + 1), size_t(width) * 2);
  for (int col = winX1_ - 1; col < winX2_; ++col)
    parts_.mem.Write16(CellAddress(seg, col, winY2_ - 1), uint16_t(kBlank | (attr_ << 8)));
}

// --- Cursor and window ---------------------------------------------------

void Crt::GotoXY(int column, int row) {
  if (column < 1 || row < 1 || column > winX2_ - winX1_ + 1 || row > winY2_ - winY1_ + 1) return;
  parts_.bios.SetCursor(uint8_t(winX1_ - 1 + column - 1), uint8_t(winY1_ - 1 + row - 1));
}

int Crt::WhereX() const { return parts_.bios.CursorColumn() + 1 - (winX1_ - 1); }

int Crt::WhereY() const { return parts_.bios.CursorRow() + 1 - (winY1_ - 1); }

void Crt::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kScreenColumns || y2 > kScreenRows) return;
  winX1_ = x1;
  winY1_ = y1;
  winX2_ = x2;
  winY2_ = y2;
  GotoXY(1, 1);
}

// --- Output ----------------------------------------------------------------

void Crt::PutChar(uint8_t c) {
  // 0-based screen position, kept inside the window.
  int col = std::clamp<int>(parts_.bios.CursorColumn(), winX1_ - 1, winX2_ - 1);
  int row = std::clamp<int>(parts_.bios.CursorRow(), winY1_ - 1, winY2_ - 1);
  bool newLine = false;
  switch (c) {
    case kBell:
      return;
    case '\r':
      col = winX1_ - 1;
      break;
    case '\n':
      col = winX1_ - 1;
      newLine = true;
      break;
    case kBackspace:
      if (col > winX1_ - 1) --col;
      break;
    default:
      parts_.mem.Write16(CellAddress(ScreenSegment(), col, row), uint16_t(c | (attr_ << 8)));
      if (++col > winX2_ - 1) {
        col = winX1_ - 1;
        newLine = true;
      }
  }
  if (newLine && ++row > winY2_ - 1) {
    Scroll();
    row = winY2_ - 1;
  }
  parts_.bios.SetCursor(uint8_t(col), uint8_t(row));
}

void Crt::Write(std::string_view text) {
  for (char c : text) PutChar(uint8_t(c));
  if (Host* host = parts_.host; host && !text.empty()) host->TextOutput(text, attr_);
}

void Crt::WriteLn(std::string_view text) {
  Write(text);
  Write("\n");
}

// --- Keys --------------------------------------------------------------------

bool Crt::KeyPressed() {
  if (pendingScan_ >= 0) return true;
  Regs r;
  r.ax = 0x0100;
  parts_.cpu.Int(0x16, r);  // the BIOS notes an empty test as a poll, so a wait idles
  return !r.zero;
}

uint8_t Crt::ReadKey() {
  if (pendingScan_ >= 0) {
    auto scan = uint8_t(pendingScan_);
    pendingScan_ = -1;
    return scan;
  }
  while (!parts_.cpu.QuitRequested() && !KeyPressed()) parts_.cpu.IdleForKey();
  Regs r;  // after a quit request the BIOS answers Esc
  r.ax = 0x0000;
  parts_.cpu.Int(0x16, r);
  uint8_t character = r.al();
  if (character == 0) pendingScan_ = r.ah();
  return character;
}

std::string Crt::ReadLn(size_t maxLength) {
  // The echo stays inside the window: a character that would have to go
  // past its last cell is refused, so the start of the line never scrolls
  // out of sight and Backspace can always walk back over it.
  std::string line;
  for (;;) {
    uint8_t c = ReadKey();
    if (parts_.cpu.QuitRequested()) {
      line.clear();  // as Esc in DOS's line input: the line is dropped
      break;
    }
    if (c == kEnter) break;
    if (c == 0) {
      ReadKey();  // an extended key: its scan code has no place in a line
      continue;
    }
    if (c == kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      int col = parts_.bios.CursorColumn(), row = parts_.bios.CursorRow();
      if (col > winX1_ - 1) {
        --col;
      } else if (row > winY1_ - 1) {
        col = winX2_ - 1;
        --row;
      }
      parts_.mem.Write16(CellAddress(ScreenSegment(), col, row), uint16_t(kBlank | (attr_ << 8)));
      parts_.bios.SetCursor(uint8_t(col), uint8_t(row));
      continue;
    }
    if (c < 0x20 || line.size() >= maxLength) continue;
    bool lastCell = parts_.bios.CursorColumn() >= winX2_ - 1 && parts_.bios.CursorRow() >= winY2_ - 1;
    if (lastCell) continue;
    line.push_back(char(c));
    PutChar(c);
  }
  PutChar('\n');
  // The host's line stream gets the finished line, not every keystroke.
  if (Host* host = parts_.host) host->TextOutput(line + "\n", attr_);
  return line;
}

void Crt::Delay(uint32_t milliseconds) {
  uint64_t end = parts_.sched.Now() + uint64_t(milliseconds) * Scheduler::kMs;
  // An event at the end lets the virtual clock stop there exactly.
  auto wake = parts_.sched.At(end, [] {});
  while (parts_.sched.Now() < end && !parts_.cpu.QuitRequested()) parts_.cpu.IdleUntil(end);
  parts_.sched.Cancel(wake);
}

}  // namespace knuffix::platform
