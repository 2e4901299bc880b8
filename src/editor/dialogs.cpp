// The editor's text drawing with the built-in font and its two dialogs:
// the message box that waits for one key and the one-line input.
#include "editor/pxf_edit.h"
#include "graphics/builtin_font.h"

namespace knuffix::editor {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

}  // namespace

void PxfEdit::DrawString(int16_t x, int16_t y, std::string_view text, uint8_t colour) {
  using graphics::kBuiltinCell;
  using graphics::kBuiltinFont;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t glyph = size_t(uint8_t(text[i])) * kBuiltinCell;
    const int16_t left = int16_t(x + int(i) * kBuiltinCell);
    for (int row = 0; row < kBuiltinCell; ++row) {
      const uint8_t bits = kBuiltinFont[glyph + size_t(row)];
      for (int column = 0; column < kBuiltinCell; ++column)
        if (bits & (0x20 >> column)) gfx.Plot(int16_t(left + column), int16_t(y + row), colour);
    }
  }
}

uint8_t PxfEdit::MessageBox(std::string_view text) {
  const int16_t w = int16_t(StringWidth(text) + 20), h = int16_t(StringHeight(text) + 10);
  const int16_t x1 = CentreOffset(0, 319, w), y1 = CentreOffset(0, 199, h);
  gfx.FillBox(x1, y1, int16_t(x1 + w), int16_t(y1 + h), uiColour);
  DrawString(CentreOffset(0, 319, int16_t(StringWidth(text))), CentreOffset(0, 199, 6), text, 0);
  gfx.ShowBuffer();
  // A window close while the box waits counts as Esc, which answers no.
  while (!KeyWaiting())
    if (QuitPending()) return kEsc;
  return ReadKeyCode();
}

std::string PxfEdit::InputLine(int16_t x, int16_t y, std::string_view prompt, std::string_view defaultText,
                               uint8_t maxLength) {
  const int16_t w = int16_t((maxLength + 1) * 6), h = 18;
  gfx.FillBox(x, y, int16_t(x + w), int16_t(y + h), 0);
  gfx.FrameBox(x, y, int16_t(x + w), int16_t(y + h), uiColour);
  DrawString(int16_t(x + 1), int16_t(y + 1), prompt, uiColour);
  std::string text(defaultText);
  for (;;) {
    gfx.FillBox(int16_t(x + 1), int16_t(y + 10), int16_t(x + w - 1), int16_t(y + h - 1), 0);
    DrawString(int16_t(x + 1), int16_t(y + 10), text + "_", uiColour);
    if (QuitPending()) return {};  // a window close cancels as Esc does
    if (KeyWaiting()) {
      lastKey = ReadKeyCode();
      if (lastKey == 0) lastKey = ReadKeyCode();
      switch (lastKey) {
        case kBackspace:
          if (!text.empty()) text.pop_back();
          break;
        case kEnter: return text;
        case kEsc: return {};
        default:
          if (text.size() < maxLength) text += char(lastKey);
          break;
      }
    }
    gfx.ShowBuffer();
  }
}

}  // namespace knuffix::editor
