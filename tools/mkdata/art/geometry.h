// The field's fixed geometry the pictures are drawn to fit: the game's hole
// tables, and where the pictures put each hole's opening.
#pragma once
#include <array>
#include <cstdint>

#include "art/canvas.h"

namespace knuffix::mkdata::art {

constexpr int kHoles = 9;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

struct HoleRect {
  int x1, y1, x2, y2;  // inclusive
  bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
struct Point {
  int x, y;
};

constexpr std::array<HoleRect, kHoles> kHoleRects = {{{142, 99, 192, 117},
                                                      {91, 113, 141, 132},
                                                      {181, 118, 231, 136},
                                                      {41, 128, 90, 146},
                                                      {131, 133, 180, 150},
                                                      {221, 137, 270, 155},
                                                      {80, 147, 130, 165},
                                                      {170, 151, 220, 170},
                                                      {119, 166, 169, 184}}};
constexpr std::array<Point, kHoles> kHammerPositions = {
    {{148, 101}, {96, 115}, {190, 119}, {48, 129}, {142, 134}, {230, 136}, {88, 148}, {180, 151},
     {126, 166}}};
constexpr std::array<Point, kHoles> kBloodPositions = {
    {{142, 92}, {89, 107}, {183, 111}, {35, 122}, {131, 126}, {225, 130}, {77, 141}, {172, 145},
     {119, 160}}};
constexpr std::array<Point, kHoles> kRatOrigins = {
    {{12, -35}, {-40, -20}, {54, -16}, {-94, -5}, {2, -1}, {94, 2}, {-52, 14}, {40, 18}, {-12, 32}}};

// The dark opening of a hole, an ellipse. Rats are drawn where the game
// puts them, offset + ratOrigins + 1, so the opening follows ratOrigins; for
// an origin of (0, 0) it lies at kOpeningCentre.
constexpr Vec2 kOpeningCentre{155.0f, 142.0f};
constexpr float kOpeningRx = 16.5f;
constexpr float kOpeningRy = 6.0f;
inline Vec2 OpeningCentre(int hole) {
  return {kOpeningCentre.x + float(kRatOrigins[hole].x), kOpeningCentre.y + float(kRatOrigins[hole].y)};
}

// The hammer's pictures have their top-left corner at hammerPositions -
// (160, 100); the head lands on this point of the picture.
constexpr Point kHammerOrigin{160, 100};
constexpr Vec2 kHammerImpact{177.0f, 108.0f};
// The cursor hammer strikes this point of its picture.
constexpr Point kCursorHotSpot{33, 40};

// Where the charge icon and its count stand.
constexpr Point kChargeIcon{256, 160};
constexpr Point kChargeText{255, 185};
constexpr Point kHitCounter{5, 175};

}  // namespace knuffix::mkdata::art
