// moviepreview MOVIE.vd2 OUTDIR [FRAME...]: decodes a movie with the
// project's own VD2 decoder and writes PNG files to look at: the given
// frames (every frame when none is given) at twice their size, and a
// contact sheet of every third frame.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "movie/vd2_format.h"
#include "platform/hosts/captures.h"

namespace vd2 = knuffix::movie::vd2;

namespace {

// Pixels through the palette (6-bit DAC values) into 8-bit RGB, each
// pixel `scale` times in both directions.
void Paint(std::vector<uint8_t>& rgb, uint32_t rgbWidth, uint32_t atX, uint32_t atY, const std::vector<uint8_t>& pixels,
           const vd2::MovieFile& movie, int scale) {
  for (uint32_t y = 0; y < uint32_t(movie.height) * scale; ++y)
    for (uint32_t x = 0; x < uint32_t(movie.width) * scale; ++x) {
      const uint8_t c = pixels[size_t(y / scale) * movie.width + x / scale];
      for (int k = 0; k < 3; ++k)
        rgb[((size_t(atY + y) * rgbWidth) + atX + x) * 3 + k] = uint8_t(movie.palette[3 * c + k] * 255 / 63);
    }
}

bool Save(const std::filesystem::path& path, const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h) {
  std::string error;
  if (knuffix::platform::hosts::WritePng(path.string(), rgb, w, h, error)) return true;
  std::fprintf(stderr, "moviepreview: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: moviepreview MOVIE.vd2 OUTDIR [FRAME...]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vd2::MovieFile movie;
  if (vd2::ParseMovie(file, movie) != vd2::ParseStatus::Ok) {
    std::fprintf(stderr, "moviepreview: %s is not a whole VD2 movie\n", argv[1]);
    return 1;
  }
  const auto pictures = vd2::DecodePictures(movie);
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  std::vector<size_t> wanted;
  for (int i = 3; i < argc; ++i) wanted.push_back(std::stoul(argv[i]));
  if (wanted.empty())
    for (size_t n = 0; n < pictures.size(); ++n) wanted.push_back(n);

  const int scale = 2;
  const uint32_t w = movie.width * scale, h = movie.height * scale;
  for (size_t n : wanted) {
    if (n >= pictures.size()) continue;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    Paint(rgb, w, 0, 0, pictures[n], movie, scale);
    char name[32];
    std::snprintf(name, sizeof name, "frame_%03zu.png", n);
    if (!Save(out / name, rgb, w, h)) return 1;
  }

  const size_t columns = 6, shown = (pictures.size() + 2) / 3;
  const size_t rows = (shown + columns - 1) / columns;
  const uint32_t sheetW = uint32_t(columns) * (movie.width + 2), sheetH = uint32_t(rows) * (movie.height + 2);
  std::vector<uint8_t> sheet(size_t(sheetW) * sheetH * 3, 40);
  for (size_t k = 0; k < shown; ++k)
    Paint(sheet, sheetW, uint32_t(k % columns) * (movie.width + 2), uint32_t(k / columns) * (movie.height + 2),
          pictures[k * 3], movie, 1);
  std::printf("%zu frames of %u x %u\n", pictures.size(), movie.width, movie.height);
  return Save(out / "sheet.png", sheet, sheetW, sheetH) ? 0 : 1;
}
