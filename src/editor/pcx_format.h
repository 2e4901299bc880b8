// The 256-colour PCX file of version 5 as the editor imports it: the
// 128-byte header, run-length pixel data, and the 768-byte palette at the
// end. Pure byte work, shared by LoadPcx and the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace knuffix::editor::pcx {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
// The marker byte before the palette and the palette itself.
constexpr size_t kTrailerSize = 1 + kPaletteSize;
constexpr uint8_t kRunBits = 0xC0;

struct Header {
  uint8_t manufacturer = 0;
  uint8_t version = 0;
  uint8_t encoding = 0;
  uint8_t bitsPerPixel = 0;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint8_t planes = 0;          // offset 65
  uint16_t bytesPerLine = 0;   // offset 66
  uint16_t Width() const { return uint16_t(xMax - xMin + 1); }
  uint16_t Height() const { return uint16_t(yMax - yMin + 1); }
};

Header ParseHeader(std::span<const uint8_t, kHeaderSize> bytes);

// The kind the editor imports: manufacturer 10, version 5, run-length
// encoding, 8 bits per pixel, Xmax 1-319 and Ymax 1-199; and, so that the
// size means something and every row lands where it belongs, one plane and
// minimum coordinates not above the maximum ones.
bool Accepted(const Header& header);

// Decodes the run-length data into `out` (width x height bytes, row by
// row). Each scan line holds bytesPerLine decoded bytes of which the first
// `width` are pixels (a smaller bytesPerLine counts as `width`: the data is
// then one continuous stream). Decoding ends when the data is used up, the
// last row is complete, a run with count 0 comes, or a run marker has no
// value byte after it; pixels not reached keep their value.
void DecodeRuns(std::span<const uint8_t> data, uint16_t width, uint16_t height, uint16_t bytesPerLine,
                std::span<uint8_t> out);

}  // namespace knuffix::editor::pcx
