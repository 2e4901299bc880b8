// The installer on a real terminal (a pseudo-terminal): its screens in the
// terminal host's full-screen view with their colours and box characters,
// Ctrl+C as Esc, and the terminal as it was found afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/pty_child.h"
#include "support/test_board.h"

#ifdef KNUFFIX_DIST_DIR
namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;

struct TerminalRun {
  std::string out;
  int exitCode = -1;
  termios before{}, after{};
};

// Runs the installer from build/dist on a pseudo-terminal; `answer` sees
// everything printed so far and returns what to type next ("" for nothing).
template <class Answer>
TerminalRun RunOnTerminal(const std::string& cDrive, Answer answer) {
  TerminalRun run;
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  tcgetattr(slave, &run.before);
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    TakeTerminal(slave);
    for (const char* name : {"KNUFFIX_INPUT", "KNUFFIX_CAPTURE", "KNUFFIX_LIMIT", "KNUFFIX_MACHINE"})
      unsetenv(name);
    setenv("KNUFFIX_HOST", "terminal", 1);
    setenv("KNUFFIX_DRIVES", ("C=" + cDrive).c_str(), 1);
    if (chdir(KNUFFIX_DIST_DIR) != 0) _exit(126);
    execl("./install", "install", nullptr);
    _exit(127);
  }
  bool exited = false;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
      char buf[8192];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) run.out.append(buf, size_t(n));
    }
    if (exited) break;  // one more read after the end
    std::string keys = answer(run.out);
    if (!keys.empty() && write(master, keys.data(), keys.size()) != ssize_t(keys.size())) break;
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else {
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  tcgetattr(slave, &run.after);
  close(master);
  close(slave);
  return run;
}

constexpr std::string_view kAnsiReset = "\x1b[0m";

void ExpectTerminalAsFound(const TerminalRun& run) {
  EXPECT_EQ(run.after.c_lflag & (ICANON | ECHO | ISIG), run.before.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(run.after.c_iflag & (ICRNL | IXON), run.before.c_iflag & (ICRNL | IXON));
  size_t left = run.out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  // The screen left behind keeps its colours, and the terminal's own come back after them.
  size_t lastColour = run.out.rfind("\x1b[0;");
  if (lastColour != std::string::npos && lastColour > left) {
    EXPECT_NE(run.out.find(kAnsiReset, lastColour), std::string::npos) << "colours after the end";
  }
}

TEST(InstallTerminal, TheScreensInColourWithTheirBoxesAndCtrlCCancels) {
  testing::TempDir c;
  bool interrupted = false;
  TerminalRun run = RunOnTerminal(c.str(), [&](const std::string& out) -> std::string {
    if (interrupted || out.find("[Return].") == std::string::npos) return "";
    interrupted = true;
    return "\x03";  // Ctrl+C
  });
  ASSERT_TRUE(interrupted) << run.out;
  EXPECT_EQ(run.exitCode, 0) << run.out;
  size_t left = run.out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos) << run.out;
  const std::string view = run.out.substr(0, left), last = run.out.substr(left);
  EXPECT_NE(view.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(view.find("\x1b[0;34;47m░"), std::string::npos) << "the shaded background, blue on grey";
  EXPECT_NE(view.find("\x1b[0;97;41m╔"), std::string::npos) << "the banner box, white on red";
  EXPECT_NE(view.find("\x1b[0;97;47m╔"), std::string::npos) << "the welcome window, white on grey";
  EXPECT_NE(view.find("\x1b[0;93;44m \"Knuffix\" Installationsprogramm"), std::string::npos)
      << "the title line, yellow on blue";
  EXPECT_NE(last.find("\x1b[0;97;41mEin Fehler ist aufgetreten. Bitte führen Sie INSTALL erneut aus !\x1b[0m\r\n"
                      "Abbruch durch Anwender.\r\n"),
            std::string::npos)
      << last;
  ExpectTerminalAsFound(run);
  EXPECT_FALSE(fs::exists(c.path() / "KNUFFIX"));
}

TEST(InstallTerminal, AWholeInstallationGivesTheTerminalToTheArchiveAndTakesItBack) {
  testing::TempDir c;
  // Enter whenever a new choice is on the screen: welcome, drive, "Ja", unpack, final.
  size_t answered = 0;
  TerminalRun run = RunOnTerminal(c.str(), [&](const std::string& out) -> std::string {
    size_t choices = out.find("Ok!") != std::string::npos ? 1 : 0;
    if (out.find("Ziellaufwerk") != std::string::npos) choices = 2;
    if (out.find("Ist dies korrekt?") != std::string::npos) choices = 3;
    if (out.find("Die Daten werden nun entpackt.") != std::string::npos) choices = 4;
    if (out.find("erfolgreich installiert.") != std::string::npos) choices = 5;
    if (choices <= answered) return "";
    answered = choices;
    return "\r";
  });
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(answered, 5u) << run.out;
  // The copy shows its window and its bar while it runs, before the unpacking is asked for.
  size_t copying = run.out.find("Datei wird kopiert:");
  ASSERT_NE(copying, std::string::npos) << "the copy's window was never drawn";
  EXPECT_LT(copying, run.out.find("Die Daten werden nun entpackt."));
  EXPECT_NE(run.out.find("█", copying), std::string::npos) << "its bar";
  // The archive wrote its lines on the terminal's own screen, between the views.
  size_t unpacked = run.out.find("Entpacke README.DOC");
  ASSERT_NE(unpacked, std::string::npos);
  EXPECT_NE(run.out.rfind("\x1b[?1049l", unpacked), std::string::npos);
  EXPECT_NE(run.out.find("\x1b[?1049h", unpacked), std::string::npos) << "the view comes back";
  const std::string last = run.out.substr(run.out.rfind("\x1b[?1049l"));
  EXPECT_NE(last.find("\"knuffix\" [RETURN] tippen, um \"Knuffix\" zu starten,\r\n"
                      "\"readme\" [RETURN] tippen, um die README.DOC-Datei zu lesen.\r\n"),
            std::string::npos)
      << last;
  ExpectTerminalAsFound(run);
  EXPECT_TRUE(fs::exists(c.path() / "KNUFFIX" / "README.DOC"));
  EXPECT_FALSE(fs::exists(c.path() / "KNUFFIX" / "KNUARJ.EXE"));
}

}  // namespace
}  // namespace knuffix::e2e
#endif
