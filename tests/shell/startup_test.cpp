/*
 * Tries the start-up steps one at a time: the command-line words, the conventional memory check,
 * the text segment and the emptying of the key buffer. Apart from the plain string test, a test
 * builds a board with MakeBoard and calls one step on it directly, without going through Main. The
 * memory check can end the program, so it runs inside RunAsProgram, which hands back the exit
 * code.
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"
#include "shell/knuffix.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::shell {
namespace {

TEST(CommandLine, UpperCaseParamTurnsLettersAndUmlauts) {
  EXPECT_EQ(UpperCaseParam("noSound"), "NOSOUND");
  // Three umlaut bytes change to their capitals; 0xE1, the dash and the slash come back as they
  // are.
  EXPECT_EQ(UpperCaseParam("\x84\x94\x81\xE1-/x"), "\x8E\x99\x9A\xE1-/X");
}

// "detector" and "/nosound" set nothing, as only the bare word counts, in any case. A "detect"
// before the help word still counts, one after it does not.
TEST(CommandLine, WordsAreWholeAndHelpEndsTheLook) {
  struct Case {
    std::vector<std::string> params;
    bool detect, noSound, help;
  };
  std::vector<Case> cases = {
      {{}, false, false, false},
      {{"nosound"}, false, true, false},
      {{"NoSound", "DETECT"}, true, true, false},
      {{"/nosound", "-detect", "detector"}, false, false, false},
      {{"help", "detect"}, false, false, true},
      {{"detect", "Help"}, true, false, true},
  };
  for (const auto& c : cases) {
    auto board = testing::MakeBoard({}, {}, c.params);
    CommandLine cl = ParseCommandLine(*board);
    EXPECT_EQ(cl.detectFlag, c.detect) << ::testing::PrintToString(c.params);
    EXPECT_EQ(cl.noSoundFlag, c.noSound) << ::testing::PrintToString(c.params);
    EXPECT_EQ(cl.helpRequested, c.help) << ::testing::PrintToString(c.params);
  }
}

// The first memory test at its boundary: 128 KB pass, one byte less fails.
TEST(StartUp, ConventionalMemoryBoundary) {
  for (uint32_t bytes : {131072u, 131071u}) {
    testing::RecordingHost host;
    platform::MachineConfig m;
    m.convBytes = bytes;
    auto board = testing::MakeBoard(m, {}, {}, &host);
    Knuffix game(*board);
    bool passed = false;
    // passed is set only if the check returns. With too little memory the program ends inside the
    // call, also with exit code 0, so the code alone cannot tell the two cases apart.
    int code = testing::RunAsProgram(*board, [&] {
      game.CheckConventionalMemory();
      passed = true;
    });
    EXPECT_EQ(code, 0);
    if (bytes == 131072) {
      EXPECT_TRUE(passed);
      EXPECT_TRUE(host.Lines().empty());
    } else {
      EXPECT_FALSE(passed);
      EXPECT_EQ(host.Lines(), (std::vector<std::string>{
                                  "Nicht genügend konventioneller Speicher.", "Es fehlen 2 KB Speicher.",
                                  "Entfernen Sie überflüssige TSR-Programme aus den Startdateien."}));
    }
  }
}

TEST(StartUp, TextScreenSegmentFollowsTheEquipmentByte) {
  for (bool mono : {false, true}) {
    platform::MachineConfig m;
    m.mono = mono;
    auto board = testing::MakeBoard(m);
    Knuffix game(*board);
    game.FindTextScreenSegment();
    EXPECT_EQ(game.textScreenSegment, mono ? 0xB000 : 0xB800);
  }
}

TEST(StartUp, FlushKeyboardEmptiesTheBufferIncludingExtendedKeys) {
  auto board = testing::MakeBoard();
  Knuffix game(*board);
  board->keyboard.Push(0x1E, 'a');
  board->keyboard.Push(0x48, 0);  // Up: two reads
  board->keyboard.Push(0x1C, 13);
  game.FlushKeyboard();
  EXPECT_FALSE(board->crt.KeyPressed());
}

}  // namespace
}  // namespace knuffix::shell
