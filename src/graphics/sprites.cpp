// Pictures into the frame buffer: sprites (colour 0 transparent), opaque
// copies, the scaled sprite, and pictures cut out of the frame buffer.
#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/graphics.h"

namespace knuffix::graphics {

namespace {

// How often DrawSpriteScaled writes each source pixel of a row: 0 or 1 when
// shrinking, 1 or more when enlarging (150 % gives 2, 1, 2, 1, ...).
std::array<uint8_t, Graphics::kScaleColumns> ColumnRepeats(uint32_t scaleX) {
  std::array<uint8_t, Graphics::kScaleColumns> repeat{};
  uint32_t acc = 0;
  if (scaleX <= 100) {
    // Each pixel adds the missing percentage, and a pixel is dropped when the sum reaches 100. At
    // 75 % the step is 25, which gives 1, 1, 1, 0 and repeats.
    const uint32_t step = 100 - scaleX;
    for (auto& t : repeat) {
      acc += step;
      t = acc >= 100 ? 0 : 1;
      if (acc >= 100) acc -= 100;
    }
  } else {
    const uint32_t scale16 = scaleX & 0xFFFF;  // only the low 16 bits take part
    for (auto& t : repeat) {
      // The body runs before the test, so an enlarged row uses each source pixel at least once.
      // The remainder kept in acc spreads the extra copies evenly.
      do {
        ++t;
        acc += 100;
      } while (acc < scale16);
      acc -= scale16;
    }
  }
  return repeat;
}

}  // namespace

// Returns null for an empty picture or one whose data lies below extended memory, and the drawing
// methods take null as nothing to draw.
uint8_t* Graphics::PicturePixels(const Picture& picture) {
  if (picture.width == 0 || picture.height == 0) return nullptr;
  if (picture.data < platform::Memory::kExtendedStart) return nullptr;
  return board_.mem.Direct(picture.data, size_t(picture.width) * picture.height);
}

// Borrows the non-const lookup so that both versions apply the same tests, and hands the result on
// as const.
const uint8_t* Graphics::PicturePixels(const Picture& picture) const {
  return const_cast<Graphics*>(this)->PicturePixels(picture);
}

// Finds the visible part of a picture for the sprite methods, including the shadow and blended
// ones. On true, out holds at least one row and one column, with both pointers at the first
// visible pixel. On false, out may be partly filled and must not be used.
bool Graphics::PlaceSprite(int16_t x, int16_t y, const Picture& picture, SpriteRows& out) {
  const uint8_t* pixels = PicturePixels(picture);
  uint8_t* frame = Frame();
  if (pixels == nullptr || frame == nullptr) return false;
  // The clip window, and never more than the screen.
  const int wx1 = std::max<int>(clipWindow.x1, 0), wy1 = std::max<int>(clipWindow.y1, 0);
  const int wx2 = std::min<int>(clipWindow.x2, int(screenWidth) - 1);
  const int wy2 = std::min<int>(clipWindow.y2, int(screenHeight) - 1);
  const int sx = int16_t(x + clipWindow.x1), sy = int16_t(y + clipWindow.y1);
  const int w = picture.width, h = picture.height;
  if (sx > wx2 || sx + w <= wx1 || sy > wy2 || sy + h <= wy1) return false;
  // Counts the hidden columns and rows on each side. With a window of 10..50, a 60-pixel-wide
  // picture at sx = 5 skips 5 on the left and 65 - 50 - 1 = 14 on the right, leaving 41, exactly
  // 10..50.
  const int skipLeft = sx <= wx1 ? wx1 - sx : 0;
  const int skipRight = sx + w > wx2 ? sx + w - wx2 - 1 : 0;
  const int skipTop = sy <= wy1 ? wy1 - sy : 0;
  const int skipBottom = sy + h > wy2 ? sy + h - wy2 - 1 : 0;
  out.width = w - skipLeft - skipRight;
  out.height = h - skipTop - skipBottom;
  if (out.width <= 0 || out.height <= 0) return false;  // a window off the screen
  out.source = pixels + size_t(skipTop) * size_t(w) + size_t(skipLeft);
  out.frame = frame + size_t(std::max(sy, wy1)) * screenWidth + size_t(std::max(sx, wx1));
  // The source advances by the full picture width, not the visible width, so the hidden pixels of
  // each row are stepped over.
  out.sourceStride = size_t(w);
  out.frameStride = screenWidth;
  return true;
}

void Graphics::DrawSprite(int16_t x, int16_t y, const Picture& picture) {
  SpriteRows rows;
  if (!PlaceSprite(x, y, picture, rows)) return;
  for (int k = 0; k < rows.height; ++k) {
    const uint8_t* s = rows.SourceRow(k);
    uint8_t* d = rows.FrameRow(k);
    // Written as a select so the compiler can work on many bytes at once.
    for (int c = 0; c < rows.width; ++c) d[c] = s[c] != 0 ? s[c] : d[c];
  }
}

// Copies colour 0 like any other, so the picture's whole visible rectangle replaces the frame.
void Graphics::DrawPicture(int16_t x, int16_t y, const Picture& picture) {
  SpriteRows rows;
  if (!PlaceSprite(x, y, picture, rows)) return;
  for (int k = 0; k < rows.height; ++k)
    std::memcpy(rows.FrameRow(k), rows.SourceRow(k), size_t(rows.width));
}

void Graphics::DrawPictureUnclipped(int16_t x, int16_t y, const Picture& picture) {
  const uint8_t* src = PicturePixels(picture);
  uint8_t* frame = Frame();
  if (src == nullptr || frame == nullptr) return;
  const int sx = int16_t(x + clipWindow.x1), sy = int16_t(y + clipWindow.y1);
  // No window test, but nothing lands off the screen.
  const int c0 = std::max(0, -sx), c1 = std::min<int>(picture.width, int(screenWidth) - sx);
  const int r0 = std::max(0, -sy), r1 = std::min<int>(picture.height, int(screenHeight) - sy);
  // c0 < c1 must hold before the copy: for a picture wholly off to one side the difference is zero
  // or negative, and a negative one would turn into a huge size_t.
  for (int r = r0; r < r1 && c0 < c1; ++r)
    std::memcpy(frame + size_t(sy + r) * screenWidth + size_t(sx + c0),
                src + size_t(r) * picture.width + size_t(c0), size_t(c1 - c0));
}

// Scales are percentages. The visible output rectangle is worked out first, then the source column
// for each output column once, and finally the rows are drawn with colour 0 transparent.
void Graphics::DrawSpriteScaled(int16_t x, int16_t y, uint32_t scaleX, uint32_t scaleY,
                                const Picture& picture) {
  const uint8_t* src = PicturePixels(picture);
  uint8_t* frame = Frame();
  if (src == nullptr || frame == nullptr) return;
  const uint32_t w = picture.width, h = picture.height;
  const int sx = int16_t(x + clipWindow.x1), sy = int16_t(y + clipWindow.y1);
  // The 64-bit product cannot overflow before the division. The size is rounded down: 15 pixels at
  // 150 % give 22.
  const int dw = uint16_t(uint64_t(w) * scaleX / 100);
  const int dh = uint16_t(uint64_t(h) * scaleY / 100);
  // Also keeps the divisions by dw and dh below from dividing by zero.
  if (dw == 0 || dh == 0) return;
  const int wx1 = std::max<int>(clipWindow.x1, 0), wy1 = std::max<int>(clipWindow.y1, 0);
  const int wx2 = std::min<int>(clipWindow.x2, int(screenWidth) - 1);
  const int wy2 = std::min<int>(clipWindow.y2, int(screenHeight) - 1);
  if (sx > wx2 || sy > wy2 || sx + dw <= wx1 || sy + dh <= wy1) return;

  int left = sx, top = sy, right = sx + dw, bottom = sy + dh;
  uint32_t srcX0 = 0, srcY0 = 0;
  if (sx < wx1) {
    left = wx1;
    // The hidden part becomes a whole percentage of the output width, which is then applied to the
    // source. With 50 of 150 output columns hidden and w = 100, that is 33 %, so drawing starts at
    // source column 33.
    srcX0 = ((uint32_t(wx1 - sx) * 100) / uint32_t(dw)) * w / 100;
  }
  // right and bottom are exclusive, hence the + 1 on the inclusive window limits.
  if (right > wx2 + 1) right = wx2 + 1;
  if (sy < wy1) {
    top = wy1;
    srcY0 = ((uint32_t(wy1 - sy) * 100) / uint32_t(dh)) * h / 100;
  }
  if (bottom > wy2 + 1) bottom = wy2 + 1;
  const int visibleW = right - left, visibleH = bottom - top;
  if (visibleW <= 0 || visibleH <= 0) return;

  const auto repeat = ColumnRepeats(scaleX);
  // The source column behind each output column, the same for every row: a
  // row uses at most the table's 1024 source pixels and never reads past the
  // end of its source row.
  const uint32_t columnEnd = std::min<uint32_t>(w, srcX0 + kScaleColumns);
  scaledColumns_.clear();
  // i counts from 0 while col starts at srcX0, so the repeat pattern begins anew at the first
  // visible column. Both loops test the size, because one pixel's copies could otherwise run past
  // visibleW.
  for (uint32_t col = srcX0, i = 0; scaledColumns_.size() < size_t(visibleW) && col < columnEnd;
       ++col, ++i)
    for (int t = repeat[i]; t > 0 && scaledColumns_.size() < size_t(visibleW); --t)
      scaledColumns_.push_back(col);
  const uint32_t* columns = scaledColumns_.data();
  // This can be less than visibleW when the source columns run out first; the rest of the output
  // row then keeps its old pixels.
  const size_t rowPixels = scaledColumns_.size();
  auto drawRow = [&](uint32_t srcRow, uint8_t* dst) {
    const uint8_t* row = src + size_t(srcRow) * w;
    for (size_t o = 0; o < rowPixels; ++o) {
      const uint8_t v = row[columns[o]];
      dst[o] = v != 0 ? v : dst[o];
    }
  };

  uint8_t* dst = frame + size_t(top) * screenWidth + size_t(left);
  uint32_t srcRow = srcY0;
  uint32_t acc = 0;
  if (scaleY <= 100) {
    // The dh test above has ruled out a scaleY of 0, so step is at most 99. With a step of 100 the
    // inner loop below would never end.
    const uint32_t step = 100 - scaleY;
    for (int r = 0; r < visibleH; ++r) {
      acc += step;
      // A skipped source row adds its own step as well, so several rows can be dropped in a run.
      // At 50 % the rows drawn are 0, 2, 4 and so on.
      while (acc >= 100) {
        acc -= 100;
        ++srcRow;
        acc += step;
      }
      if (srcRow >= h) break;
      drawRow(srcRow, dst);
      dst += screenWidth;
      ++srcRow;
    }
  } else {
    for (int r = 0; r < visibleH && srcRow < h; ++r) {
      drawRow(srcRow, dst);
      dst += screenWidth;
      acc += 100;
      // A source row repeats until acc reaches the scale, and the excess carries over. At 250 %
      // the first row is drawn three times and the second twice.
      if (acc >= scaleY) {
        acc -= scaleY;
        ++srcRow;
      }
    }
  }
}

// Cuts a rectangle out of the frame into a newly allocated flat block. x and y are screen
// coordinates; the clip window's origin is not added. picture.data is overwritten, so a block it
// already held has to be released beforehand. Failure shows only in graphError.
void Graphics::GrabPicture(int16_t x, int16_t y, int16_t w, int16_t h, Picture& picture) {
  // An empty rectangle gives an empty picture and allocates nothing.
  if (w < 1 || h < 1) {
    picture = {};
    return;
  }
  const uint32_t bytes = uint32_t(w) * uint32_t(h);
  // Tested before the picture is touched, so it keeps its old contents when there is too little
  // memory.
  if (flat_.LargestFlatBlock() < bytes) {
    graphError = graph_error::kNoMemory;
    return;
  }
  picture.width = uint16_t(w);
  picture.height = uint16_t(h);
  if (!flat_.AllocFlat(picture.data, bytes)) {
    picture.data = 0;
    graphError = graph_error::kNoMemory;
    return;
  }
  CopyFrameToFlat(x, y, w, h, picture.data);
}

void Graphics::CopyFrameToFlat(int16_t x, int16_t y, int16_t w, int16_t h, uint32_t destination) {
  if (w < 1 || h < 1) return;
  uint8_t* dst = board_.mem.Direct(destination, size_t(w) * size_t(h));
  const uint8_t* frame = Frame();
  if (dst == nullptr) return;
  for (int r = 0; r < h; ++r, dst += w) {
    // Each row is cleared first, so parts of the rectangle off the screen come out as colour 0.
    // With x = -4 and w = 10, four zero bytes are followed by screen columns 0 to 5.
    std::memset(dst, 0, size_t(w));
    const int sy = y + r;
    if (frame == nullptr || sy < 0 || sy >= screenHeight) continue;
    const int c0 = std::max(0, -int(x)), c1 = std::min<int>(w, int(screenWidth) - x);
    if (c0 < c1)
      std::memcpy(dst + c0, frame + size_t(sy) * screenWidth + size_t(x + c0), size_t(c1 - c0));
  }
}

// Changes the pixel memory, not the Picture record, which is why a const reference is enough. The
// coordinates are unsigned and relative to the picture, so one comparison each covers the range.
void Graphics::SetPicturePixel(uint16_t x, uint16_t y, uint8_t colour, const Picture& picture) {
  if (x >= picture.width || y >= picture.height) return;
  if (uint8_t* px = PicturePixels(picture)) px[size_t(y) * picture.width + x] = colour;
}

// Returns 0 outside the picture or without pixel data, the same value as a transparent pixel.
uint8_t Graphics::GetPicturePixel(uint16_t x, uint16_t y, const Picture& picture) const {
  if (x >= picture.width || y >= picture.height) return 0;
  const uint8_t* px = PicturePixels(picture);
  return px ? px[size_t(y) * picture.width + x] : 0;
}

void Graphics::FillFlatBytes(uint32_t address, uint32_t count, uint8_t value) {
  // Fill takes the value before the count, the reverse of this method's own order.
  board_.mem.Fill(address, value, count);
}

}  // namespace knuffix::graphics
