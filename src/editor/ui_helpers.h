// Small pieces of the editor's screen: hit rectangles, buttons, centring,
// the upper-casing of file names and the reading of typed numbers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace knuffix::editor {

// Both corners belong to the rectangle, so two rectangles that share an
// edge both contain it. Compared as unsigned 16-bit numbers.
struct Rect {
  uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline void SetRect(Rect& r, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) { r = {x1, y1, x2, y2}; }
inline bool InRange(uint16_t v, uint16_t low, uint16_t high) { return low <= v && v <= high; }
inline bool PointInRect(uint16_t x, uint16_t y, const Rect& r) {
  return InRange(x, r.x1, r.x2) && InRange(y, r.y1, r.y2);
}

struct Button {
  std::string label;
  uint16_t x = 0, y = 0, height = 0, width = 0;
  Rect HitRect() const { return {x, y, uint16_t(x + width), uint16_t(y + height)}; }
};

// Where an item of length c starts when centred between a and b, in 16-bit
// signed arithmetic with the division truncating toward zero.
inline int16_t CentreOffset(int16_t a, int16_t b, int16_t c) {
  return int16_t(a + int16_t(int16_t(b - a - c) / 2));
}

// a-z become A-Z; every other byte, umlauts included, stays.
std::string UpperCaseName(std::string_view name);

// A typed number: leading blanks, an optional sign, then decimal digits or
// "$" and hexadecimal digits, and nothing after them. Anything else, the
// empty text included, is 0. The value is not cut to 16 bits: a number
// beyond that range comes back beyond it (limited to +-1,000,000), so the
// caller can tell "too big" from "too small".
int32_t ParseNumber(std::string_view text);

}  // namespace knuffix::editor
