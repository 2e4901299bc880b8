/*
 * Brings PNG and PXF bytes into one picture form and finds the palette that other pictures are
 * matched to. Failures come back as a Refusal with exit code and text, and an empty optional means
 * success. A PNG passes through the PNG reader first, then either through colour matching or
 * through numbering by its own colours.
 */
#include "pictures.h"

#include "art/palette.h"
#include "colour_match.h"
#include "converter.h"
#include "library_reader.h"
#include "png_io.h"

namespace knuffix::pxfconv {

namespace pxf = graphics::pxf;

namespace {

// The switch has no default, so a compiler can warn when a new status lacks a text.
std::string PxfProblem(pxf::FileStatus status) {
  switch (status) {
    case pxf::FileStatus::TooShort: return "kürzer als ein PXF-Kopf";
    case pxf::FileStatus::BadMagic: return "kein PXF-Bild";
    case pxf::FileStatus::ZeroSize: return "ein PXF-Bild der Breite oder Höhe 0";
    case pxf::FileStatus::BadRun: return "beschädigte PXF-Daten (ein Lauf der Länge 0 oder über das letzte Pixel hinaus)";
    case pxf::FileStatus::Truncated: return "die PXF-Daten enden zu früh";
    case pxf::FileStatus::Ok: break;
  }
  return "";
}

}  // namespace

std::optional<Refusal> PictureFromPng(std::span<const uint8_t> file, const pxf::Palette* palette, pxf::Image& image) {
  PngPicture png;
  std::string error;
  if (!ReadPngPicture(file, png, error)) return Refusal{exit_code::kNotAccepted, error};
  const pxf::Palette& game = mkdata::art::GamePalette();
  // The narrowing loses nothing, since ReadPngPicture refuses sides over 65535.
  image.width = uint16_t(png.width);
  image.height = uint16_t(png.height);
  // A full 256-entry palette is left out of the test even if all its colours are the game's:
  // matching could renumber its pixels. An indexed PNG with 16 entries does get matched when its
  // colours fit.
  if (palette == nullptr && !(png.indexed && png.paletteSize == 256) && AllColoursIn(png, game)) palette = &game;
  if (palette != nullptr) {
    image.pixels = MatchColours(png, *palette);
    image.palette = *palette;
    return std::nullopt;
  }
  IndexedImage own;
  if (!OwnColours(png, own, error)) return Refusal{exit_code::kNotAccepted, error};
  image.pixels = std::move(own.pixels);
  image.palette.emplace();
  for (size_t i = 0; i < pxf::kPaletteSize; ++i) (*image.palette)[i] = To6(own.palette[i]);
  return std::nullopt;
}

std::optional<Refusal> PictureFromPxf(std::span<const uint8_t> file, pxf::Image& image) {
  if (auto status = pxf::DecodeFile(file, image); status != pxf::FileStatus::Ok)
    return Refusal{exit_code::kNotAccepted, PxfProblem(status)};
  return std::nullopt;
}

bool LooksLikePxf(std::span<const uint8_t> file) {
  pxf::Header header;
  return pxf::ParseHeader(file, header);
}

std::optional<Refusal> PaletteOf(std::span<const uint8_t> file, pxf::Palette& palette) {
  pxf::Image image;
  // The PXF test comes first, because a library has no magic of its own to be told by.
  if (LooksLikePxf(file)) {
    if (auto refusal = PictureFromPxf(file, image)) return refusal;
    if (!image.palette) return Refusal{exit_code::kNotAccepted, "das Bild hat keine Palette"};
    palette = *image.palette;
    return std::nullopt;
  }
  std::vector<LibraryEntry> entries;
  std::string error;
  if (!ReadLibrary(file, entries, error))
    return Refusal{exit_code::kNotAccepted, "weder ein PXF-Bild noch eine Bibliothek (" + error + ")"};
  bool found = false;
  // The loop runs to the end so that the last palette wins. Entries that do not decode or carry no
  // palette are passed over, not refused.
  for (const LibraryEntry& e : entries) {
    if (PictureFromPxf(file.subspan(e.offset, e.size), image) || !image.palette) continue;
    palette = *image.palette;
    found = true;
  }
  if (!found) return Refusal{exit_code::kNotAccepted, "kein Bild der Bibliothek hat eine Palette"};
  return std::nullopt;
}

std::optional<std::string> SizeWarning(const std::string& what, unsigned width, unsigned height) {
  if (width <= kLargestWidth && height <= kLargestHeight) return std::nullopt;
  return what + " ist " + std::to_string(width) + " × " + std::to_string(height) +
         " Pixel groß; das Spiel zeigt Bilder bis 320 × 200 (die Menükachel 256 × 256), der Rest bleibt unsichtbar";
}

}  // namespace knuffix::pxfconv
