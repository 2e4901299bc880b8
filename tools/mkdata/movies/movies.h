#pragma once
#include <filesystem>

namespace knuffix::mkdata {

// Writes the files of gameDir/MOVIE.
void WriteMovies(const std::filesystem::path& gameDir);

}  // namespace knuffix::mkdata
