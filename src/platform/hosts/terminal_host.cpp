#include "platform/hosts/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "platform/pc/board.h"
#include "platform/dos/cp437.h"
#include "platform/hosts/terminal_restore.h"

namespace knuffix::platform::hosts {
namespace {

constexpr std::string_view kAlternateScreenOn = "\x1b[?1049h\x1b[2J";
constexpr std::string_view kAlternateScreenOff = "\x1b[0m\x1b[?25h\x1b[?1049l";
// A program that writes to the text screen without waiting is still seen
// at least this often (real time).
constexpr uint64_t kRedrawEveryNs = 50'000'000;

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// The stream keeps the terminal's own colours for the PC's default grey on black.
std::string StreamColours(uint8_t attribute) {
  return attribute == 0x07 ? std::string(kAnsiReset) : AnsiColours(attribute);
}

// The text screen as lines in their colours, up to its last row with
// something to see; a row ends where only black cells follow, and with
// the terminal's own colours again.
std::string ColouredRows(const TextScreen& screen) {
  auto cell = [&](int row, int col) { return size_t(row * kTextColumns + col) * 2; };
  auto visible = [&](size_t at) { return screen[at] != ' ' || (screen[at + 1] & 0x70) != 0; };
  std::vector<int> lengths(kTextRows, 0);
  int rows = 0;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col)
      if (visible(cell(row, col))) lengths[size_t(row)] = col + 1;
    if (lengths[size_t(row)] > 0) rows = row + 1;
  }
  std::string out;
  for (int row = 0; row < rows; ++row) {
    int attribute = 0x07;
    for (int col = 0; col < lengths[size_t(row)]; ++col) {
      const size_t at = cell(row, col);
      if (screen[at + 1] != attribute) {
        attribute = screen[at + 1];
        out += StreamColours(uint8_t(attribute));
      }
      out += Utf8Encode(kCp437ToUnicode[screen[at]]);
    }
    if (attribute != 0x07) out += kAnsiReset;
    out += '\n';
  }
  return out;
}

// A program started in the background must not touch the terminal's
// settings or read from it: the shell would stop it.
bool StdinInForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

}  // namespace

TerminalHost::TerminalHost(HostOptions options)
    : options_(std::move(options)),
      stdoutIsTerminal_(isatty(STDOUT_FILENO) == 1),
      stdinIsTerminal_(isatty(STDIN_FILENO) == 1) {}

TerminalHost::~TerminalHost() { LeaveRawKeys(); }

void TerminalHost::Attach(Board& board) {
  Host::Attach(board);
  if (stdinIsTerminal_) EnterRawKeys();
}

void TerminalHost::Write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void TerminalHost::PushKey(BiosKey key) {
  keys_.Push(key);
  if (board_) keys_.Feed(board_->keyboard);
}

void TerminalHost::EnterRawKeys() {
  if (savedTermios_ || !StdinInForeground()) return;
  termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) return;
  savedTermios_ = t;
  terminal_restore::RememberSettings(t);
  // Key by key and without echo; Ctrl+C still raises SIGINT, and output
  // processing stays on so '\n' still starts a new line.
  t.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
  t.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR));
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
}

void TerminalHost::LeaveRawKeys() {
  if (!savedTermios_) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &*savedTermios_);
  terminal_restore::ForgetSettings();
  savedTermios_.reset();
}

void TerminalHost::Pump() {
  if (board_) keys_.Feed(board_->keyboard);
  if (!paused_) ReadKeys();
}

int TerminalHost::KeyInput() const {
  if (!stdinOpen_ || paused_ || (stdinIsTerminal_ && !StdinInForeground())) return -1;
  return STDIN_FILENO;
}

void TerminalHost::WaitForInput(uint64_t ns) {
  const int fd = KeyInput();
  if (fd < 0) return Host::WaitForInput(ns);
  pollfd watched{fd, POLLIN, 0};
  const timespec wait{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
  ppoll(&watched, 1, &wait, nullptr);
}

void TerminalHost::ReadKeys() {
  if (stdinIsTerminal_ && !StdinInForeground()) return;
  while (stdinOpen_) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return;
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      stdinOpen_ = false;  // end of input: no more keys from here
      return;
    }
    for (BiosKey key : decoder_.Feed(std::string_view(buf, size_t(n)))) PushKey(key);
  }
}

