/*
 * Saves the current graphics screen as two PNG files and reports the outcome to the player.
 * TakePlayerScreenshot passes the board's vga to SaveScreenshot, which picks an unused name,
 * writes the mode's own pixels first and then a 1280 x 960 enlargement of the same picture. An
 * empty name coming back means failure, with the reason in the error string.
 */
#include "platform/hosts/screenshot.h"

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

std::string FreeName(const std::filesystem::path& folder, const std::string& program, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = program + "-" + stamp;
  std::string name = base;
  std::error_code ec;
  // This overload reports a failed check as false instead of throwing, so the loop then ends with
  // the name it has. Only NAME.png is looked for, not the enlarged copy.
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
  // One scan-out byte per pixel means the bytes can be written as palette indexes with the DAC's
  // colours; any other size goes out as rendered RGB.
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
  // Reached only once both files are written.
  if (options.recorder) options.recorder->NoteCapture(name);
  std::fprintf(stderr, "%s: Bildschirmfoto screenshots/%s.png\n", options.programName.c_str(), name.c_str());
}

}  // namespace knuffix::platform::hosts
