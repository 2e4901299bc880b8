// What a waiting board wakes for on the real clock, on a wall clock of the
// test's own that moves only while the board sleeps: a program sees the
// same board as on the virtual clock, while the retraces with nothing to
// present and the ticks nobody hears no longer wake it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/pc/board.h"

namespace knuffix::platform {
namespace {

constexpr uint64_t kSecond = 1'000'000'000;

// A host that watches its input and sleeps on the test's clock: each sleep
// moves the clock by what the board asked, or to the key's moment if that
// comes first. It shows the screen as it stood at the last retrace.
class SleepCountingHost : public Host {
 public:
  ClockKind Clock() const override { return ClockKind::Real; }
  void TextOutput(std::string_view, uint8_t) override {}
  bool WatchesInput() const override { return true; }
  void WaitForInput(uint64_t ns) override {
    ++sleeps;
    wallNs += std::min(ns, inputEveryNs);
    if (keyAtNs && *keyAtNs < wallNs) wallNs = *keyAtNs;
  }
  void Pump() override {
    const uint64_t now = board_->sched.Kind() == ClockKind::Real ? wallNs : board_->Now();
    if (keyAtNs && *keyAtNs <= now) {
      board_->keyboard.Push(0x1C, '\r');
      keyAtNs.reset();
    }
  }
  void OnRetrace() override {
    shownVersion = board_->vga.ScreenVersion();
    lateness.push_back(board_->sched.Kind() == ClockKind::Real ? int64_t(board_->sched.WallNow() - board_->Now()) : 0);
  }
  bool ShowsCurrentScreen() override { return presentsChanges && board_->vga.ScreenVersion() == shownVersion; }
  bool Hurries() const override { return hurrying; }

