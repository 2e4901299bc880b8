// The terminal host on a real terminal (a pseudo-terminal): the full-screen
// text view, keys as escape sequences, the last screen printed at the end,
// and the terminal's own settings back afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/pty_child.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

const std::string kBoardtest = KNUFFIX_BOARDTEST_BIN;

[[noreturn]] void StartOnTerminal(int slave, const std::string& cwd,
                                  const std::vector<const char*>& params) {
  TakeTerminal(slave);
  for (const char* name : {"KNUFFIX_INPUT", "KNUFFIX_CAPTURE", "KNUFFIX_LIMIT", "KNUFFIX_MACHINE",
                           "KNUFFIX_DRIVES"})
    unsetenv(name);
  setenv("KNUFFIX_HOST", "terminal", 1);
  if (chdir(cwd.c_str()) != 0) _exit(126);
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // the crash tests leave no core files
  std::vector<const char*> argv = {kBoardtest.c_str()};
  argv.insert(argv.end(), params.begin(), params.end());
  argv.push_back(nullptr);
  execv(kBoardtest.c_str(), const_cast<char* const*>(argv.data()));
  _exit(127);
}

TEST(BoardtestTerminal, FullScreenViewKeysAndTheTerminalRestored) {
  testing::TempDir dir;
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(master);
    StartOnTerminal(slave, dir.str(), {"FULLSCREEN", "TIMEOUT=1000", "LINGER=300"});
  }

  std::string out;
  bool typed = false;
  int status = 0;
  bool exited = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) out.append(buf, size_t(n));
    }
    if (!typed && out.find("\x1b[?1049h") != std::string::npos) {
      ASSERT_EQ(write(master, "\x1b[A", 3), 3);  // the up arrow
      typed = true;
    }
    if (exited) break;  // one more read after the end
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  close(master);
  close(slave);

  ASSERT_TRUE(exited) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  ASSERT_TRUE(typed) << out;
  size_t left = out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos) << out;
  // After leaving the alternate screen: the last text screen as plain lines.
  std::string last = out.substr(left);
  EXPECT_NE(last.find("Taste: Zeichen 00h, Scancode 48h\r\n"), std::string::npos) << last;
  EXPECT_NE(last.find("Maus: kein Klick\r\n"), std::string::npos) << last;
  EXPECT_NE(last.find("Aufräumen.\r\n"), std::string::npos) << last;
  EXPECT_EQ(last.find("\x1b[0;"), std::string::npos) << "colours after the end: " << last;
  // While the view was up, the screen was drawn in colour and the stream not printed.
  EXPECT_NE(out.substr(0, left).find("\x1b[0;37;40m"), std::string::npos);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(after.c_iflag & (ICRNL | IXON), before.c_iflag & (ICRNL | IXON));
}

// The ways out that run no destructor: a crash signal, and a second SIGINT
// right after the first. Each leaves the terminal as it was before.
TEST(BoardtestTerminal, ACrashOrTwoQuickSigintsLeaveTheTerminalRestored) {
  struct Case {
    const char* name;
    std::vector<int> signals;
  };
  const Case cases[] = {{"SIGSEGV", {SIGSEGV}}, {"SIGABRT", {SIGABRT}}, {"SIGBUS", {SIGBUS}},
                        {"SIGFPE", {SIGFPE}},   {"two SIGINTs", {SIGINT, SIGINT}}};
  for (const Case& c : cases) {
    testing::TempDir dir;
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(master);
      StartOnTerminal(slave, dir.str(), {"FULLSCREEN"});  // waits for a key
    }
    std::string out;
    bool sent = false;
    int status = 0;
    bool exited = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!exited && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) out.append(buf, size_t(n));
      }
      if (!sent && out.find("\x1b[?1049h") != std::string::npos) {
        for (int signal : c.signals) kill(pid, signal);
        sent = true;
      }
      exited = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!exited) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, size_t(n));
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    close(master);
    close(slave);

    ASSERT_TRUE(exited && sent) << c.name << ": " << out;
    const int signal = c.signals.front();
    // Two SIGINTs may also be one honoured through the exit chain.
    const bool endedBySignal = WIFSIGNALED(status) && WTERMSIG(status) == signal;
    EXPECT_TRUE(endedBySignal || (signal == SIGINT && WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT))
        << c.name << ": status " << status;
    EXPECT_NE(out.find("\x1b[?1049l", out.find("\x1b[?1049h")), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG)) << c.name;
    EXPECT_EQ(after.c_iflag & (ICRNL | IXON), before.c_iflag & (ICRNL | IXON)) << c.name;
  }
}

}  // namespace
}  // namespace knuffix::e2e
