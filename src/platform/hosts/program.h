// How every program starts on the board: the host settings are read from
// the environment (KNUFFIX_HOST, KNUFFIX_INPUT, KNUFFIX_CAPTURE,
// KNUFFIX_LIMIT, KNUFFIX_MACHINE, KNUFFIX_DRIVES), the host and the board
// are built, the program's body runs, and every way out (a normal return,
// Halt, a run-time error, the time limit, SIGINT or SIGTERM) runs the
// exit-procedure chain before the host is finished.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/board.h"

namespace knuffix::platform {

struct ProgramOptions {
  // Name used in messages on stderr ("knuffix: ...").
  // A program that names only itself gets its name as the window's title.
  ProgramOptions(std::string programName, std::string title = {}, std::string words = {})
      : name(std::move(programName)), windowTitle(std::move(title)), usageWords(std::move(words)) {}
  std::string name;
  // The window's title, for the task bar; empty: the name.
  std::string windowTitle;
  // The program's own command-line words for --help, a line each.
  std::string usageWords;
};

// Returns the process exit code. --help (-h) and --version print their
// text and return 0 before anything else. A malformed setting, an unknown host or a
// missing or bad script prints one line on stderr and returns 2 before the
// body runs.
int RunProgram(const ProgramOptions& options, int argc, char** argv,
               const std::function<void(Board&)>& body);

// Runs a program object `P` (built from the board, entry `Main()`). Its
// modules register exit procedures that refer to it, so it must live until
// the exit chain has run and die before the board: the first procedure of
// the chain, which runs last, destroys it.
template <class P>
int RunProgramObject(const ProgramOptions& options, int argc, char** argv) {
  std::unique_ptr<P> program;
  return RunProgram(options, argc, argv, [&program](Board& board) {
    board.dos.exitProc = [&program] { program.reset(); };
    program = std::make_unique<P>(board);
    program->Main();
  });
}

}  // namespace knuffix::platform
