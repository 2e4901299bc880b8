// The editing view: 55 x 25 magnified cells, the grid dots, the palette
// strip, painting, colour choice and pick, scrolling, the coordinates under
// the pointer, the drawn pointer and the full-size preview.
#include <algorithm>
#include <string>

#include "editor/pxf_edit.h"

namespace knuffix::editor {

namespace {

// Cell (i, j) and swatch (r, c) corners; neighbours share one pixel line.
int16_t CellX(int i) { return int16_t(5 * i + 1); }
int16_t CellY(int j) { return int16_t(5 * j + 21); }

}  // namespace

void PxfEdit::DrawView() {
  // GetDot's rule, with the pixels looked up once for all 1,375 cells.
  const std::span<const uint8_t> pixels = gfx.Pixels(picture);
  auto dot = [&](int x, int y) -> uint8_t {
    if (pixels.empty() || x >= picture.width || y >= picture.height) return 0;
    return pixels[size_t(y) * picture.width + size_t(x)];
  };
  for (int i = 0; i < kViewColumns; ++i)
    for (int j = 0; j < kViewRows; ++j) {
      const int px = viewX + i, py = viewY + j;
      const uint8_t colour = px < pictureWidth && py < pictureHeight ? dot(px, py) : 0;
      gfx.FillBox(CellX(i), CellY(j), int16_t(CellX(i) + 5), int16_t(CellY(j) + 5), colour);
    }
  if (!gridOn) return;
  for (int i = 0; i < kViewColumns; ++i)
    for (int j = 0; j < kViewRows; ++j)
      if (viewX + i < pictureWidth && viewY + j < pictureHeight)
        gfx.PlotUnclipped(int16_t(CellX(i) + 5), int16_t(CellY(j) + 5), uiColour);
}

void PxfEdit::DrawPaletteStrip() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 64; ++c)
      gfx.FillBox(int16_t(4 * c), int16_t(6 * r + 175), int16_t(4 * c + 4), int16_t(6 * r + 181),
                  uint8_t(64 * r + c));
}

void PxfEdit::ChooseColour(uint16_t x, uint16_t y) {
  // On a shared line the higher colour wins: it is tested last.
  for (int k = 0; k < 256; ++k)
    if (PointInRect(x, y, swatchRects[k])) currentColour = uint8_t(k);
}

void PxfEdit::PaintCells(uint16_t x, uint16_t y) {
  for (int i = 0; i < kViewColumns; ++i)
    for (int j = 0; j < kViewRows; ++j)
      if (PointInRect(x, y, cellRects[i][j]))
        PaintDot(uint16_t(viewX + i), uint16_t(viewY + j), currentColour);
}

void PxfEdit::PickColour(uint16_t x, uint16_t y) {
  for (int i = 0; i < kViewColumns; ++i)
    for (int j = 0; j < kViewRows; ++j)
      if (PointInRect(x, y, cellRects[i][j]))
        currentColour = gfx.GetDot(picture, uint16_t(viewX + i), uint16_t(viewY + j));
}

void PxfEdit::PaintDot(uint16_t x, uint16_t y, uint8_t colour) {
  if (x >= pictureWidth || y >= pictureHeight) return;
  gfx.SetDot(picture, x, y, colour);
  modified = true;
}

void PxfEdit::ScrollLeft(uint16_t step) {
  viewX = std::max(viewX - int32_t(step), 0);
}

void PxfEdit::ScrollUp(uint16_t step) {
  viewY = std::max(viewY - int32_t(step), 0);
}

void PxfEdit::ScrollRight(uint16_t step) {
  if (pictureWidth < kViewColumns) {
    viewX = 0;
    return;
  }
  const int32_t limit = pictureWidth - kViewColumns;
  viewX = std::min(viewX + int32_t(step), limit);
}

void PxfEdit::ScrollDown(uint16_t step) {
  if (pictureHeight < kViewRows) {
    viewY = 0;
    return;
  }
  const int32_t limit = pictureHeight - kViewRows;
  viewY = std::min(viewY + int32_t(step), limit);
}

void PxfEdit::WaitLeftButtonUp() {
  while (!mouse.MouseButtonUp(input::Mouse::kLeft) && !QuitPending()) {
  }
}

void PxfEdit::ToggleGrid() {
  WaitLeftButtonUp();
  gridOn = !gridOn;
  buttons[kGrid].label = gridOn ? "Gitter an" : "Gitter aus";
}

void PxfEdit::ShowCoordinates() {
  for (int i = 0; i < kViewColumns; ++i)
    for (int j = 0; j < kViewRows; ++j) {
      const int px = viewX + i, py = viewY + j;
      if (px >= pictureWidth || py >= pictureHeight || !PointInRect(mouseX, mouseY, cellRects[i][j])) continue;
      const std::string text = std::to_string(px) + ": " + std::to_string(py);
      DrawString(int16_t(319 - StringWidth(text)), 0, text, uiColour);
    }
}

void PxfEdit::DrawCursor(uint16_t x, uint16_t y, uint8_t colour) {
  const int16_t sx = int16_t(x), sy = int16_t(y);
  gfx.Line(sx, sy, int16_t(sx + 5), sy, colour);
  gfx.Line(sx, sy, int16_t(sx + 7), int16_t(sy + 7), colour);
  gfx.Line(sx, sy, sx, int16_t(sy + 5), colour);
}

void PxfEdit::PreviewCommand() {
  gfx.FetchPalette();
  WaitLeftButtonUp();
  gfx.ClearBuffer(0);
  // Tiles that start beyond the screen are skipped before their place is
  // cut to 16 bits, so a very wide picture cannot wrap back onto it.
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 10; ++b)
      if (a * picture.width < EditorGraphics::kScreenWidth && b * picture.height < EditorGraphics::kScreenHeight)
        gfx.BlitTransparent(picture, int16_t(a * picture.width), int16_t(b * picture.height));
  gfx.ShowBuffer();
  // Colour 0, background and transparent colour at once, pulses from black
  // to white and back, one step a refresh.
  int level = 0;
  bool rising = true;
  while (!KeyWaiting() && !QuitPending()) {
    gfx.SetColour(0, uint8_t(level), uint8_t(level), uint8_t(level));
    if (rising) {
      if (++level > 62) rising = false;
    } else {
      if (--level < 1) rising = true;
    }
    gfx.WaitVerticalRetrace();
    gfx.UploadPalette();
  }
  if (KeyWaiting()) lastKey = ReadKeyCode();
  gfx.SetColour(0, 0, 0, 0);
}

}  // namespace knuffix::editor
