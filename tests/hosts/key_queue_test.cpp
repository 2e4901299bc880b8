// Keys a host receives faster than the program reads them wait in the host
// and reach the 15-key BIOS buffer in order as it empties, up to the host's
// bound: a line pasted into the terminal, a burst of scripted keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/hosts/headless_host.h"
#include "platform/hosts/key_queue.h"
#include "platform/hosts/terminal_host.h"
#include "support/test_board.h"

namespace knuffix::platform::hosts {
namespace {

// Takes every key the program gets until none has come for a while.
std::string ReadAllKeys(Board& board) {
  std::string typed;
  for (int idle = 0; idle < 50;) {
    if (board.keyboard.HasKey()) {
      typed += char(board.keyboard.Pop() & 0xFF);
      idle = 0;
    } else {
      board.Idle();
      ++idle;
    }
  }
  return typed;
}

// stdin as a pipe holding `bytes`, for as long as it lives.
class StdinFrom {
 public:
  explicit StdinFrom(const std::string& bytes) {
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    EXPECT_EQ(write(p[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(p[1]);
    saved_ = dup(STDIN_FILENO);
    dup2(p[0], STDIN_FILENO);
    close(p[0]);
  }
  ~StdinFrom() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

std::string Letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
  return s;
}

TEST(KeyQueue, APastedLineReachesTheProgramWholeAndInOrder) {
  const std::string path = "/home/spieler/Spiele/Knuffix/eine/recht/lange/Pfadangabe/x1234";
  ASSERT_EQ(path.size(), 62u);
  // Beyond the host's bound, keys are dropped: the first 15 fill the BIOS
  // buffer, the next 256 wait in the host.
  for (const auto& [typed, arrives] :
       {std::pair{path, path}, std::pair{Letters(400), Letters(Keyboard::kCapacity + KeyQueue::kBound)}}) {
    StdinFrom in(typed);
    TerminalHost host(HostOptions{"test", {}, {}});
    auto board = testing::MakeBoard({}, {}, {}, &host);
    board->Idle();  // the host reads the whole paste before the program reads a key
    EXPECT_TRUE(board->keyboard.Full());
    EXPECT_EQ(ReadAllKeys(*board), arrives);
  }
}

TEST(KeyQueue, ScriptedKeysBeyondTheBufferWaitTheirTurn) {
  std::string script;
  const std::string keys = Letters(40);
  for (char c : keys) script += "5 key " + std::string(1, c) + "\n";
  Script parsed;
  ParseScript(script, parsed);
  ASSERT_TRUE(parsed.skipped.empty());
  HeadlessHost host(HostOptions{"test", parsed, {}});
  auto board = testing::MakeBoard({}, {}, {}, &host);
  EXPECT_EQ(ReadAllKeys(*board), keys);
}

}  // namespace
}  // namespace knuffix::platform::hosts
