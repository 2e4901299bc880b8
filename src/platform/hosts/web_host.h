// The host of the web page (Emscripten only): the graphics screen drawn
// into the page's canvas through the palette when it changed, the mouse
// and keys of the canvas, the sound card's blocks scheduled back to back
// in Web Audio, and the text layer's output in the page's text block.
// The board's waits yield to the browser (Asyncify), so the programs keep
// their blocking loops; input and the page being left end a wait early.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/board/host.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/keys.h"

namespace knuffix::platform::hosts {

class WebHost : public Host {
 public:
  explicit WebHost(HostOptions options);
  ~WebHost() override;

  ClockKind Clock() const override { return ClockKind::Real; }
  void Attach(Board& board) override;
  void Pump() override;
  void WaitForInput(uint64_t ns) override;
  bool WatchesInput() const override { return true; }
  // For a while after the page is left (LeavePage).
  bool Hurries() const override;
  void OnRetrace() override;
  // The canvas holds the screen as it stands (the text block is written as
  // text comes, not at the retraces).
  bool ShowsCurrentScreen() override;
  void OnModeChange() override;
  void TextOutput(std::string_view text, uint8_t attribute) override;
  void OnSoundCardReset() override;
  void OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) override;
  void Finish() override;

  // What the page's event handlers hand in; delivered to the board by Pump.
  struct Input {
    enum Kind { Move, Button, Key } kind = Move;
    int x = 0, y = 0;  // Move: screen pixels; Button: button, down
    BiosKey key;
  };
  void Queue(const Input& input) { input_.push_back(input); }
  // The canvas's pixel size and CSS size map the pointer to the screen.
  void MovePointer(double cssX, double cssY);
  // The page is being left: as a closed window, a quit request, and from
  // now on (for a while) no wait yields, so the program can save and end
  // before the page is gone.
  void LeavePage();

 private:
  void Present();

  HostOptions options_;
  std::deque<Input> input_;
  std::vector<uint32_t> pixels_;
  uint64_t shownVersion_ = ~uint64_t(0);
  int modeW_ = 0, modeH_ = 0;
  double leftAtMs_ = -1;  // when the page was left; -1: not left
};

}  // namespace knuffix::platform::hosts
