// Start-up, the frame loop, the screen layout and the routing of mouse
// buttons and keys.
#include "editor/pxf_edit.h"

#include <string>

#include "platform/dos/cp437.h"

namespace knuffix::editor {

using platform::operator""_cp;

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCursorColours = 50;

}  // namespace

PxfEdit::PxfEdit(platform::Board& b) : board(b), gfx(b), mouse(b) {
  buttons = {{
      {"Neu", 5, 0, 15, 50},
      {"Laden", 60, 0, 15, 50},
      {"Sichern", 115, 0, 15, 50},
      {"Ansehen", 170, 0, 15, 50},
      {"Beenden", 225, 0, 15, 50},
      {std::string(1, char(24)), 279, 20, 20, 20},
      {std::string(1, char(25)), 279, 127, 20, 20},
      {std::string(1, char(26)), 279, 149, 20, 20},
      {std::string(1, char(27)), 0, 149, 20, 20},
      {"Gitter an", 30, 149, 20, 70},
  }};
}

void PxfEdit::Main() {
  gfx.InitEditorGraphics();
  // The keyboard and the text output are the board's own.
  mouse.ProbeTextScreenSize();
  RunEditor();
}

void PxfEdit::RunEditor() {
  cursorColour = 0;
  InitEditor();
  for (;;) FramePass();
}

void PxfEdit::InitEditor() {
  for (int i = 0; i < kViewColumns; ++i)
    for (int j = 0; j < kViewRows; ++j)
      SetRect(cellRects[i][j], uint16_t(5 * i + 1), uint16_t(5 * j + 21), uint16_t(5 * i + 6),
              uint16_t(5 * j + 26));
  for (int k = 0; k < 256; ++k) {
    const int r = k / 64, c = k % 64;
    SetRect(swatchRects[k], uint16_t(4 * c), uint16_t(6 * r + 175), uint16_t(4 * c + 4), uint16_t(6 * r + 181));
  }
  for (int b = 0; b < kButtonCount; ++b) buttonRects[b] = buttons[b].HitRect();
  mouse.ResetMouse();
  // Without a mouse or the two screen buffers the editor cannot work: it
  // says what is missing and ends, still in text mode.
  if (mouse.mouseMissing)
    StopWithMessage("pxfedit braucht einen Maustreiber für eine Microsoft-kompatible Maus."_cp);
  gfx.OpenScreen();
  if (gfx.gfxError != gfx_error::kNone)
    StopWithMessage("pxfedit braucht 127 KB freien konventionellen Speicher für den Bildschirm."_cp);
  pictureHeight = 20;
  pictureWidth = 32;
  gfx.NewPicture(32, 20, picture);
  currentColour = 0;
  uiColour = 31;
  gfx.ClearBuffer(0);
}

void PxfEdit::StopWithMessage(std::string_view line) {
  board.crt.WriteLn(line);
  board.Halt(0);
}

void PxfEdit::FramePass() {
  DrawEditorScreen();
  mouse.GetMouseState(mouseButtons, mouseX, mouseY);
  if (mouse.MouseButtonDown(input::Mouse::kLeft)) HandleLeftButton(mouseX, mouseY);
  if (mouse.MouseButtonDown(input::Mouse::kRight)) HandleRightButton(mouseX, mouseY);
  ShowCoordinates();
  // A window close asks as Esc does; the answer decides. Taking the
  // request back lets the keyboard answer with real keys again.
  if (board.TakeQuitRequest()) QuitCommand();
  if (KeyWaiting()) {
    lastKey = ReadKeyCode();
    if (lastKey == 0) lastKey = ReadKeyCode();
    HandleKey(lastKey);
  }
  cursorColour = uint8_t(cursorColour + 1);
  if (cursorColour == kCursorColours) cursorColour = 0;
  DrawCursor(mouseX, mouseY, cursorColour);
  gfx.WaitVerticalRetrace();
  gfx.ShowBuffer();
  gfx.ClearBuffer(0);
}

void PxfEdit::HandleKey(uint8_t key) {
  // A scan code is compared like a character, so Home (71) acts as "G".
  switch (key) {
    case kEsc: QuitCommand(); break;
    case '+': if (uiColour != 255) ++uiColour; break;
    case '-': if (uiColour != 0) --uiColour; break;
    case 'G':
    case 'g': ToggleGrid(); break;
    default: break;
  }
}

void PxfEdit::DrawEditorScreen() {
  gfx.FrameBox(0, 20, 277, 147, uiColour);
  DrawView();
  for (const Button& b : buttons) {
    const int16_t x1 = int16_t(b.x), y1 = int16_t(b.y);
    const int16_t x2 = int16_t(b.x + b.width), y2 = int16_t(b.y + b.height);
    gfx.FillBox(x1, y1, x2, y2, uiColour);
    DrawString(CentreOffset(x1, x2, int16_t(StringWidth(b.label))), CentreOffset(y1, y2, 6), b.label, 0);
  }
  DrawPaletteStrip();
  gfx.FillBox(280, 180, 319, 199, currentColour);
  DrawString(280, 174, std::to_string(currentColour), uiColour);
}

void PxfEdit::HandleLeftButton(uint16_t x, uint16_t y) {
  // Every test is made, also after one has fired.
  if (PointInRect(x, y, buttonRects[kNew])) NewCommand();
  if (PointInRect(x, y, buttonRects[kQuit])) QuitCommand();
  if (PointInRect(x, y, buttonRects[kLoad])) LoadCommand();
  if (PointInRect(x, y, buttonRects[kSave])) SaveCommand();
  if (PointInRect(x, y, buttonRects[kPreview])) PreviewCommand();
  if (PointInRect(x, y, buttonRects[kUp])) ScrollUp(1);
  if (PointInRect(x, y, buttonRects[kDown])) ScrollDown(1);
  if (PointInRect(x, y, buttonRects[kRight])) ScrollRight(1);
  if (PointInRect(x, y, buttonRects[kLeft])) ScrollLeft(1);
  if (PointInRect(x, y, buttonRects[kGrid])) ToggleGrid();
  ChooseColour(x, y);
  PaintCells(x, y);
}

void PxfEdit::HandleRightButton(uint16_t x, uint16_t y) {
  if (PointInRect(x, y, buttonRects[kUp])) ScrollUp(10);
  if (PointInRect(x, y, buttonRects[kDown])) ScrollDown(10);
  if (PointInRect(x, y, buttonRects[kRight])) ScrollRight(10);
  if (PointInRect(x, y, buttonRects[kLeft])) ScrollLeft(10);
  PickColour(x, y);
}

bool PxfEdit::KeyWaiting() { return board.crt.KeyPressed(); }

uint8_t PxfEdit::ReadKeyCode() { return board.crt.ReadKey(); }

}  // namespace knuffix::editor
