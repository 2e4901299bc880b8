// mkdata GAMEDIR: writes the game's data tree (SOUNDS, GRAPHICS, MOVIE)
// into GAMEDIR. The same bytes on every run.
#include <cstdio>
#include <filesystem>

#include "art/graphics.h"
#include "movies/movies.h"
#include "sounds/sounds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdata GAMEDIR\n");
    return 2;
  }
  const std::filesystem::path gameDir = argv[1];
  if (!knuffix::mkdata::WriteSounds(gameDir)) return 1;
  if (!knuffix::mkdata::WriteGraphics(gameDir)) return 1;
  if (!knuffix::mkdata::WriteMovies(gameDir)) return 1;  // made of the same pictures
  return 0;
}
