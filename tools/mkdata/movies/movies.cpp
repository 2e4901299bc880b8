/*
 * Renders the two movies in memory, encodes each picture list with its palette and writes the
 * result to disk, passing failure up as false.
 */
#include "movies/movies.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "movie/vd2_format.h"

namespace knuffix::mkdata {

namespace {

bool WriteMovie(const std::filesystem::path& file, const movies::MoviePictures& pictures) {
  // Every frame fits: a raw frame of 320 x 180 is 57,600 bytes.
  const auto bytes = movie::vd2::EncodeMovie(movies::kMovieWidth, movies::kMovieHeight, pictures.palette,
                                             pictures.frames);
  std::ofstream out(file, std::ios::binary);
  if (bytes) out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
  // A stream that failed to open also tests false, so this covers it as well as a failed encode.
  if (!bytes || !out) {
    std::fprintf(stderr, "mkdata: cannot write %s\n", file.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

bool WriteMovies(const std::filesystem::path& gameDir) {
  const auto folder = gameDir / "MOVIE";
  std::error_code ec;
  // With ec this reports errors without throwing; a missing folder then shows when the file fails
  // to open.
  std::filesystem::create_directories(folder, ec);
  // If the intro fails, the outro is not even rendered.
  return WriteMovie(folder / "intro.vd2", movies::IntroPictures()) &&
         WriteMovie(folder / "outro.vd2", movies::OutroPictures());
}

}  // namespace knuffix::mkdata
