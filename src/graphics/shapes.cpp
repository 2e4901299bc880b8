// The clip window and the shape primitives. Every coordinate is relative to
// the window's top-left corner and every pixel is tested against the window.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "graphics/graphics.h"

namespace knuffix::graphics {

// The corners may come in any order, since both pairs are sorted before use. The stored limits are
// inclusive: at 320 x 200 the full window is 0..319 by 0..199. A refused window leaves the
// previous one in force and sets no error code.
void Graphics::SetClipWindow(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Clamping comes before the size test, so a window that the screen edge cuts down to one column
  // is refused too: 319..400 with maxX 319 becomes 319..319.
  if (x2 > maxX) x2 = maxX;
  if (y2 > maxY) y2 = maxY;
  // A window one pixel wide or high is refused.
  if (x1 == x2 || y1 == y2) return;
  clipWindow = {int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
}

// Takes screen coordinates, so PutPixel and DrawLine add the window origin before calling.
// DrawLine does no clipping of its own and relies on this test for each pixel.
void Graphics::PlotClipped(int x, int y, uint8_t colour) {
  if (x < clipWindow.x1 || x > clipWindow.x2 || y < clipWindow.y1 || y > clipWindow.y2) return;
  // The window never reaches past the screen once a mode is set; the test
  // below keeps the frame safe before that.
  if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return;
  if (uint8_t* frame = Frame()) frame[size_t(y) * screenWidth + size_t(x)] = colour;
}

void Graphics::PutPixel(int16_t x, int16_t y, uint8_t colour) {
  PlotClipped(int16_t(x + clipWindow.x1), int16_t(y + clipWindow.y1), colour);
}

// The window still supplies the origin here. Only its limits are ignored, so the pixel may land
// outside the window as long as it is on the screen.
void Graphics::PutPixelUnclipped(int16_t x, int16_t y, uint8_t colour) {
  const int sx = int16_t(x + clipWindow.x1), sy = int16_t(y + clipWindow.y1);
  if (sx < 0 || sy < 0 || sx >= screenWidth || sy >= screenHeight) return;
  if (uint8_t* frame = Frame()) frame[size_t(sy) * screenWidth + size_t(sx)] = colour;
}

// Uses the window's origin but not its limits. A result of 0 can mean colour 0, a point off the
// screen or no frame buffer.
uint8_t Graphics::GetPixel(int16_t x, int16_t y) const {
  const int sx = int16_t(x + clipWindow.x1), sy = int16_t(y + clipWindow.y1);
  if (sx < 0 || sy < 0 || sx >= screenWidth || sy >= screenHeight) return 0;
  const uint8_t* frame = Frame();
  return frame ? frame[size_t(sy) * screenWidth + size_t(sx)] : 0;
}

void Graphics::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  int ax = int16_t(x1 + clipWindow.x1), ay = int16_t(y1 + clipWindow.y1);
  int bx = int16_t(x2 + clipWindow.x1), by = int16_t(y2 + clipWindow.y1);
  // Ordering the ends by x lets both loops step x only to the right, while ystep carries the
  // vertical direction.
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int dx = bx - ax;
  const int ady = std::abs(by - ay);
  const int ystep = by >= ay ? 1 : -1;
  int x = ax, y = ay;
  if (dx >= ady) {
    // Integer error term, starting half a step back with all terms doubled. From (0,0) to (4,2) it
    // goes -4, 0, 4, and y runs 0, 0, 1, 1, 2; a tie at 0 does not step yet.
    int error = -dx;
    for (int i = 0; i <= dx; ++i) {
      PlotClipped(x, y, colour);
      error += 2 * ady;
      if (error > 0) {
        error -= 2 * dx;
        y += ystep;
      }
      ++x;
    }
  } else {
    int error = -ady;
    for (int i = 0; i <= ady; ++i) {
      PlotClipped(x, y, colour);
      error += 2 * dx;
      // A tie steps at once here, unlike in the flat case: (0,0) to (2,4) gives x = 0, 1, 1, 2, 2.
      if (error >= 0) {
        error -= 2 * ady;
        ++x;
      }
      y += ystep;
    }
  }
}

void Graphics::DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  DrawLine(x1, y1, x2, y1, colour);
  DrawLine(x1, y1, x1, y2, colour);
  DrawLine(x1, y2, x2, y2, colour);
  DrawLine(x2, y1, x2, y2, colour);
}

