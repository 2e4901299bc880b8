/*
 * Turns raw PCX bytes into a header and pixels without touching files or the screen. ParseHeader
 * only copies fields, Accepted judges them, and DecodeRuns then fills a buffer supplied by the
 * caller.
 */
#include "editor/pcx_format.h"

namespace knuffix::editor::pcx {

namespace {

uint16_t Word(std::span<const uint8_t, kHeaderSize> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

}  // namespace

Header ParseHeader(std::span<const uint8_t, kHeaderSize> b) {
  Header h;
  h.manufacturer = b[0];
  h.version = b[1];
  h.encoding = b[2];
  h.bitsPerPixel = b[3];
  h.xMin = int16_t(Word(b, 4));
  h.yMin = int16_t(Word(b, 6));
  h.xMax = int16_t(Word(b, 8));
  h.yMax = int16_t(Word(b, 10));
  h.planes = b[65];
  h.bytesPerLine = Word(b, 66);
  return h;
}

bool Accepted(const Header& h) {
  return h.manufacturer == 10 && h.version == 5 && h.encoding == 1 && h.bitsPerPixel == 8 && h.xMax > 0 &&
         h.yMax > 0 && h.xMax <= 319 && h.yMax <= 199 && h.planes <= 1 && h.xMin <= h.xMax &&
         h.yMin <= h.yMax;
}

void DecodeRuns(std::span<const uint8_t> data, uint16_t width, uint16_t height, uint16_t bytesPerLine,
                std::span<uint8_t> out) {
  const size_t line = bytesPerLine < width ? width : bytesPerLine;
  // When line is 0, total is 0 too, so the loop never runs and put never divides by zero.
  const size_t total = line * height;
  if (out.size() < size_t(width) * height) return;
  size_t position = 0;  // in decoded bytes, padding included
  auto put = [&](uint8_t value) {
    // With width 5 and 6 bytes per line, position 5 is padding and dropped, and position 6 becomes
    // out[5], the start of row 1.
    const size_t column = position % line;
    if (column < width) out[(position / line) * width + column] = value;
    ++position;
  };
  for (size_t i = 0; i < data.size() && position < total;) {
    const uint8_t b = data[i++];
    if ((b & kRunBits) != kRunBits) {
      put(b);
      continue;
    }
    // The low six bits are the count: 0xC5 repeats the next byte 5 times. A run may continue into
    // the next line.
    const size_t count = b & ~kRunBits;
    if (count == 0 || i == data.size()) return;  // undefined by the format: the picture ends here
    const uint8_t value = data[i++];
    for (size_t k = 0; k < count && position < total; ++k) put(value);
  }
}

}  // namespace knuffix::editor::pcx
