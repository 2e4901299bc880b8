// The picture editor program: its start-up, the frame loop paced by the
// retrace, the screen with its ten buttons, the keyboard, the two dialogs,
// the commands, and the editing view with its colours, grid, scrolling,
// coordinates, pointer and preview.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor_graphics.h"
#include "editor/ui_helpers.h"
#include "input/mouse.h"
#include "platform/pc/board.h"

namespace knuffix::editor {

class PxfEdit {
 public:
  static constexpr int kViewColumns = 55;
  static constexpr int kViewRows = 25;
  static constexpr int kButtonCount = 10;
  // Buttons by their place in the table.
  enum ButtonIndex { kNew, kLoad, kSave, kPreview, kQuit, kUp, kDown, kRight, kLeft, kGrid };

  explicit PxfEdit(platform::Board& board);

  // The program: the module start-ups, then RunEditor.
  void Main();
  [[noreturn]] void RunEditor();
  void InitEditor();
  // One pass of the frame loop, from the drawing to the shown frame.
  void FramePass();

  // --- Screen, input and dialogs (pxf_edit.cpp, dialogs.cpp) -----------
  void DrawEditorScreen();
  void HandleLeftButton(uint16_t x, uint16_t y);
  void HandleRightButton(uint16_t x, uint16_t y);
  void HandleKey(uint8_t key);
  uint8_t MessageBox(std::string_view text);
  std::string InputLine(int16_t x, int16_t y, std::string_view prompt, std::string_view defaultText,
                        uint8_t maxLength);
  void DrawString(int16_t x, int16_t y, std::string_view text, uint8_t colour);
  static uint16_t StringWidth(std::string_view text) { return uint16_t(6 * text.size()); }
  static uint16_t StringHeight(std::string_view) { return 6; }

  // --- Commands (commands.cpp) --------------------------------------------
  void NewCommand();
  void LoadCommand();
  void SaveCommand();
  void QuitCommand();

  // --- The editing view (view.cpp) ---------------------------------------
  void DrawView();
  void DrawPaletteStrip();
  void ChooseColour(uint16_t x, uint16_t y);
  void PaintCells(uint16_t x, uint16_t y);
  void PickColour(uint16_t x, uint16_t y);
  void ScrollLeft(uint16_t step);
  void ScrollRight(uint16_t step);
  void ScrollUp(uint16_t step);
  void ScrollDown(uint16_t step);
  void PaintDot(uint16_t x, uint16_t y, uint8_t colour);
  void ToggleGrid();
  void ShowCoordinates();
  void DrawCursor(uint16_t x, uint16_t y, uint8_t colour);
  void PreviewCommand();

  // The modules.
  platform::Board& board;
  EditorGraphics gfx;
  input::Mouse mouse;

  // Editor state.
  std::string fileName;
  bool modified = false;
  EditorPicture picture;
  uint16_t pictureWidth = 0, pictureHeight = 0;
  uint8_t lastKey = 0;
  uint16_t mouseX = 0, mouseY = 0, mouseButtons = 0;
  uint8_t uiColour = 0;
  std::array<Button, kButtonCount> buttons;
  std::array<Rect, kButtonCount> buttonRects{};

  // The editing view's state.
  uint8_t currentColour = 0;
  // Wide enough for the far edge of any picture a file can hold (up to
  // 65,535 pixels a side), which 16 signed bits would wrap past.
  int32_t viewX = 0, viewY = 0;
  bool gridOn = true;
  uint8_t cursorColour = 0;
  std::array<std::array<Rect, kViewRows>, kViewColumns> cellRects{};
  std::array<Rect, 256> swatchRects{};

 private:
  // The two keyboard operations the editor needs. A key without a
  // character reads as 0, then as its scan code.
  bool KeyWaiting();
  uint8_t ReadKeyCode();
  bool Yes(uint8_t answer) const { return answer == 'J' || answer == 'j'; }
  // The pointer service and the dialogs end their waits on a quit request
  // (a window close), which the frame loop then turns into QuitCommand.
  bool QuitPending() const { return board.QuitRequested(); }
  void WaitLeftButtonUp();
  [[noreturn]] void StopWithMessage(std::string_view line);
  void ReplaceWithBlankPicture();
};

}  // namespace knuffix::editor
