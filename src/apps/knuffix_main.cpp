// The game.
#include "platform/hosts/program.h"
#include "shell/knuffix.h"

// The second build (real numbers in software) names itself in its window's title.
#ifdef KNUFFIX_SOFT_REAL
constexpr const char* kWindowTitle = "Knuffix (knuffix2)";
#else
constexpr const char* kWindowTitle = "Knuffix";
#endif

constexpr const char* kWords =
    "  help      die Hilfe des Spiels zu seinen Wörtern\n"
    "  nosound   ohne Soundkarte spielen\n"
    "  detect    die Soundkarte in der Hardware suchen, BLASTER nicht lesen\n";

int main(int argc, char** argv) {
  return knuffix::platform::RunProgramObject<knuffix::shell::Knuffix>({"knuffix", kWindowTitle, kWords}, argc, argv);
}
