// The host connects a board to the Linux desktop: the window, the speaker,
// the terminal, or (for tests) a script and a folder of captures.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "platform/board/scheduler.h"

namespace knuffix::platform {

class Board;  // the assembled board (platform/pc/board.h), which attaches its host

class Host {
 public:
  virtual ~Host() = default;

  virtual ClockKind Clock() const = 0;
  // Before the program runs: false, with a one-line reason, when the host
  // cannot serve it at all (no display for a window).
  virtual bool Start(std::string& why) {
    (void)why;
    return true;
  }
  // Called once the board is built: schedule scripted input, open devices.
  virtual void Attach(Board& board) { board_ = &board; }
  // Delivers what the user did since the last call (real-time hosts).
  virtual void Pump() {}
  // Sleeps `ns` on the real clock. A host that watches where the user's
  // input comes from wakes as soon as some arrives, and says so: then the
  // board need not wake every few milliseconds to look.
  virtual void WaitForInput(uint64_t ns) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  }
  virtual bool WatchesInput() const { return false; }
  // True while the program should finish without waiting for the wall
  // clock (a page being left runs its program's end at once): the board's
  // clock then goes on from event to event however early it is woken.
  virtual bool Hurries() const { return false; }
  // The start of a vertical retrace: a good moment to present a frame.
  virtual void OnRetrace() {}
  // True when what the host shows is the board's screen as it stands, so
  // the next retrace would present nothing: a board that waits for a later
  // moment then need not wake for it on the real clock. A host that cannot
  // tell says false.
  virtual bool ShowsCurrentScreen() { return false; }
  virtual void OnModeChange() {}
  // The program put the mouse pointer somewhere (INT 33h function 4): a
  // host with a desktop pointer moves it there.
  virtual void OnPointerSet() {}
  // The text layer's output stream, code page 437; '\n' ends a line.
  virtual void TextOutput(std::string_view text, uint8_t attribute) = 0;
  // A program that draws the whole text screen asks for a full-screen view.
  virtual void UseFullScreenText(bool on) { (void)on; }
  // A program reset the sound card, as it does before it plays: a host
  // opens its sound device now, so that a program that never plays holds
  // none, and the first block does not wait for the device to open.
  virtual void OnSoundCardReset() {}
  // Bytes the sound card played, unsigned 8-bit mono at `rate` Hz.
  virtual void OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) {
    (void)samples, (void)count, (void)rate;
  }
  // Around EXEC of another program: give the terminal to it and take it back.
  virtual void BeforeExec() {}
  virtual void AfterExec() {}
  // The program has ended: flush captures, restore the terminal.
  virtual void Finish() {}

 protected:
  Board* board_ = nullptr;
};

}  // namespace knuffix::platform
