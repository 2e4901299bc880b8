// The INT 33h mouse driver: reset range per mode, position, clamping, and
// presses latched until a poll has seen them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

using testing::MakeBoard;

Regs Mouse(Board& board, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  board.Int(0x33, r);
  return r;
}

TEST(Mouse, ResetGivesTheCurrentModesPixelsAndCentresThePointer) {
  struct Case {
    const char* name;
    uint16_t vbeMode;  // 0: BIOS mode below
    uint8_t biosMode;
    int maxX, maxY;
  };
  for (Case c : {Case{"text", 0, 0x03, 639, 199}, Case{"13h", 0, 0x13, 319, 199},
                 Case{"640x480", 0x101, 0, 639, 479}}) {
    auto board = MakeBoard();
    Regs set;
    set.ax = c.vbeMode ? 0x4F02 : c.biosMode;
    set.bx = c.vbeMode;
    board->Int(0x10, set);
    Mouse(*board, 7, 100, 110);  // a range the reset must forget
    Regs r = Mouse(*board, 0);
    EXPECT_EQ(r.ax, 0xFFFF) << c.name;
    EXPECT_EQ(r.bx, 2) << c.name;
    MouseDriver& m = board->mouse;
    EXPECT_EQ(m.MinX(), 0) << c.name;
    EXPECT_EQ(m.MaxX(), c.maxX) << c.name;
    EXPECT_EQ(m.MinY(), 0) << c.name;
    EXPECT_EQ(m.MaxY(), c.maxY) << c.name;
    r = Mouse(*board, 3);
    EXPECT_EQ(r.cx, (c.maxX + 1) / 2) << c.name;
    EXPECT_EQ(r.dx, (c.maxY + 1) / 2) << c.name;
  }
}

TEST(Mouse, PositionIsClampedToTheRange) {
  auto board = MakeBoard();
  Regs mode;
  mode.ax = 0x0013;
  board->Int(0x10, mode);
  Mouse(*board, 0);
  struct Case {
    int16_t x, y;
    uint16_t wantX, wantY;
  };
  for (Case c : {Case{-5, -1, 0, 0}, Case{400, 250, 319, 199}, Case{319, 0, 319, 0}, Case{17, 33, 17, 33}}) {
    Mouse(*board, 4, uint16_t(c.x), uint16_t(c.y));
    Regs r = Mouse(*board, 3);
    EXPECT_EQ(r.cx, c.wantX) << c.x;
    EXPECT_EQ(r.dx, c.wantY) << c.y;
  }
  board->mouse.HostMoveTo(1000, -20);
  EXPECT_EQ(board->mouse.X(), 319);
  EXPECT_EQ(board->mouse.Y(), 0);
}

TEST(Mouse, RangeFunctionsExchangeReversedLimitsAndPullThePointerIn) {
  auto board = MakeBoard();
  Mouse(*board, 0);
  Mouse(*board, 4, 600, 150);
  Mouse(*board, 7, 300, 10);  // min > max: exchanged
  EXPECT_EQ(board->mouse.MinX(), 10);
  EXPECT_EQ(board->mouse.MaxX(), 300);
  Mouse(*board, 8, 20, 120);
  Regs r = Mouse(*board, 3);
  EXPECT_EQ(r.cx, 300);
  EXPECT_EQ(r.dx, 120);
  Mouse(*board, 7, uint16_t(-50), 5);  // signed limits
  EXPECT_EQ(Mouse(*board, 3).cx, 5);
  Mouse(*board, 4, uint16_t(-100), 0);
  EXPECT_EQ(int16_t(Mouse(*board, 3).cx), -50);
  EXPECT_EQ(Mouse(*board, 3).dx, 20);
}

