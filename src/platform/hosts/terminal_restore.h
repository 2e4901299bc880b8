// What the terminal host changed in the terminal, kept where a signal
// handler can reach it: a crash, or a second Ctrl+C while the program is
// still ending, takes the process down without any destructor running, and
// the shell must not be left without echo or on the alternate screen.
// The terminal belongs to the whole process, so this state is process-wide.
#pragma once
#include <termios.h>

namespace knuffix::platform::hosts::terminal_restore {

// The settings before the host changed them; Forget once it has put them
// back itself.
void RememberSettings(const termios& original);
void ForgetSettings();
// Whether the alternate screen is shown (and the cursor perhaps hidden).
void SetAlternateScreen(bool on);

// Puts back what is remembered. Safe inside a signal handler.
void RestoreNow();

// From a signal handler: restores the terminal, then ends the process with
// the signal's default action (a core dump, or the plain end of SIGINT).
[[noreturn]] void RestoreAndDie(int signal);

// Handlers for SIGSEGV, SIGABRT, SIGBUS and SIGFPE that restore the
// terminal before the default action; installed once, for the whole run.
void InstallCrashHandlers();

}  // namespace knuffix::platform::hosts::terminal_restore
