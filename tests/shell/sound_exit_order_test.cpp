#include <gtest/gtest.h>

#include "shell/knuffix.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::shell {
namespace {

// Ends the program as soon as a line containing `trigger` is written, as a
// fatal stop at that point of the start-up would.
class StoppingHost : public testing::RecordingHost {
 public:
  explicit StoppingHost(std::string trigger) : trigger_(std::move(trigger)) {}
  void TextOutput(std::string_view text, uint8_t attribute) override {
    RecordingHost::TextOutput(text, attribute);
    if (!stopped_ && stream.find(trigger_) != std::string::npos) {
      stopped_ = true;
      board_->Halt(0);
    }
  }

 private:
  std::string trigger_;
  bool stopped_ = false;
};

// A stop while the fast timer and the sound card both run: the sound hook
// runs first, so by the time the timer puts the PIT back the sound vector
// is back already, and at the end both vectors are as before.
TEST(ExitHooks, SoundHookRunsBeforeTheTimerHook) {
  testing::TempDir dir;
  StoppingHost host("Erfolgreich!");
  auto board = testing::MakeBoard({}, dir.str(), {}, &host);
  platform::FarPtr soundVector = board->ints.GetVector(0x0D);
  platform::FarPtr timerVector = board->ints.GetVector(0x08);
  Knuffix game(*board);
  try {
    game.Main();
  } catch (const platform::ProgramExit&) {
  }
  ASSERT_TRUE(game.sound.soundReady);
  ASSERT_NE(board->ints.GetVector(0x0D), soundVector);
  bool timerHookSeen = false, soundBackFirst = false;
  board->ports.trace = [&](uint16_t port, uint8_t, bool write) {
    if (write && port == 0x43 && !timerHookSeen) {
      timerHookSeen = true;
      soundBackFirst = board->ints.GetVector(0x0D) == soundVector;
    }
  };
  EXPECT_EQ(board->dos.RunExitChain(0), 0);
  board->ports.trace = nullptr;
  EXPECT_TRUE(timerHookSeen);
  EXPECT_TRUE(soundBackFirst);
  EXPECT_EQ(board->ints.GetVector(0x0D), soundVector);
  EXPECT_EQ(board->ints.GetVector(0x08), timerVector);
  EXPECT_FALSE(board->dos.exitProc);
}

}  // namespace
}  // namespace knuffix::shell
