// The VGA card as programs see it through ports and memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

using testing::MakeBoard;

std::array<uint8_t, 3> DacEntry(const Vga& vga, int i) {
  return {vga.Dac()[size_t(i) * 3], vga.Dac()[size_t(i) * 3 + 1], vga.Dac()[size_t(i) * 3 + 2]};
}

void SetMode(Board& board, uint16_t ax) {
  Regs r;
  r.ax = ax;
  board.Int(0x10, r);
}

TEST(VgaDac, WriteIndexAutoIncrementsAndMasksToSixBits) {
  auto board = MakeBoard();
  board->Out8(0x3C8, 254);
  // Entries 254, 255 and, after the wrap, 0.
  const uint8_t values[9] = {1, 2, 3, 0xFF, 0x40, 0x3F, 7, 8, 9};
  for (uint8_t v : values) board->Out8(0x3C9, v);
  EXPECT_EQ(DacEntry(board->vga, 254), (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(DacEntry(board->vga, 255), (std::array<uint8_t, 3>{0x3F, 0x00, 0x3F}));
  EXPECT_EQ(DacEntry(board->vga, 0), (std::array<uint8_t, 3>{7, 8, 9}));
}

TEST(VgaDac, ReadIndexReturnsTripletsInOrder) {
  auto board = MakeBoard();
  board->Out8(0x3C8, 10);
  for (int i = 0; i < 6; ++i) board->Out8(0x3C9, uint8_t(20 + i));
  board->Out8(0x3C7, 10);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(board->In8(0x3C9), 20 + i) << i;
  // A new read index starts a new triplet, also in the middle of one.
  board->In8(0x3C9);
  board->Out8(0x3C7, 11);
  EXPECT_EQ(board->In8(0x3C9), 23);
}

TEST(VgaDac, ModeSwitchLoadsTheDefaultPalette) {
  auto board = MakeBoard();
  board->Out8(0x3C8, 0);
  for (int i = 0; i < 768; ++i) board->Out8(0x3C9, 33);
  SetMode(*board, 0x0013);
  const Vga& vga = board->vga;
  using E = std::array<uint8_t, 3>;
  EXPECT_EQ(DacEntry(vga, 0), (E{0, 0, 0}));
  EXPECT_EQ(DacEntry(vga, 1), (E{0, 0, 42}));
  EXPECT_EQ(DacEntry(vga, 6), (E{42, 21, 0}));
  EXPECT_EQ(DacEntry(vga, 15), (E{63, 63, 63}));
  EXPECT_EQ(DacEntry(vga, 16), (E{0, 0, 0}));
  EXPECT_EQ(DacEntry(vga, 31), (E{63, 63, 63}));
  for (int i = 17; i < 32; ++i) {
    E e = DacEntry(vga, i);
    EXPECT_TRUE(e[0] == e[1] && e[1] == e[2]) << i;
    EXPECT_GT(e[0], DacEntry(vga, i - 1)[0]) << i;
  }
  // The first entry of each brightness and a few hues around the rings.
  EXPECT_EQ(DacEntry(vga, 32), (E{0, 0, 63}));
  EXPECT_EQ(DacEntry(vga, 37), (E{63, 0, 47}));
  EXPECT_EQ(DacEntry(vga, 40), (E{63, 0, 0}));
  EXPECT_EQ(DacEntry(vga, 48), (E{0, 63, 0}));
  EXPECT_EQ(DacEntry(vga, 55), (E{0, 16, 63}));
  EXPECT_EQ(DacEntry(vga, 57), (E{39, 31, 63}));
  EXPECT_EQ(DacEntry(vga, 104), (E{0, 0, 28}));
  EXPECT_EQ(DacEntry(vga, 176), (E{0, 0, 16}));
  EXPECT_EQ(DacEntry(vga, 247), (E{11, 12, 16}));
  for (int i = 248; i < 256; ++i) EXPECT_EQ(DacEntry(vga, i), (E{0, 0, 0})) << i;
  EXPECT_EQ(vga.Dac(), Vga::DefaultPalette());
}

TEST(VgaMemory, ModeSwitchClearsUnlessBitSevenIsSet) {
  auto board = MakeBoard();
  Memory& mem = board->mem;
  SetMode(*board, 0x0013);
  mem.Write8(0xA0000 + 63999, 0x55);
  SetMode(*board, 0x0093);
  EXPECT_EQ(mem.Read8(0xA0000 + 63999), 0x55);
  SetMode(*board, 0x0013);
  EXPECT_EQ(mem.Read8(0xA0000 + 63999), 0);

  SetMode(*board, 0x0003);
  mem.Write16(0xB8000 + 3998, 0x1E41);
  SetMode(*board, 0x0083);
  EXPECT_EQ(mem.Read16(0xB8000 + 3998), 0x1E41);
  SetMode(*board, 0x0003);
  EXPECT_EQ(mem.Read16(0xB8000), 0x0720);
  EXPECT_EQ(mem.Read16(0xB8000 + 3998), 0x0720);
}

TEST(VgaMemory, RenderShowsMode13hThroughTheDac) {
  auto board = MakeBoard();
  EXPECT_TRUE(board->vga.RenderRgb().empty());  // text mode
  SetMode(*board, 0x0013);
  board->mem.Write8(0xA0000 + 199 * 320 + 319, 4);  // last pixel, red
  board->Out8(0x3C8, 9);
  board->Out8(0x3C9, 63), board->Out8(0x3C9, 0), board->Out8(0x3C9, 31);
  board->mem.Write8(0xA0000 + 321, 9);
  std::vector<uint8_t> rgb = board->vga.RenderRgb();
  ASSERT_EQ(rgb.size(), 320u * 200 * 3);
  size_t last = (199 * 320 + 319) * 3;
  EXPECT_EQ(rgb[last], 170);  // 42 of 63
  EXPECT_EQ(rgb[last + 1], 0);
  EXPECT_EQ(rgb[321 * 3], 255);
  EXPECT_EQ(rgb[321 * 3 + 2], 125);
  // The same picture as 4-byte pixels in a host's layout (blue low, opaque alpha).
  std::vector<uint32_t> pixels;
  board->vga.RenderPixels(pixels, {.redShift = 0, .greenShift = 8, .blueShift = 16,
                                   .opaque = 0xFF000000u});
  ASSERT_EQ(pixels.size(), 320u * 200);
  EXPECT_EQ(pixels[199 * 320 + 319], 0xFF0000AAu);
  EXPECT_EQ(pixels[321], 0xFF7D00FFu);
  EXPECT_EQ(pixels[0], 0xFF000000u);
  // Only the rows asked for are converted; the others keep what they held.
  std::vector<uint32_t> partial(320 * 200, 7);
  board->vga.RenderPixels(partial, {.opaque = 0xFF000000u}, 199, 250);
  EXPECT_EQ(partial[199 * 320 + 319], 0xFFAA0000u);
  EXPECT_EQ(partial[198 * 320 + 319], 7u);
  EXPECT_EQ(partial[321], 7u);
  // What a host compares between frames: the screen's bytes in video memory.
  ASSERT_EQ(board->vga.ScanOut().size(), 320u * 200);
  EXPECT_EQ(board->vga.ScanOut()[321], 9);
  ASSERT_TRUE(board->vga.SetVbeMode(0x111));
  EXPECT_EQ(board->vga.ScanOut().size(), 640u * 480 * 2);  // two bytes a pixel
  SetMode(*board, 0x0003);
  EXPECT_TRUE(board->vga.ScanOut().empty());
  board->vga.RenderPixels(pixels, {});
  EXPECT_TRUE(pixels.empty());
}

// Polls the status register as a program's retrace wait does, and returns
// the virtual times at which bit 3 rose and fell.
struct RetraceEdges {
  std::vector<uint64_t> rises, falls;
};

RetraceEdges WatchRetrace(Board& board, uint16_t port, uint64_t untilNs) {
  RetraceEdges edges;
  bool high = (board.In8(port) & 8) != 0;
  while (board.Now() < untilNs) {
    uint8_t status = board.In8(port);
    bool now = (status & 8) != 0;
    EXPECT_EQ((status & 1) != 0, now) << "display enable follows the retrace";
    if (now && !high) edges.rises.push_back(board.Now());
    if (!now && high) edges.falls.push_back(board.Now());
    high = now;
  }
  return edges;
}

TEST(VgaRetrace, SeventyRetracesASecondEachAMillisecondLong) {
  auto board = MakeBoard();
  uint64_t start = board->Now();
  RetraceEdges e = WatchRetrace(*board, 0x3DA, start + 1'000'000'000);
  EXPECT_NEAR(double(e.rises.size()), 70.0, 1.0);
  ASSERT_GE(e.falls.size(), 60u);
  // The bit stays high for the retrace only, even while the board idles
  // between polls (the default slow timer gives no other events).
  size_t firstFall = e.falls.front() < e.rises.front() ? 1 : 0;
  for (size_t i = 0; i + firstFall < e.falls.size() && i < e.rises.size(); ++i) {
    uint64_t high = e.falls[i + firstFall] - e.rises[i];
    EXPECT_NEAR(double(high), double(Vga::kRetraceNs), 100'000.0) << i;
  }
  for (size_t i = 1; i < e.rises.size(); ++i)
    EXPECT_NEAR(double(e.rises[i] - e.rises[i - 1]), double(Vga::kFrameNs), 100'000.0) << i;
  EXPECT_NEAR(double(board->vga.Frames()), 71.0, 1.0);
}

TEST(VgaRetrace, MonochromeTextModeAnswersAt3BA) {
  MachineConfig mono;
  mono.mono = true;
  auto board = MakeBoard(mono);
  EXPECT_EQ(board->In8(0x3DA), 0xFF);  // not decoded in mode 7
  EXPECT_GE(WatchRetrace(*board, 0x3BA, 100'000'000).rises.size(), 6u);
  SetMode(*board, 0x0013);
  EXPECT_EQ(board->In8(0x3BA), 0xFF);
  EXPECT_GE(WatchRetrace(*board, 0x3DA, board->Now() + 100'000'000).rises.size(), 6u);
}

TEST(VgaRetrace, OnRetraceIsCalledOncePerFrame) {
  auto board = MakeBoard();
  int calls = 0;
  board->vga.onRetrace = [&] { ++calls; };
  uint64_t before = board->vga.Frames();
  while (board->Now() < 500'000'000) board->Idle();
  EXPECT_EQ(uint64_t(calls), board->vga.Frames() - before);
  EXPECT_NEAR(double(calls), 35.0, 1.0);
}

// A host presents its frames at the retrace's start, so a board that waits
// for a moment far ahead still wakes for every one. A host that only
// sleeps is pumped every few milliseconds; one that wakes on input lets the
// board sleep from one retrace to the next.
TEST(VgaRetrace, OnTheRealClockALongWaitStillWakesForEveryRetrace) {
  class CountingHost : public Host {
   public:
    explicit CountingHost(bool watches) : watches_(watches) {}
    ClockKind Clock() const override { return ClockKind::Real; }
    void TextOutput(std::string_view, uint8_t) override {}
    void Pump() override { ++pumps; }
    void WaitForInput(uint64_t ns) override {
      ++waits;
      Host::WaitForInput(ns);
    }
    bool WatchesInput() const override { return watches_; }
    void OnRetrace() override {
      ++retraces;
      firstRetrace = std::min(firstRetrace, std::chrono::steady_clock::now());
    }
    int pumps = 0, waits = 0;
    int retraces = 0;
    std::chrono::steady_clock::time_point firstRetrace = std::chrono::steady_clock::time_point::max();

   private:
    bool watches_;
  };
  for (bool watches : {false, true}) {
    CountingHost host(watches);
    Board board(MachineConfig{}, ClockKind::Real, {}, &host);
    board.Idle();  // past the first retrace, at the switch-on
    const int before = host.retraces, waitsBefore = host.waits;
    host.firstRetrace = std::chrono::steady_clock::time_point::max();
    const auto start = std::chrono::steady_clock::now();
    const uint64_t end = board.Now() + 100'000'000;
    while (board.Now() < end) board.IdleUntil(end);
    const int retraces = host.retraces - before;
    EXPECT_NEAR(retraces, 7, 1) << watches;  // 100 ms of 14.3 ms frames
    // Woken for the retraces during the wait, not caught up at its end: the
    // first came within about a frame (half the wait, on a busy machine).
    EXPECT_LT(host.firstRetrace - start, std::chrono::milliseconds(50)) << watches;
    if (watches) {
      EXPECT_LE(host.waits - waitsBefore, retraces + 2);
    } else {
      EXPECT_GE(host.pumps, 10);
    }
  }
}

// A host presents a frame only when the version moved: what a program does
// to the screen must move it, and what leaves the screen as it is must not.
TEST(VgaScreenVersion, MovesWithWhatTheScreenShowsAndNothingElse) {
  struct Case {
    const char* what;
    std::function<void(Board&)> act;
    bool moves;
  };
  const Case cases[] = {
      {"retraces go by", [](Board& b) { for (int i = 0; i < 200; ++i) b.Idle(); }, false},
      {"the status port is read", [](Board& b) { b.In8(0x3DA); }, false},
      {"a DAC entry is read", [](Board& b) { b.Out8(0x3C7, 4); b.In8(0x3C9); }, false},
      {"the DAC write index is set", [](Board& b) { b.Out8(0x3C8, 4); }, false},
      {"a pixel is written", [](Board& b) { b.mem.Write8(0xA0000 + 319, 9); }, true},
      {"a DAC entry is written", [](Board& b) { b.Out8(0x3C8, 4); b.Out8(0x3C9, 63); }, true},
      {"the mode is set", [](Board& b) { SetMode(b, 0x0013); }, true},
      {"a VBE mode is set", [](Board& b) { b.vga.SetVbeMode(0x101); }, true},
  };
  for (const Case& c : cases) {
    auto board = MakeBoard();
    SetMode(*board, 0x0013);
    const uint64_t before = board->vga.ScreenVersion();
    c.act(*board);
    EXPECT_EQ(board->vga.ScreenVersion() != before, c.moves) << c.what;
  }
}

}  // namespace
}  // namespace knuffix::platform
