// The text screen across the graphics part of a run: the start-up messages
// come back at the shutdown, and its lines go on right below them.
#include <gtest/gtest.h>

#include "resource_tree.h"
#include "shell/knuffix.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::shell::test {
namespace {

std::string TextRow(platform::Board& board, int row) {
  std::string s;
  for (int col = 0; col < 80; ++col) s += char(board.mem.Read8(0xB8000 + uint32_t(row * 80 + col) * 2));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(StartUpScreen, TheShutdownPutsTheStartUpMessagesBackAndWritesBelowThem) {
  testing::TempDir dir;
  WriteTree(dir);
  testing::RecordingHost host;
  auto board = testing::MakeBoard({}, dir.str(), {"nosound"}, &host);
  Knuffix game(*board);
  board->RequestQuit();  // the window closed at once: the start-up, then the shutdown
  EXPECT_EQ(testing::RunAsProgram(*board, [&] { game.Main(); }), 0);
  ASSERT_EQ(host.Lines().back(), "Danke!");

  int started = -1;
  for (int row = 0; row < 25; ++row)
    if (TextRow(*board, row) == "Starte Knuffix...") started = row;
  ASSERT_GE(started, 0) << "the start-up messages are gone";
  EXPECT_EQ(TextRow(*board, started - 1), "Lade Grafiken...");
  EXPECT_EQ(TextRow(*board, started + 1), "Schreibe knuffix.cfg...");
  EXPECT_EQ(TextRow(*board, 23), "Danke!");  // the last line's end scrolled the screen once more
}

}  // namespace
}  // namespace knuffix::shell::test
