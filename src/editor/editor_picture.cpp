// Pictures in conventional memory: creation, release, pixel access and
// transparent drawing into the back buffer.
#include <algorithm>
#include <cstring>

#include "editor/editor_graphics.h"

namespace knuffix::editor {

namespace {

// Widening before the multiplication keeps the product exact: even 65535 x 65535 fits into 32
// unsigned bits.
uint32_t PixelCount(uint16_t width, uint16_t height) { return uint32_t(width) * height; }

}  // namespace

// The span is a view of the picture's block, not a copy, and must not be used after
// DisposePicture.
std::span<uint8_t> EditorGraphics::Pixels(const EditorPicture& picture) const {
  const uint32_t n = PixelCount(picture.width, picture.height);
  uint8_t* p = Direct(picture.pixels, n);
  return p ? std::span<uint8_t>(p, n) : std::span<uint8_t>();
}

// On failure gfxError is set and the picture is left untouched. On success its old pointer is
// overwritten, so a caller must dispose of an earlier picture first.
void EditorGraphics::NewPicture(uint16_t width, uint16_t height, EditorPicture& picture) {
  // The size is counted in full (not in 16 bits), so a picture never owns
  // fewer bytes than its width and height claim.
  const uint32_t n = PixelCount(width, height);
  if (board_.dos.LargestFreeBlock() < n) {
    gfxError = gfx_error::kNoMemory;
    return;
  }
  platform::FarPtr block;
  // A size of 0 allocates nothing: the pointer stays null while width and height are still stored.
  if (n > 0) {
    block = Allocate(n);
    if (block.IsNull()) {
      gfxError = gfx_error::kNoMemory;
      return;
    }
  }
  picture.pixels = block;
  picture.width = width;
  picture.height = height;
  // Colour 0 is the one BlitTransparent skips, so a new picture starts fully transparent.
  if (uint8_t* p = Direct(block, n)) std::memset(p, 0, n);
}

void EditorGraphics::DisposePicture(EditorPicture& picture) {
  if (picture.pixels.IsNull() || PixelCount(picture.width, picture.height) == 0) return;
  board_.dos.FreeMem(picture.pixels);
  // Clearing the pointer makes a second call return early instead of freeing the block twice.
  picture = {};
}

uint8_t EditorGraphics::GetDot(const EditorPicture& picture, uint16_t x, uint16_t y) const {
  if (x >= picture.width || y >= picture.height) return 0;
  const std::span<uint8_t> px = Pixels(picture);
  return px.empty() ? 0 : px[size_t(y) * picture.width + x];
}

void EditorGraphics::SetDot(EditorPicture& picture, uint16_t x, uint16_t y, uint8_t colour) {
  if (x >= picture.width || y >= picture.height) return;
  const std::span<uint8_t> px = Pixels(picture);
  if (!px.empty()) px[size_t(y) * picture.width + x] = colour;
}

void EditorGraphics::BlitTransparent(const EditorPicture& picture, int16_t x, int16_t y) {
  const std::span<uint8_t> px = Pixels(picture);
  if (!backBuffer_ || px.empty()) return;
  const int32_t w = picture.width, h = picture.height;
  const int32_t vw = viewport.width, vh = viewport.height;
  if (x > vw - 1 || y > vh - 1 || x + w <= 0 || y + h <= 0) return;
  // The ranges are in picture columns and rows, the end excluded. A picture 10 wide in a viewport
  // of 320 draws columns 3 to 9 at x = -3, and columns 0 to 4 at x = 315.
  const int32_t firstColumn = std::max<int32_t>(0, -x), lastColumn = std::min<int32_t>(w, vw - x);
  const int32_t firstRow = std::max<int32_t>(0, -y), lastRow = std::min<int32_t>(h, vh - y);
  for (int32_t row = firstRow; row < lastRow; ++row) {
    const uint8_t* source = px.data() + size_t(row) * size_t(w);
    // Points to where column 0 would lie, even if that is left of the viewport; the clipped column
    // range keeps the writes inside.
    uint8_t* target = backBuffer_ + (viewport.y1 + y + row) * kScreenWidth + viewport.x1 + x;
    for (int32_t column = firstColumn; column < lastColumn; ++column)
      if (source[column] != 0) target[column] = source[column];
  }
}

}  // namespace knuffix::editor
