#include "movies/movies.h"

namespace knuffix::mkdata {

void WriteMovies(const std::filesystem::path& gameDir) {
  std::filesystem::create_directories(gameDir / "MOVIE");
}

}  // namespace knuffix::mkdata
