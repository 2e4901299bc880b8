// The game.
#include "platform/board/program.h"
#include "shell/knuffix.h"

int main(int argc, char** argv) {
  return knuffix::platform::RunProgramObject<knuffix::shell::Knuffix>({"knuffix"}, argc, argv);
}
