#include "platform/hosts/terminal_restore.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace knuffix::platform::hosts::terminal_restore {
namespace {

// Written by the host between its own changes, read by a handler: plain
// data of which a handler reads a consistent copy because `haveSettings`
// is set only after `settings` is complete.
termios settings{};
volatile sig_atomic_t haveSettings = 0;
volatile sig_atomic_t alternateScreen = 0;

// Colours off, the cursor shown, the main screen back.
constexpr char kLeaveAlternateScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

extern "C" void OnCrashSignal(int signal) { RestoreAndDie(signal); }

}  // namespace

void RememberSettings(const termios& original) {
  haveSettings = 0;
  settings = original;
  haveSettings = 1;
}

void ForgetSettings() { haveSettings = 0; }

void SetAlternateScreen(bool on) { alternateScreen = on ? 1 : 0; }

void RestoreNow() {
  if (alternateScreen) {
    ssize_t ignored = ::write(STDOUT_FILENO, kLeaveAlternateScreen, sizeof kLeaveAlternateScreen - 1);
    (void)ignored;
    alternateScreen = 0;
  }
  if (haveSettings) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    haveSettings = 0;
  }
}

void RestoreAndDie(int signal) {
  RestoreNow();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // a default action that did not end the process
}

void InstallCrashHandlers() {
  struct sigaction action {};
  action.sa_handler = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) sigaction(signal, &action, nullptr);
}

}  // namespace knuffix::platform::hosts::terminal_restore
