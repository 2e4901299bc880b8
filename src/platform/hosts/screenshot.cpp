#include "platform/hosts/screenshot.h"

#include <png.h>

#include <csetjmp>
#include <filesystem>
#include <vector>

#include "platform/devices/vga.h"
#include "platform/hosts/captures.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/recorder.h"
#include "platform/pc/board.h"

namespace knuffix::platform::hosts {
namespace {

constexpr int kSharedWidth = 1280, kSharedHeight = 960;

// An 8-bit indexed PNG of `pixels` with the DAC's 256 colours.
bool WriteIndexedPng(const std::string& path, std::span<const uint8_t> pixels, uint32_t width,
                     uint32_t height, const std::array<uint8_t, 768>& dac, std::string& error) {
  std::FILE* f = CreateCaptureFile(path, error);
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    error = "cannot write " + path;
    return false;
  }
  png_color palette[256];
  for (int c = 0; c < 256; ++c) {
    // As the VGA shows a DAC value: 0..63 to 0..255.
    palette[c].red = png_byte((dac[c * 3] & 0x3F) * 255 / 63);
    palette[c].green = png_byte((dac[c * 3 + 1] & 0x3F) * 255 / 63);
    palette[c].blue = png_byte((dac[c * 3 + 2] & 0x3F) * 255 / 63);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels.data() + size_t(y) * width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string FreeName(const std::filesystem::path& folder, const std::string& program, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = program + "-" + stamp;
  std::string name = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(folder / (name + ".png"), ec); ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

std::string SaveScreenshot(const Vga& vga, const std::string& folder, const std::string& program,
                           std::time_t when, std::string& error) {
  if (!vga.IsGraphics()) {
    error = "no graphics screen";
    return "";
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string name = FreeName(folder, program, when);
  const std::string base = (std::filesystem::path(folder) / name).string();
  const std::vector<uint8_t> rgb = vga.RenderRgb();
  const bool own = vga.ScanOut().size() == size_t(vga.Width()) * vga.Height()
                       ? WriteIndexedPng(base + ".png", vga.ScanOut(), vga.Width(), vga.Height(), vga.Dac(), error)
                       : WritePng(base + ".png", rgb, vga.Width(), vga.Height(), error);
  if (!own) return "";
  const std::string shared = base + "-" + std::to_string(kSharedWidth) + "x" + std::to_string(kSharedHeight) + ".png";
  if (!WritePng(shared, EnlargeSharp(rgb, vga.Width(), vga.Height(), kSharedWidth, kSharedHeight), kSharedWidth,
                kSharedHeight, error))
    return "";
  return name;
}

void TakePlayerScreenshot(const Board& board, const HostOptions& options) {
  std::string error;
  const std::string name = SaveScreenshot(board.vga, "screenshots", options.programName, std::time(nullptr), error);
  if (name.empty()) {
    std::fprintf(stderr, "%s: Bildschirmfoto nicht gespeichert: %s\n", options.programName.c_str(), error.c_str());
    return;
  }
  if (options.recorder) options.recorder->NoteCapture(name);
  std::fprintf(stderr, "%s: Bildschirmfoto screenshots/%s.png\n", options.programName.c_str(), name.c_str());
}

}  // namespace knuffix::platform::hosts