void TerminalHost::TextOutput(std::string_view text, uint8_t attribute) {
  if (fullScreen_) {
    // The screen view shows it, at the next retrace a waiting program
    // meets, or now when a busy one has not met any for a while.
    if (!paused_ && board_ && board_->Now() - renderedAt_ >= kRedrawEveryNs) RenderScreen();
    return;
  }
  if (!stdoutIsTerminal_) {
    Write(StreamUtf8(text));
    return;
  }
  std::string out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view part = text.substr(0, nl);
    if (!part.empty()) {
      if (streamAttribute_ != attribute) {
        out += StreamColours(attribute);
        streamAttribute_ = attribute;
      }
      out += StreamUtf8(part);
    }
    if (nl == std::string_view::npos) break;
    // Colours end with the line, so no background runs on to the margin.
    if (streamAttribute_ != -1 && streamAttribute_ != 0x07) out += kAnsiReset;
    streamAttribute_ = -1;
    out += '\n';
    text.remove_prefix(nl + 1);
  }
  Write(out);
}

void TerminalHost::UseFullScreenText(bool on) {
  if (on && !fullScreen_ && stdoutIsTerminal_ && stdinIsTerminal_) {
    EnterFullScreen();
  } else if (!on && fullScreen_) {
    LeaveFullScreen();
  }
}

void TerminalHost::EnterFullScreen() {
  if (streamAttribute_ != -1) Write(kAnsiReset);
  streamAttribute_ = -1;
  ShowAlternateScreen(true);
  fullScreen_ = true;
  shown_.reset();
  RenderScreen();
}

void TerminalHost::ShowAlternateScreen(bool on) {
  // Recorded before it is shown and forgotten after it is gone, so a crash
  // in between still leaves the main screen.
  if (on) terminal_restore::SetAlternateScreen(true);
  Write(on ? kAlternateScreenOn : kAlternateScreenOff);
  if (!on) terminal_restore::SetAlternateScreen(false);
}

void TerminalHost::LeaveFullScreen() {
  ShowAlternateScreen(false);
  fullScreen_ = false;
  shown_.reset();
  if (!board_ || board_->vga.IsGraphics()) return;
  Write(ColouredRows(ReadTextScreen(*board_)));
}

void TerminalHost::OnRetrace() {
  if (fullScreen_ && !paused_) RenderScreen();
}

bool TerminalHost::ShowsCurrentScreen() {
  // Only the full-screen view is drawn at the retraces.
  if (!fullScreen_ || paused_ || !board_ || board_->vga.IsGraphics()) return true;
  return shown_ && *shown_ == ReadTextScreen(*board_) && shownCursor_ == ViewCursor();
}

uint16_t TerminalHost::ViewCursor() const {
  const bool hidden = (board_->bios.CursorShape() & 0x2000) != 0;
  return hidden ? 0xFFFF : uint16_t(board_->bios.CursorRow() << 8 | board_->bios.CursorColumn());
}

void TerminalHost::RenderScreen() {
  if (!board_ || board_->vga.IsGraphics()) return;
  renderedAt_ = board_->Now();
  TextScreen screen = ReadTextScreen(*board_);
  const uint16_t cursor = ViewCursor();
  const bool cursorHidden = cursor == 0xFFFF;
  if (shown_ && *shown_ == screen && shownCursor_ == cursor) return;

  std::string out = "\x1b[?25l";
  int attribute = -1;
  for (int row = 0; row < kTextRows; ++row) {
    out += MoveTo(row, 0);
    for (int col = 0; col < kTextColumns; ++col) {
      size_t cell = size_t(row * kTextColumns + col) * 2;
      if (screen[cell + 1] != attribute) {
        attribute = screen[cell + 1];
        out += AnsiColours(uint8_t(attribute));
      }
      out += Utf8Encode(kCp437ToUnicode[screen[cell]]);
    }
  }
  out += kAnsiReset;
  if (!cursorHidden) {
    out += MoveTo(board_->bios.CursorRow(), board_->bios.CursorColumn());
    out += "\x1b[?25h";
  }
  Write(out);
  shown_ = screen;
  shownCursor_ = cursor;
}

void TerminalHost::BeforeExec() {
  if (fullScreen_) ShowAlternateScreen(false);
  LeaveRawKeys();
  paused_ = true;
}

void TerminalHost::AfterExec() {
  paused_ = false;
  if (stdinIsTerminal_) EnterRawKeys();
  if (fullScreen_) {
    ShowAlternateScreen(true);
    shown_.reset();
    RenderScreen();
  }
}

void TerminalHost::Finish() {
  if (fullScreen_) LeaveFullScreen();
  if (streamAttribute_ != -1 && streamAttribute_ != 0x07) Write(kAnsiReset);
  streamAttribute_ = -1;
  LeaveRawKeys();
  std::fflush(stdout);
}

}  // namespace knuffix::platform::hosts
