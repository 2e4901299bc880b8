// PNG pictures as the converter reads and writes them. Reading gives the
// picture as it stands in the file (palette indices, or red, green, blue
// and alpha per pixel); IndexedImage is a picture of palette indices with
// its own palette of up to 256 colours (8-bit red, green, blue).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace knuffix::pxfconv {

// A pixel's colour with 8-bit red, green, blue and alpha; a pixel whose
// alpha is below 128 counts as transparent.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool Transparent() const { return a < 128; }
  uint32_t Rgb() const { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
};

struct PngPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  bool indexed = false;
  // Indexed: one palette index per pixel. Otherwise red, green, blue and
  // alpha per pixel (grey widened to all three, missing alpha 255).
  std::vector<uint8_t> samples;
  std::array<uint8_t, 768> palette{};  // indexed: the PLTE colours
  std::array<uint8_t, 256> alpha{};    // indexed: tRNS per entry, 255 where it says nothing
  int paletteSize = 0;
  bool hasAlpha = false;  // an alpha channel or a tRNS chunk

  size_t Pixels() const { return size_t(width) * height; }
  Rgba At(size_t pixel) const;
};

struct IndexedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;              // width * height indices, row by row
  std::array<uint8_t, 768> palette{};       // 8-bit values
  int colours = 0;                          // palette entries in use
};

// The most pixels a PNG may have: decoded as RGBA that is 256 MiB. A file
// must also be able to hold its pixels at all: deflate packs at most about
// 1,032 bytes into one, so a small file claiming a huge picture is refused
// before anything is allocated for it.
constexpr uint64_t kMaxPngPixels = 64ull * 1024 * 1024;
constexpr uint64_t kMaxSide = 65535;
constexpr uint64_t kMaxDeflateRatio = 1032;

// Any PNG (every colour type and bit depth; 16-bit samples cut to 8 bits).
// False with a one-line reason of our own otherwise.
bool ReadPngPicture(std::span<const uint8_t> file, PngPicture& picture, std::string& error);

// A picture in its own colours. An indexed PNG keeps its indices and
// palette, unless a transparent pixel is not index 0 or index 0 is not
// transparent. Otherwise the colours are numbered in the order they first
// appear: with transparency (alpha or tRNS) transparent pixels become
// index 0 in black and the colours count from 1. False when there are
// more than 256 colours.
bool OwnColours(const PngPicture& picture, IndexedImage& image, std::string& error);

// ReadPngPicture, then OwnColours.
bool ReadPng(std::span<const uint8_t> file, IndexedImage& image, std::string& error);

// An 8-bit indexed PNG with all 256 palette entries.
bool WritePng(const IndexedImage& image, std::vector<uint8_t>& file, std::string& error);

}  // namespace knuffix::pxfconv
