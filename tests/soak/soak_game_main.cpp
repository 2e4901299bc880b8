// The game as the soak runs it: the program object of knuffix (or, built
// against the second build's libraries, of knuffix2), on the board and the
// host the environment names, exactly as the game's own main() runs it,
// with one addition: after the start-up and after every game the pool is
// looked at. At the end one line goes to stderr (PoolWatch::Summary); a
// pool that changed makes the exit code 3 when the game itself ended with 0.
#include <cstdio>
#include <memory>

#include "platform/hosts/program.h"
#include "shell/knuffix.h"
#include "soak/pool_watch.h"

namespace {

using knuffix::soak::GameEnd;

GameEnd HowTheGameEnded(const knuffix::shell::Knuffix& program) {
  if (program.board.QuitRequested()) return GameEnd::Quit;
  if (program.game.gameLoop.lastKey == knuffix::shell::Knuffix::kEsc) return GameEnd::Esc;
  const int32_t percent = program.game.field.percentHit;
  if (percent < program.settings.minPercent) return GameEnd::Lost;
  return percent >= knuffix::play::ResultScreen::kOutroPercent ? GameEnd::Outro : GameEnd::Won;
}

}  // namespace

int main(int argc, char** argv) {
  knuffix::soak::PoolWatch watch;
  std::unique_ptr<knuffix::shell::Knuffix> program;
  int code = knuffix::platform::RunProgram({"knuffix"}, argc, argv, [&](knuffix::platform::Board& board) {
    // As RunProgramObject: the exit chain's last procedure ends the program object.
    board.dos.exitProc = [&program] { program.reset(); };
    program = std::make_unique<knuffix::shell::Knuffix>(board);
    program->betweenGames = [&watch, &program] { watch.Look(program->flat, HowTheGameEnded(*program)); };
    program->Main();
  });
  std::fprintf(stderr, "%s\n", watch.Summary().c_str());
  return code == 0 && !watch.Unchanged() ? 3 : code;
}
