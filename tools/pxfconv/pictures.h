// Pictures as the converter's commands take them in: a PNG in the colours
// it is matched to, a PXF file, and the palette of a PXF file or library.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/pxf_format.h"

namespace knuffix::pxfconv {

// A reason for refusing an input, with the exit code it ends with.
struct Refusal {
  int code = 0;
  std::string message;
};

// A PNG's bytes into a PXF picture with palette. With `palette` every
// colour is matched to it. Without, an indexed PNG with a full palette of
// 256 entries keeps its indices (as `topng` writes them), another PNG whose
// colours all are in the game's palette is matched to that, and any other
// keeps its own colours.
std::optional<Refusal> PictureFromPng(std::span<const uint8_t> file, const graphics::pxf::Palette* palette,
                                      graphics::pxf::Image& image);

// A PXF file's bytes, read as the game reads them.
std::optional<Refusal> PictureFromPxf(std::span<const uint8_t> file, graphics::pxf::Image& image);

// Whether the bytes begin as a PXF file does.
bool LooksLikePxf(std::span<const uint8_t> file);

// The palette of a PXF file, or of a library: that of its last picture
// that carries one, as the game ends up with.
std::optional<Refusal> PaletteOf(std::span<const uint8_t> file, graphics::pxf::Palette& palette);

// The warning for a picture larger than the game draws, if it is.
std::optional<std::string> SizeWarning(const std::string& what, unsigned width, unsigned height);

}  // namespace knuffix::pxfconv
