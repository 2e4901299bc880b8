// mkicon OUTDIR: the desktop icon, a brown rat looking out of its hole
// taken from the game's own pictures, as RGBA PNG files OUTDIR/NxN/knuffix.png.
// Colour 0, the game's transparent colour, stays transparent.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/palette.h"

namespace fs = std::filesystem;
using knuffix::mkdata::art::Image;

namespace {

constexpr int kLookingPicture = 5;  // upright, eyes open
constexpr int kBrownRat = 1;

struct Box {
  int left, top, right, bottom;  // inclusive
};

// Starts from an inside-out box (left = width, right = -1), so the first pixel that is not 0 sets
// all four sides through min and max. A picture with only colour 0 keeps right = -1, and main
// tests for that before Icon uses the box.
Box Opaque(const Image& image) {
  Box box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.pixels[size_t(y) * image.width + x] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

bool WriteRgbaPng(const fs::path& path, const std::vector<uint8_t>& rgba, int size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // info is null when either create call failed, so one test covers both and setjmp is reached
  // only with a valid png. No error handler was passed above, so libpng reports later errors by
  // jumping back here, where the struct is freed and the file closed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + size_t(y) * size * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only on closing, so the result of fclose decides whether the
  // file counts as written.
  return std::fclose(file) == 0;
}

// The rat scaled by nearest pixels into a square: a game pixel is 1.2 times
// as tall as wide, so rows are stretched by that much.
std::vector<uint8_t> Icon(const Image& rat, const Box& box, int size) {
  const auto& palette = knuffix::mkdata::art::GamePalette();
  const double w = box.right - box.left + 1, h = (box.bottom - box.top + 1) * 1.2;
  // The longer side fills size - 2 and the offsets centre the shorter one. A box 20 wide and 10
  // high at size 32 has w = 20 and h = 12, so scale is 1.5, offsetX 1 and offsetY 7.
  const double scale = (size - 2) / std::max(w, h);  // a pixel's margin on each side
  const double offsetX = (size - w * scale) / 2, offsetY = (size - h * scale) / 2;
  std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = box.left + int((x - offsetX) / scale);
      const int sy = box.top + int((y - offsetY) / (scale * 1.2));
      // int() cuts towards zero, so a point just before the offset would also land on the first
      // column or row; the offset tests keep it out. In the example above, x = 31 gives column 20,
      // past the last one, 19.
      if (x < offsetX || y < offsetY || sx > box.right || sy > box.bottom) continue;
      const uint8_t c = rat.pixels[size_t(sy) * rat.width + sx];
      if (c == 0) continue;
      uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
      // Stretches the palette's range so that 63 becomes 255.
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(palette[c * 3 + i] * 255 / 63);
      p[3] = 255;
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkicon OUTDIR\n");
    return 2;
  }
  const Image rat = knuffix::mkdata::art::RatPictures(kBrownRat).pictures.at(kLookingPicture);
  const Box box = Opaque(rat);
  if (box.right < 0) {
    std::fprintf(stderr, "mkicon: the rat picture is empty\n");
    return 1;
  }
  for (int size : {32, 48, 64, 128, 256}) {
    const fs::path folder = fs::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size));
    std::error_code ec;
    // With ec given, a failure here does not throw; it shows when the PNG cannot be opened below.
    // The first failure ends the run, and sizes already written stay.
    fs::create_directories(folder, ec);
    if (!WriteRgbaPng(folder / "knuffix.png", Icon(rat, box, size), size)) {
      std::fprintf(stderr, "mkicon: cannot write %s\n", (folder / "knuffix.png").c_str());
      return 1;
    }
  }
  return 0;
}
