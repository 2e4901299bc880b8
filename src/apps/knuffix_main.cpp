// The game.
#include "platform/hosts/program.h"
#include "shell/knuffix.h"

int main(int argc, char** argv) {
  return knuffix::platform::RunProgramObject<knuffix::shell::Knuffix>({"knuffix"}, argc, argv);
}
