// A quit request ends every wait of the board's blocking services: each
// answers at once (Esc, an empty line, the end of a delay), whether the
// request came before the call or during the wait, and the request stays.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

constexpr uint64_t kQuitAt = 250 * Scheduler::kMs;

struct Service {
  const char* name;
  // Runs the wait and returns what the program got, as text.
  std::function<std::string(Board&)> wait;
  std::string answer;
};

const Service kServices[] = {
    {"INT 16h 00h",
     [](Board& b) {
       Regs r;
       b.Int(0x16, r);
       return std::to_string(r.ax);
     },
     std::to_string(0x011B)},
    {"INT 16h 10h",
     [](Board& b) {
       Regs r;
       r.ax = 0x1000;
       b.Int(0x16, r);
       return std::to_string(r.ax);
     },
     std::to_string(0x011B)},
    {"ReadKey", [](Board& b) { return std::to_string(b.crt.ReadKey()); }, "27"},
    {"ReadLn", [](Board& b) { return "[" + b.crt.ReadLn() + "]"; }, "[]"},
    {"Delay",
     [](Board& b) {
       b.crt.Delay(60'000);
       return std::string("done");
     },
     "done"},
};

TEST(QuitRequest, EndsEveryBlockingWaitWhenItArrives) {
  for (const Service& s : kServices) {
    auto board = testing::MakeBoard();
    board->sched.At(kQuitAt, [&] { board->RequestQuit(); });
    EXPECT_EQ(s.wait(*board), s.answer) << s.name;
    // Returned at the request, not a moment of virtual time later.
    EXPECT_GE(board->Now(), kQuitAt) << s.name;
    EXPECT_LT(board->Now(), kQuitAt + Scheduler::kMs) << s.name;
    EXPECT_TRUE(board->QuitRequested()) << s.name;
  }
}

TEST(QuitRequest, AfterTheRequestEveryCallAnswersAtOnceAndKeysStayBuffered) {
  for (const Service& s : kServices) {
    auto board = testing::MakeBoard();
    board->RequestQuit();
    board->keyboard.Push(0x1E, 'a');
    board->keyboard.Push(0x1C, 13);
    for (int call = 0; call < 3; ++call) EXPECT_EQ(s.wait(*board), s.answer) << s.name << " call " << call;
    EXPECT_LT(board->Now(), Scheduler::kMs) << s.name;
    EXPECT_EQ(board->keyboard.Peek(), 0x1E61) << s.name;
    EXPECT_TRUE(board->QuitRequested()) << s.name;
  }
}

TEST(QuitRequest, ReadLnDropsWhatWasTypedBeforeTheQuit) {
  auto board = testing::MakeBoard();
  board->sched.At(10 * Scheduler::kMs, [&] { board->keyboard.Push(0x1E, 'a'); });
  board->sched.At(20 * Scheduler::kMs, [&] { board->keyboard.Push(0x30, 'b'); });
  board->sched.At(kQuitAt, [&] { board->RequestQuit(); });
  EXPECT_EQ(board->crt.ReadLn(), "");
  EXPECT_EQ(board->crt.WhereY(), 2);  // the line is ended as Enter ends it
}

TEST(QuitRequest, AnExtendedKeyIsFinishedBeforeEscAnswers) {
  auto board = testing::MakeBoard();
  board->keyboard.Push(0x48, 0);  // Up: 0, then its scan code
  EXPECT_EQ(board->crt.ReadKey(), 0);
  board->RequestQuit();
  EXPECT_EQ(board->crt.ReadKey(), 0x48);
  EXPECT_EQ(board->crt.ReadKey(), 27);
}

TEST(QuitRequest, AProgramCanTakeCtrlCAsAQuitRequestWhileOtherSignalsStillEndIt) {
  auto board = testing::MakeBoard();
  board->SetInterruptRequestsQuit(true);
  board->RequestSignalExit(128 + SIGINT);
  board->Idle();
  EXPECT_TRUE(board->QuitRequested());
  board->RequestSignalExit(128 + SIGTERM);
  EXPECT_EQ(testing::RunAsProgram(*board, [&] { board->Idle(); }), 128 + SIGTERM);

  auto plain = testing::MakeBoard();
  plain->RequestSignalExit(128 + SIGINT);
  EXPECT_EQ(testing::RunAsProgram(*plain, [&] { plain->Idle(); }), 128 + SIGINT);
  EXPECT_FALSE(plain->QuitRequested());
}

}  // namespace
}  // namespace knuffix::platform
