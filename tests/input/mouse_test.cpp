/*
 * Drives Mouse against a simulated board, whose mouse driver counts the calls to each function and
 * takes button changes from the host side. ResetMouse comes first in the tests that use the
 * driver, as it finds out whether there is one. The text screen probe goes through the board's
 * screen instead and needs no reset.
 */
#include <gtest/gtest.h>

#include "input/mouse.h"
#include "support/test_board.h"

namespace knuffix::input {
namespace {

TEST(Mouse, ResetReportsTheDriver) {
  for (bool installed : {true, false}) {
    platform::MachineConfig m;
    m.mouse = installed;
    auto board = testing::MakeBoard(m);
    Mouse mouse(*board);
    mouse.ResetMouse();
    EXPECT_EQ(mouse.mouseMissing, !installed);
    if (installed) {
      EXPECT_EQ(mouse.buttonCount, 2);
    }
  }
}

TEST(Mouse, RangeIssuesOnlyTheNeededFunctions) {
  auto board = testing::MakeBoard();
  Mouse mouse(*board);
  mouse.ResetMouse();
  // An empty horizontal range, 0 to 0, skips function 7, which sets the columns, and issues
  // function 8 for the rows. The counts add up, so function 8 stands at 2 after the next call.
  mouse.SetMouseRange(0, 0, 0, 199);
  EXPECT_EQ(board->mouse.Calls(7), 0u);
  EXPECT_EQ(board->mouse.Calls(8), 1u);
  mouse.SetMouseRange(0, 319, 0, 199);
  EXPECT_EQ(board->mouse.Calls(7), 1u);
  EXPECT_EQ(board->mouse.Calls(8), 2u);
  EXPECT_EQ(board->mouse.MaxX(), 319);
  EXPECT_EQ(board->mouse.MaxY(), 199);
}

TEST(Mouse, ButtonMasksAndPosition) {
  auto board = testing::MakeBoard();
  Mouse mouse(*board);
  mouse.ResetMouse();
  mouse.SetMouseRange(0, 319, 0, 199);
  // The host numbers the buttons 0 and 1, while Mouse uses bits: left is 1, right is 2. A mask of
  // both counts as down when either button is held.
  board->mouse.HostButton(1, true);  // right only
  EXPECT_FALSE(mouse.MouseButtonDown(Mouse::kLeft));
  EXPECT_TRUE(mouse.MouseButtonUp(Mouse::kLeft));
  EXPECT_TRUE(mouse.MouseButtonDown(Mouse::kLeft | Mouse::kRight));
  board->mouse.HostButton(1, false);
  board->mouse.HostButton(0, true);
  EXPECT_TRUE(mouse.MouseButtonDown(3));
  board->Idle();  // the calls before a wait are one poll, which saw the right button
  mouse.SetMousePosition(100, 50);
  uint16_t buttons = 0, x = 0, y = 0;
  mouse.GetMouseState(buttons, x, y);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
}

TEST(Mouse, ProbeFindsTheTextScreenAndKeepsTheCursor) {
  auto board = testing::MakeBoard();
  Mouse mouse(*board);
  // Puts the cursor away from the corner, so a probe that fails to restore it shows.
  board->crt.GotoXY(17, 9);
  mouse.ProbeTextScreenSize();
  EXPECT_EQ(mouse.textColumns, 80);
  EXPECT_EQ(mouse.textRows, 25);
  EXPECT_EQ(board->crt.WhereX(), 17);
  EXPECT_EQ(board->crt.WhereY(), 9);
}

}  // namespace
}  // namespace knuffix::input