TEST(Mouse, ButtonsAreReportedAndSurviveAReset) {
  auto board = MakeBoard();
  board->mouse.HostButton(1, true);
  EXPECT_EQ(Mouse(*board, 3).bx, 2);
  board->mouse.HostButton(0, true);
  Mouse(*board, 0);
  EXPECT_EQ(Mouse(*board, 3).bx, 3);
  board->mouse.HostButton(1, false);
  board->mouse.HostButton(7, true);  // no such button
  board->Idle();  // the calls before a wait are one poll, which saw the right button down
  EXPECT_EQ(Mouse(*board, 3).bx, 1);
  EXPECT_EQ(board->mouse.Calls(3), 3u);
  EXPECT_EQ(board->mouse.Calls(0), 1u);
}

// A press is latched until the program has polled and waited once, however
// short it was; the calls of one poll (before the program waits) agree.
TEST(Mouse, APressIsReportedByThePollAfterItEvenWhenAlreadyReleased) {
  struct Step {
    const char* what;  // "p0"/"r0": press/release button 0, "m": move to 50,60, "w": the program waits
    uint16_t buttons;  // then the next two polls report these buttons
    uint16_t x, y;     // at this position
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a click between two polls", {{"p0 m r0", 1, 10, 20}, {"w", 0, 50, 60}}},
      {"two clicks before a poll count once", {{"p0 r0 m p0 r0", 1, 10, 20}, {"w", 0, 50, 60}}},
      {"each button apart", {{"p1 r1 p0", 3, 10, 20}, {"m w", 1, 50, 60}, {"r0 w", 0, 50, 60}}},
      {"a long press as it is", {{"p0 m", 1, 50, 60}, {"w", 1, 50, 60}, {"r0", 0, 50, 60}}},
      {"a press after the poll waits for the next", {{"", 0, 10, 20}, {"p0 r0 w", 1, 10, 20}, {"w", 0, 10, 20}}},
  };
  for (const Case& c : cases) {
    auto board = MakeBoard();
    MouseDriver& m = board->mouse;
    Mouse(*board, 0);
    m.HostMoveTo(10, 20);
    Mouse(*board, 3);
    board->Idle();
    for (const Step& step : c.steps) {
      std::istringstream words(step.what);
      for (std::string word; words >> word;) {
        if (word[0] == 'p' || word[0] == 'r') m.HostButton(word[1] - '0', word[0] == 'p');
        if (word == "m") m.HostMoveTo(50, 60);
        if (word == "w") board->Idle();
      }
      for (int poll = 0; poll < 2; ++poll) {
        Regs r = Mouse(*board, 3);
        EXPECT_EQ(r.bx, step.buttons) << c.name << ", after " << step.what << ", call " << poll;
        EXPECT_EQ(r.cx, step.x) << c.name << ", after " << step.what;
        EXPECT_EQ(r.dx, step.y) << c.name << ", after " << step.what;
      }
    }
  }
}

TEST(Mouse, WaitingForAClickIdlesUntilItComes) {
  // A loop that only reads the state, as a wait for a click does, reaches
  // the press without spinning through every microsecond of the wait.
  auto board = MakeBoard();
  Mouse(*board, 0);
  constexpr uint64_t kAt = 200 * Scheduler::kMs;
  board->sched.At(kAt, [&] { board->mouse.HostButton(0, true); });
  int polls = 0;
  while ((Mouse(*board, 3).bx & 1) == 0) ++polls;
  EXPECT_GE(board->Now(), kAt);
  EXPECT_LT(polls, 5000);  // 200 ms of 5 us calls would be 40000
}

TEST(Mouse, MissingDriverLeavesEveryRegisterAlone) {
  MachineConfig m;
  m.mouse = false;
  auto board = MakeBoard(m);
  EXPECT_EQ(Mouse(*board, 0).ax, 0);  // reads as "no driver"
  Regs r = Mouse(*board, 3, 0x1234, 0x5678);
  EXPECT_EQ(r.ax, 3);
  EXPECT_EQ(r.cx, 0x1234);
  EXPECT_EQ(r.dx, 0x5678);
  EXPECT_EQ(board->mouse.Calls(0), 1u);  // the program's call is still seen
}

}  // namespace
}  // namespace knuffix::platform
