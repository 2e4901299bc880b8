// The field's fixed geometry the pictures are drawn to fit: the game's hole
// tables, and where the pictures put each hole's opening.
#pragma once
#include <array>
#include <cstdint>

#include "art/canvas.h"
#include "play/field_geometry.h"

namespace knuffix::mkdata::art {

constexpr int kHoles = play::kHoles;
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// The game's own hole tables (play/field_geometry.h).
using play::HoleRect;
using play::kBloodPositions;
using play::kHammerPositions;
using play::kHoleRects;
using play::kRatOrigins;

struct Point {
  int x, y;
};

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