  bool presentsChanges = true;  // false: a host that cannot tell
  bool hurrying = false;
  uint64_t wallNs = 0;
  uint64_t inputEveryNs = UINT64_MAX;  // a sleep ends this soon, as input ends it
  int sleeps = 0;
  std::optional<uint64_t> keyAtNs;  // on the wall clock, or the board's when virtual
  uint64_t shownVersion = ~uint64_t(0);
  std::vector<int64_t> lateness;  // of each retrace start: the wall clock behind the board's
};

struct Rig {
  explicit Rig(ClockKind clock) : board(MachineConfig{}, clock, {}, &host) {
    board.sched.SetWallSource([this] { return host.wallNs; });
    Regs r;
    r.ax = 0x0013;
    board.Int(0x10, r);
  }
  SleepCountingHost host;
  Board board;
};

using Seen = std::tuple<uint64_t, uint8_t, uint32_t, uint64_t>;  // time, 3DAh, BIOS ticks, frames

// Each case waits for a second of the board's clock in one of the ways
// programs wait, reading the status register and the tick count after every
// wait; on the real clock the host counts its sleeps.
TEST(WaitingWakeups, AWaitingProgramSeesTheVirtualBoardAndSleepsThroughWhatServesNothing) {
  struct Case {
    const char* what;
    void (*wait)(Board&);
    bool presentsChanges;
    bool timerHooked;
    int minSleeps, maxSleeps;
  };
  const Case cases[] = {
      // 70 retraces with nothing new on the screen and 18 ticks that only
      // count the time of day: woken only every 50 ms to look around.
      {"waits for input", [](Board& b) { b.IdleForInput(); }, true, false, 15, 25},
      {"waits for a key", [](Board& b) { b.IdleForKey(); }, true, false, 15, 25},
      // A host that cannot tell what it shows presents at every retrace.
      {"waits for input, host cannot tell", [](Board& b) { b.IdleForInput(); }, false, false, 69, 75},
      // A program's own tick handler runs on time: every retrace and tick.
      {"waits for a key, INT 1Ch hooked", [](Board& b) { b.IdleForKey(); }, true, true, 150, 165},
      {"waits for the next event", [](Board& b) { b.Idle(); }, true, false, 150, 165},
  };
  for (const Case& c : cases) {
    auto run = [&](ClockKind clock, int* sleeps) {
      Rig rig(clock);
      Board& board = rig.board;
      rig.host.presentsChanges = c.presentsChanges;
      uint64_t heard = 0;
      if (c.timerHooked) board.ints.SetVector(0x1C, board.ints.Register("user tick", [&](Regs&) { ++heard; }));
      // On the real clock the end of a retrace is an event only once a
      // program reads the bit during it, as here after the first.
      board.In8(0x3DA);
      std::vector<Seen> seen;
      const int sleepsBefore = rig.host.sleeps;
      while (board.Now() < kSecond) {
        c.wait(board);
        seen.emplace_back(board.Now(), board.In8(0x3DA), board.bios.TickCount(), board.vga.Frames());
      }
      if (c.timerHooked) {
        EXPECT_EQ(heard, board.bios.TickCount()) << c.what;
      }
      *sleeps = rig.host.sleeps - sleepsBefore;
      return seen;
    };
    int virtualSleeps = 0, realSleeps = 0;
    const std::vector<Seen> virtualSeen = run(ClockKind::Virtual, &virtualSleeps);
    ASSERT_GT(virtualSeen.size(), 80u) << c.what;
    EXPECT_EQ(std::get<2>(virtualSeen.back()), 18u) << c.what;
    EXPECT_EQ(run(ClockKind::Real, &realSleeps), virtualSeen) << c.what;
    EXPECT_EQ(virtualSleeps, 0) << c.what;
    EXPECT_GE(realSleeps, c.minSleeps) << c.what;
    EXPECT_LE(realSleeps, c.maxSleeps) << c.what;
  }
}

// A retrace start after the screen changed still runs on time, so the host
// presents the change at once; the ones after it, with nothing new, wait.
TEST(WaitingWakeups, TheRetraceAfterAChangeRunsOnTime) {
  Rig rig(ClockKind::Real);
  Board& board = rig.board;
  const int64_t gather = int64_t(Scheduler::kMs);  // the board wakes a little after an event
  int changes = 0;
  for (uint64_t at = 100 * Scheduler::kMs; at <= kSecond; at += 100 * Scheduler::kMs) {
    while (board.Now() < at) board.IdleUntil(at);
    board.mem.Write8(0xA0000 + uint32_t(changes), 15);  // a pixel: the screen changed
    ++changes;
    const size_t retracesBefore = rig.host.lateness.size();
    while (rig.host.lateness.size() == retracesBefore) board.IdleForInput();
    EXPECT_LE(rig.host.lateness.back(), gather) << "the retrace after change " << changes;
  }
  // Each change costs its own wake and its retrace's; the 70 retraces with
  // nothing new do not wake the board.
  EXPECT_LE(rig.host.sleeps, 2 * changes + 22);
}

// A key read through the BIOS that slept through the ticks and retraces:
// the key is read, the board then catches up with the wall clock without
// sleeping, and there it holds what a board on the virtual clock holds at
// the same moment.
TEST(WaitingWakeups, AKeyReadThatSleptThroughTheTicksCatchesUpInOrder) {
  Rig rig(ClockKind::Real);
  Board& board = rig.board;
  rig.host.keyAtNs = kSecond;
  Regs r;
  r.ax = 0x0000;
  board.Int(0x16, r);
  EXPECT_EQ(r.al(), '\r');
  EXPECT_LE(rig.host.sleeps, 22);
  const int sleepsAtKey = rig.host.sleeps;
  while (*board.sched.NextDue() <= rig.host.wallNs) board.IdleForInput();
  EXPECT_EQ(rig.host.sleeps, sleepsAtKey) << "a board behind the wall clock does not sleep";

  Rig twin(ClockKind::Virtual);
  while (twin.board.Now() < board.Now()) twin.board.Idle();
  ASSERT_EQ(twin.board.Now(), board.Now());
  EXPECT_EQ(board.bios.TickCount(), twin.board.bios.TickCount());
  EXPECT_EQ(board.bios.TickCount(), 18u);
  EXPECT_EQ(board.vga.Frames(), twin.board.vga.Frames());
  EXPECT_EQ(board.vga.InRetrace(), twin.board.vga.InRetrace());
}

// Input that wakes the board far more often than its events come (a mouse
// moved at 1000 reports a second) must not move its clock on faster than
// the wall clock: a program polling the retrace keeps 70 frames a second.
TEST(WaitingWakeups, InputWakingTheBoardOftenDoesNotRunItsClockAhead) {
  Rig rig(ClockKind::Real);
  Board& board = rig.board;
  rig.host.inputEveryNs = Scheduler::kMs;
  const uint64_t frames0 = board.vga.Frames();
  uint64_t worstAhead = 0;
  while (rig.host.wallNs < kSecond) {
    while (board.In8(0x3DA) & 0x08) {}
    while (!(board.In8(0x3DA) & 0x08)) {}
    if (board.Now() > board.sched.WallNow()) worstAhead = std::max(worstAhead, board.Now() - board.sched.WallNow());
  }
  EXPECT_LE(worstAhead, Vga::kFrameNs);
  EXPECT_NEAR(double(board.vga.Frames() - frames0), 70.0, 2.0);
}


// A host in a hurry (a page being left, whose waits return at once) lets
// the board go from event to event without the wall clock, so that the
// program's end takes no real time.
TEST(WaitingWakeups, AHurryingHostLetsTheClockRunAheadOfTheWallClock) {
  for (bool hurrying : {false, true}) {
    Rig rig(ClockKind::Real);
    rig.host.hurrying = hurrying;
    rig.host.inputEveryNs = 0;  // every wait returns at once; the wall clock stands
    const uint64_t frames0 = rig.board.vga.Frames();
    for (int i = 0; i < 2000; ++i) rig.board.Idle();
    EXPECT_EQ(rig.host.wallNs, 0u);
    if (hurrying) {
      EXPECT_GT(rig.board.vga.Frames() - frames0, 10u) << "the board went on through its retraces";
    } else {
      EXPECT_LE(rig.board.vga.Frames() - frames0, 1u) << "the board stayed with the wall clock";
    }
  }
}

}  // namespace
}  // namespace knuffix::platform
