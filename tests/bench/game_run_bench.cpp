// A whole game, run as the program: start-up, the intro cut short, the
// menu, 991 frames without a blow on the virtual clock, the lost screen,
// BEENDEN and the shutdown. Wall time of the process from start to exit.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_board.h"

namespace {

namespace fs = std::filesystem;

// The program in a folder of its own with the game tree's data linked in.
int RunWholeGame(const knuffix::testing::TempDir& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.str().c_str()) != 0) _exit(127);
    setenv("KNUFFIX_HOST", "headless", 1);
    setenv("KNUFFIX_INPUT", "script.txt", 1);
    setenv("KNUFFIX_LIMIT", "120", 1);
    unsetenv("KNUFFIX_CAPTURE");
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execl(KNUFFIX_KNUFFIX_BIN, KNUFFIX_KNUFFIX_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_WholeGameHeadless(benchmark::State& state) {
  knuffix::testing::TempDir dir;
  const fs::path tree = fs::path(KNUFFIX_KNUFFIX_BIN).parent_path();
  for (const char* d : {"GRAPHICS", "SOUNDS", "MOVIE"}) fs::create_directory_symlink(tree / d, dir.path() / d);
  dir.Write("script.txt", "100 key esc\n1500 key enter\n41000 key space\n42000 key esc\n");
  for (auto _ : state) {
    if (RunWholeGame(dir) != 0) {
      state.SkipWithError("the game did not end with exit code 0");
      break;
    }
  }
}
BENCHMARK(BM_WholeGameHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
