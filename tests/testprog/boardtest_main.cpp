// boardtest: shows a line, switches to mode 13h, draws eight colour bars
// with colours of its own in the DAC, waits for a key and a left click,
// goes back to text mode and tells what it got. An exit procedure says
// "Aufräumen." on every way out, so tests see the exit chain run.
//
// Parameters: TIMEOUT=ms stops waiting for the key or the click after that
// long (for hosts that get no input); LINGER=ms keeps the final text screen
// up that long before the end; FULLSCREEN asks the host for the full-screen
// text view; EXEC=NAME runs the DOS program NAME after the first line and
// tells its exit code (or the DOS error); STRIPES draws one-pixel stripes
// instead of the bars: across in the upper half, upright in the lower;
// SETPOS=X,Y puts the mouse there (INT 33h function 4) before the click.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/dos/cp437.h"
#include "platform/hosts/program.h"

namespace {

using namespace knuffix::platform;

constexpr uint32_t kScreen = 0xA0000;
constexpr int kBars = 8;
constexpr int kBarWidth = 320 / kBars;
constexpr uint8_t kFirstBarColour = 16;

// The value of parameter NAME=ms in nanoseconds.
std::optional<uint64_t> MsParameter(const Board& board, const std::string& name) {
  for (const std::string& p : board.dos.Params()) {
    if (p.rfind(name + "=", 0) != 0) continue;
    try {
      return uint64_t(std::stoull(p.substr(name.size() + 1))) * 1'000'000ull;
    } catch (const std::logic_error&) {
      return std::nullopt;  // not a number: as if not given
    }
  }
  return std::nullopt;
}

bool TimedOut(const Board& board, uint64_t start, std::optional<uint64_t> timeout) {
  return timeout && board.Now() - start >= *timeout;
}

void SetMode(Board& board, uint8_t mode) {
  Regs r;
  r.ax = mode;
  board.Int(0x10, r);
}

void DrawBars(Board& board) {
  // Bar i gets colour 16 + i: red, green and blue on or off by the bits of i.
  board.Out8(0x3C8, kFirstBarColour);
  for (int i = 0; i < kBars; ++i) {
    board.Out8(0x3C9, (i & 4) ? 63 : 0);
    board.Out8(0x3C9, (i & 2) ? 63 : 0);
    board.Out8(0x3C9, (i & 1) ? 63 : 0);
  }
  for (int y = 20; y < 180; ++y)
    for (int x = 0; x < 320; ++x)
      board.mem.Write8(kScreen + uint32_t(y * 320 + x), uint8_t(kFirstBarColour + x / kBarWidth));
}

void DrawStripes(Board& board) {
  constexpr uint8_t kWhite = 15, kBlack = 0;  // of the default palette
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 320; ++x) {
      bool lit = y < 100 ? y % 2 == 0 : x % 2 == 0;
      board.mem.Write8(kScreen + y * 320 + x, lit ? kWhite : kBlack);
    }
}

// A key from INT 16h, or nullopt after the timeout or a quit request.
std::optional<uint16_t> WaitForKey(Board& board, std::optional<uint64_t> timeout) {
  uint64_t start = board.Now();
  while (!board.QuitRequested() && !TimedOut(board, start, timeout)) {
    Regs r;
    r.ax = 0x0100;
    board.Int(0x16, r);
    if (!r.zero) {
      r.ax = 0x0000;
      board.Int(0x16, r);
      return r.ax;
    }
    board.IdleForKey();  // as the BIOS's own key read waits
  }
  return std::nullopt;
}

struct Click {
  int x, y;
};

std::optional<Click> WaitForClick(Board& board, std::optional<uint64_t> timeout) {
  uint64_t start = board.Now();
  while (!board.QuitRequested() && !TimedOut(board, start, timeout)) {
    Regs r;
    r.ax = 3;
    board.Int(0x33, r);
    if (r.bx & 1) return Click{r.cx, r.dx};
    board.IdleForKey();
  }
  return std::nullopt;
}

std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02Xh", v & 0xFF);
  return buf;
}

void RunChild(Board& board, const std::string& name) {
  int code = 0;
  if (uint16_t error = board.dos.Exec(name, "", code))
    board.crt.WriteLn("Start: DOS-Fehler " + std::to_string(error));
  else
    board.crt.WriteLn(std::string("Start: Rückgabe "_cp) + std::to_string(code));
}

void Run(Board& board) {
  auto saved = board.dos.exitProc;
  board.dos.exitProc = [&board, saved] {
    board.dos.exitProc = saved;
    board.crt.WriteLn("Aufräumen."_cp);
  };
  std::optional<uint64_t> timeout = MsParameter(board, "TIMEOUT");
  for (const std::string& p : board.dos.Params())
    if (p == "FULLSCREEN" && board.GetHost()) board.GetHost()->UseFullScreenText(true);

  board.crt.WriteLn("Platinentest: Grüße aus dem Textmodus."_cp);
  for (const std::string& p : board.dos.Params())
    if (p.rfind("EXEC=", 0) == 0) RunChild(board, p.substr(5));
  SetMode(board, 0x13);
  bool stripes = false;
  for (const std::string& p : board.dos.Params()) stripes = stripes || p == "STRIPES";
  if (stripes)
    DrawStripes(board);
  else
    DrawBars(board);

  std::optional<uint16_t> key = WaitForKey(board, timeout);
  Regs reset;
  reset.ax = 0;
  board.Int(0x33, reset);
  for (const std::string& p : board.dos.Params()) {
    Regs set;
    if (p.rfind("SETPOS=", 0) != 0 || std::sscanf(p.c_str() + 7, "%hu,%hu", &set.cx, &set.dx) != 2) continue;
    set.ax = 4;
    board.Int(0x33, set);
  }
  std::optional<Click> click = key ? WaitForClick(board, timeout) : std::nullopt;

  SetMode(board, 0x03);
  if (key) {
    std::string line = "Taste: Zeichen "_cp;
    line += Hex2(*key & 0xFF) + ", Scancode " + Hex2(*key >> 8);
    board.crt.WriteLn(line);
  } else {
    board.crt.WriteLn("Taste: keine"_cp);
  }
  if (click) {
    board.crt.WriteLn("Maus: links bei " + std::to_string(click->x) + "," + std::to_string(click->y));
  } else {
    board.crt.WriteLn("Maus: kein Klick"_cp);
  }
  if (board.QuitRequested()) board.crt.WriteLn("Abbruch auf Wunsch."_cp);
  board.crt.WriteLn("Platinentest beendet."_cp);
  if (auto linger = MsParameter(board, "LINGER")) {
    uint64_t start = board.Now();
    while (!board.QuitRequested() && board.Now() - start < *linger) board.Idle();
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunProgram({"boardtest"}, argc, argv, Run);
}
