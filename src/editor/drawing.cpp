// The viewport and the clipped primitives. Coordinates are relative to the
// viewport's top-left corner; boxes one pixel wide or high draw nothing.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "editor/editor_graphics.h"

namespace knuffix::editor {

namespace {

constexpr int kLongRow = 32;

}  // namespace

void EditorGraphics::SetViewport(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  if (x1 > 319 || x2 > 319 || y1 > 199 || y2 > 199) {
    gfxError = gfx_error::kViewportRefused;
    return;
  }
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 - x1 < 2 || y2 - y1 < 2) {
    gfxError = gfx_error::kViewportRefused;
    return;
  }
  viewport = {x1, y1, x2, y2, uint16_t(x2 - x1 + 1), uint16_t(y2 - y1 + 1), uint16_t(x2 - x1),
              uint16_t(y2 - y1)};
}

void EditorGraphics::Plot(int16_t x, int16_t y, uint8_t colour) {
  if (!backBuffer_) return;
  const int sx = x + viewport.x1, sy = y + viewport.y1;
  if (sx >= viewport.x1 && sx <= viewport.x2 && sy >= viewport.y1 && sy <= viewport.y2) Put(sx, sy, colour);
}

void EditorGraphics::PlotUnclipped(int16_t x, int16_t y, uint8_t colour) {
  // No clip test by design (the grid dots are always on the screen); the
  // buffer's own bounds still hold.
  if (!backBuffer_) return;
  const int sx = x + viewport.x1, sy = y + viewport.y1;
  if (sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight) Put(sx, sy, colour);
}

void EditorGraphics::FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  if (!backBuffer_) return;
  int ax = x1 + viewport.x1, ay = y1 + viewport.y1, bx = x2 + viewport.x1, by = y2 + viewport.y1;
  if (ax == bx || ay == by) return;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  if (ax < viewport.x1) {
    ax = viewport.x1;
  } else if (ax > viewport.x2) {
    return;
  }
  if (ay < viewport.y1) {
    ay = viewport.y1;
  } else if (ay > viewport.y2) {
    return;
  }
  if (bx < viewport.x1 || by < viewport.y1) return;
  if (bx > viewport.x2) bx = viewport.x2;
  if (by > viewport.y2) by = viewport.y2;
  const int length = bx - ax + 1;
  uint8_t* row = backBuffer_ + ay * kScreenWidth + ax;
  if (length >= kLongRow) {
    for (int y = ay; y <= by; ++y, row += kScreenWidth) std::memset(row, colour, size_t(length));
    return;
  }
  // The editor's frame is mostly boxes of 6 x 6 pixels: for rows that short
  // a plain loop beats a call of memset.
  for (int y = ay; y <= by; ++y, row += kScreenWidth)
    for (int x = 0; x < length; ++x) row[x] = colour;
}

void EditorGraphics::FrameBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  if (!backBuffer_) return;
  int ax = x1 + viewport.x1, ay = y1 + viewport.y1, bx = x2 + viewport.x1, by = y2 + viewport.y1;
  if (ax == bx || ay == by) return;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  const Viewport& v = viewport;
  if (bx < v.x1 || by < v.y1 || ax > v.x2 || ay > v.y2) return;
  const int left = std::max<int>(ax, v.x1), right = std::min<int>(bx, v.x2);
  const int top = std::max<int>(ay, v.y1), bottom = std::min<int>(by, v.y2);
  for (int row : {ay, by})
    if (row >= v.y1 && row <= v.y2)
      for (int x = left; x <= right; ++x) Put(x, row, colour);
  for (int column : {ax, bx})
    if (column >= v.x1 && column <= v.x2)
      for (int y = top; y <= bottom; ++y) Put(column, y, colour);
}

void EditorGraphics::Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  int ax = x1, ay = y1, bx = x2, by = y2;
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int dx = bx - ax, ady = std::abs(by - ay);
  const int ystep = by >= ay ? 1 : -1;
  // Both branches step only when the error has passed 0, not on reaching it.
  if (dx >= ady) {
    int error = -dx;
    for (int x = ax, y = ay; x <= bx; ++x) {
      Plot(int16_t(x), int16_t(y), colour);
      error += 2 * ady;
      if (error > 0) {
        error -= 2 * dx;
        y += ystep;
      }
    }
  } else {
    int error = -ady;
    for (int y = ay, x = ax;; y += ystep) {
      Plot(int16_t(x), int16_t(y), colour);
      if (y == by) break;
      error += 2 * dx;
      if (error > 0) {
        error -= 2 * ady;
        x += 1;
      }
    }
  }
}

}  // namespace knuffix::editor
