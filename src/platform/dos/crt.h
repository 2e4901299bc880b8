// The text layer over the text screen: colours, clear, cursor, the text
// window (a cursor move outside it is ignored), writing with scrolling,
// keys, line input with Backspace and Enter, and Delay. Everything written
// goes to the text screen memory and, as a stream of lines, to the host.
// After a quit request the waits end at once: ReadKey answers Esc, ReadLn
// an empty line, Delay returns (see ServicePoints::QuitRequested).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/board/host.h"
#include "platform/board/scheduler.h"
#include "platform/board/service_points.h"
#include "platform/bios/bios.h"

namespace knuffix::platform {

class Crt {
 public:
  // The parts of the board the text layer works on; a null host is told
  // nothing.
  struct Parts {
    ServicePoints& cpu;
    Memory& mem;
    Scheduler& sched;
    Bios& bios;
    Host* host;
  };
  explicit Crt(const Parts& parts);

  void TextColor(uint8_t colour);
  void TextBackground(uint8_t colour);
  uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(uint8_t attr) { attr_ = attr; }

  void ClrScr();
  // 1-based, relative to the window; outside the window nothing happens.
  void GotoXY(int column, int row);
  int WhereX() const;
  int WhereY() const;
  // Sets the text window (1-based screen coordinates, inclusive); invalid
  // coordinates are ignored. The cursor goes to its top-left corner.
  void Window(int x1, int y1, int x2, int y2);

  void Write(std::string_view text);  // code page 437 bytes
  void WriteLn(std::string_view text = {});

  bool KeyPressed();
  // The next character; for a key without one 0 and then its scan code.
  uint8_t ReadKey();
  // Line input at the cursor, with Backspace and Enter.
  std::string ReadLn(size_t maxLength = 255);

  void Delay(uint32_t milliseconds);

  // 0xB800, or 0xB000 when the equipment byte says monochrome.
  uint16_t ScreenSegment() const;

 private:
  void PutChar(uint8_t c);
  void Scroll();

  Parts parts_;
  uint8_t attr_ = 0x07;
  int winX1_ = 1, winY1_ = 1, winX2_ = 80, winY2_ = 25;
  int pendingScan_ = -1;
};

}  // namespace knuffix::platform
