// The field's fixed geometry: where the nine holes lie, and where the
// hammer, the blood and the rats of each hole are drawn. The game and the
// data generator, whose pictures must fit it, share these tables.
#pragma once
#include <array>
#include <cstdint>

namespace knuffix::play {

inline constexpr int kHoles = 9;

struct HoleRect {
  int16_t x1, y1, x2, y2;  // inclusive on all four sides
  bool Contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
};

struct FieldPoint {
  int16_t x, y;
};

inline constexpr std::array<HoleRect, kHoles> kHoleRects = {{{142, 99, 192, 117},
                                                             {91, 113, 141, 132},
                                                             {181, 118, 231, 136},
                                                             {41, 128, 90, 146},
                                                             {131, 133, 180, 150},
                                                             {221, 137, 270, 155},
                                                             {80, 147, 130, 165},
                                                             {170, 151, 220, 170},
                                                             {119, 166, 169, 184}}};
inline constexpr std::array<FieldPoint, kHoles> kHammerPositions = {
    {{148, 101}, {96, 115}, {190, 119}, {48, 129}, {142, 134}, {230, 136}, {88, 148}, {180, 151}, {126, 166}}};
inline constexpr std::array<FieldPoint, kHoles> kBloodPositions = {
    {{142, 92}, {89, 107}, {183, 111}, {35, 122}, {131, 126}, {225, 130}, {77, 141}, {172, 145}, {119, 160}}};
// Displacement of every rat picture of a hole.
inline constexpr std::array<FieldPoint, kHoles> kRatOrigins = {
    {{12, -35}, {-40, -20}, {54, -16}, {-94, -5}, {2, -1}, {94, 2}, {-52, 14}, {40, 18}, {-12, 32}}};

}  // namespace knuffix::play
