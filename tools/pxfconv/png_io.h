// PNG pictures as the converter reads and writes them: 8-bit palette
// indices with a palette of up to 256 colours (8-bit red, green, blue).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace knuffix::pxfconv {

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
constexpr uint64_t kMaxDeflateRatio = 1032;

// Reads an indexed PNG (any bit depth) keeping its indices and palette, or
// a grey or RGB one with at most 256 colours, numbered in the order they
// first appear. An alpha channel: fully transparent pixels (alpha below
// 128) become index 0 in black, the other colours count from 1. 16-bit
// samples are cut to 8 bits. False with a one-line reason otherwise.
bool ReadPng(std::span<const uint8_t> file, IndexedImage& image, std::string& error);

// An 8-bit indexed PNG with all 256 palette entries.
bool WritePng(const IndexedImage& image, std::vector<uint8_t>& file, std::string& error);

}  // namespace knuffix::pxfconv
