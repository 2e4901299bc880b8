// The terminal host: the real clock, text as UTF-8 lines on stdout (in
// colour when stdout is a terminal), keys from stdin, and for a program that
// draws the whole text screen an 80 x 25 view on the terminal's alternate
// screen. The terminal's own settings come back on every way out.
#pragma once
#include <termios.h>

#include <optional>
#include <string>

#include "platform/board/host.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/key_queue.h"
#include "platform/hosts/terminal_keys.h"
#include "platform/hosts/text_screen.h"

namespace knuffix::platform::hosts {

class TerminalHost : public Host {
 public:
  explicit TerminalHost(HostOptions options);
  ~TerminalHost() override;

  ClockKind Clock() const override { return ClockKind::Real; }
  void Attach(Board& board) override;
  void Pump() override;
  // Sleeps on stdin while keys come from it, so a key ends the wait at once.
  void WaitForInput(uint64_t ns) override;
  // After the end of its input no key can come: nothing to look for.
  bool WatchesInput() const override { return KeyInput() >= 0 || !stdinOpen_; }
  void OnRetrace() override;
  bool ShowsCurrentScreen() override;
  void TextOutput(std::string_view text, uint8_t attribute) override;
  void UseFullScreenText(bool on) override;
  void BeforeExec() override;
  void AfterExec() override;
  void Finish() override;

 protected:
  const HostOptions& Options() const { return options_; }
  void Write(std::string_view bytes);
  // Keys wait in the host until the BIOS buffer has room for them.
  void PushKey(BiosKey key);
  // stdin while the host reads keys from it (open, and a terminal only in
  // the foreground); -1 otherwise.
  int KeyInput() const;

 private:
  void ReadKeys();
  void EnterRawKeys();
  void LeaveRawKeys();
  void ShowAlternateScreen(bool on);
  void EnterFullScreen();
  // Leaves the alternate screen and prints the text screen's last state.
  void LeaveFullScreen();
  void RenderScreen();
  // The text cursor as the view shows it: row and column, 0xFFFF hidden.
  uint16_t ViewCursor() const;

  HostOptions options_;
  bool stdoutIsTerminal_;
  bool stdinIsTerminal_;
  bool stdinOpen_ = true;
  bool paused_ = false;  // another program has the terminal
  bool fullScreen_ = false;
  std::optional<termios> savedTermios_;
  TerminalKeyDecoder decoder_;
  KeyQueue keys_;
  // Attribute of the stream's current colours; -1 for the terminal's own.
  int streamAttribute_ = -1;
  std::optional<TextScreen> shown_;
  uint16_t shownCursor_ = 0xFFFF;
  uint64_t renderedAt_ = 0;  // the board's time of the last look at the screen
};

}  // namespace knuffix::platform::hosts