// Turns window-relative corners, in any order, into inclusive screen limits. With a window of
// 10..50, x from -5 to 100 becomes 5..110 and then 10..50. A true result promises at least one
// pixel and a non-null Frame(), which is why FillBar and DitherBar use the frame without a test.
bool Graphics::ClipBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Span& out) const {
  int ax = int16_t(x1 + clipWindow.x1), ay = int16_t(y1 + clipWindow.y1);
  int bx = int16_t(x2 + clipWindow.x1), by = int16_t(y2 + clipWindow.y1);
  if (bx <= ax) std::swap(ax, bx);
  if (by <= ay) std::swap(ay, by);
  if (bx < clipWindow.x1 || by < clipWindow.y1 || ax > clipWindow.x2 || ay > clipWindow.y2)
    return false;
  out.x1 = std::max<int>(ax, clipWindow.x1);
  out.x2 = std::min<int>(bx, clipWindow.x2);
  out.y1 = std::max<int>(ay, clipWindow.y1);
  out.y2 = std::min<int>(by, clipWindow.y2);
  // A window that lies (partly) off the screen draws only what is on it.
  out.x1 = std::max(out.x1, 0);
  out.y1 = std::max(out.y1, 0);
  out.x2 = std::min(out.x2, int(screenWidth) - 1);
  out.y2 = std::min(out.y2, int(screenHeight) - 1);
  return out.x1 <= out.x2 && out.y1 <= out.y2 && Frame() != nullptr;
}

void Graphics::FillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  Span s;
  if (!ClipBar(x1, y1, x2, y2, s)) return;
  uint8_t* frame = Frame();
  const size_t width = size_t(s.x2 - s.x1 + 1);
  for (int y = s.y1; y <= s.y2; ++y)
    std::memset(frame + size_t(y) * screenWidth + size_t(s.x1), colour, width);
}

// Walks one quarter from (a, 0) until x passes 0 and mirrors each point into the other three.
// While error is not negative y grows; once it is negative x shrinks, and both can happen in one
// pass. Radii 2 and 1 give (2,0), (1,1), (0,1). A negative a draws nothing, as the loop never
// starts.
void Graphics::TraceEllipse(int16_t cx, int16_t cy, int16_t a, int16_t b, uint8_t colour) {
  if (a == 0 || b == 0) return;
  // 64-bit terms: a * 2b^2 passes 32 bits from radii of about 1000, where
  // 32-bit terms would trace a scribble. Below that both give the same pixels.
  const int64_t twoA2 = 2 * int64_t(a) * a;
  const int64_t twoB2 = 2 * int64_t(b) * b;
  int64_t stepY = 0;
  int64_t stepX = a * twoB2;
  int64_t error = stepX / 2;
  int64_t x = a, y = 0;
  while (x >= 0) {
    PutPixel(int16_t(cx + x), int16_t(cy + y), colour);
    PutPixel(int16_t(cx + x), int16_t(cy - y), colour);
    PutPixel(int16_t(cx - x), int16_t(cy - y), colour);
    PutPixel(int16_t(cx - x), int16_t(cy + y), colour);
    if (error >= 0) {
      ++y;
      stepY += twoA2;
      error -= stepY;
    }
    if (error < 0) {
      --x;
      stepX -= twoB2;
      error += stepX;
    }
  }
}

void Graphics::DrawEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t colour) {
  // rx * 5 / 4 rounded to nearest, halves to the even neighbour.
  const int32_t n = int32_t(rx) * 5;
  const int32_t sign = n < 0 ? -1 : 1;
  int32_t q = std::abs(n) / 4;
  const int32_t rem = std::abs(n) % 4;
  // For rx = 2, 10 / 4 leaves q = 2 with remainder 2 and stays at 2; for rx = 6, 30 / 4 leaves q =
  // 7 with remainder 2 and goes up to 8.
  if (rem > 2 || (rem == 2 && q % 2 != 0)) ++q;
  TraceEllipse(cx, cy, int16_t(sign * q), ry, colour);
}

// Colours one pixel in each 2 x 2 cell and leaves the other three as they were. The cells are
// counted from the clipped corner, so clipping on the left or top can shift the pattern. A width
// of 5 gives two columns, at offsets 0 and 2.
void Graphics::DitherBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  Span s;
  if (!ClipBar(x1, y1, x2, y2, s)) return;
  const int columns = (s.x2 - s.x1 + 1) / 2;
  const int rows = (s.y2 - s.y1 + 1) / 2;
  uint8_t* frame = Frame();
  for (int r = 0; r < rows; ++r) {
    uint8_t* row = frame + size_t(s.y1 + 2 * r) * screenWidth + size_t(s.x1);
    for (int c = 0; c < columns; ++c) row[2 * c] = colour;
  }
}

}  // namespace knuffix::graphics
