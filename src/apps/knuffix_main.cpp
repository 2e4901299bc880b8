// The game.
#include "platform/hosts/program.h"
#include "shell/knuffix.h"

// The second build (real numbers in software) names itself in its window's title.
#ifdef KNUFFIX_SOFT_REAL
constexpr const char* kWindowTitle = "Knuffix (knuffix2)";
#else
constexpr const char* kWindowTitle = "Knuffix";
#endif

int main(int argc, char** argv) {
  return knuffix::platform::RunProgramObject<knuffix::shell::Knuffix>({"knuffix", kWindowTitle}, argc, argv);
}
