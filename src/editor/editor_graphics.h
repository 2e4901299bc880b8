// EditorGraphics: the editor's own graphics module. Mode 13h with a back
// buffer of 64,000 bytes in conventional memory, the palette table and its
// transfer to and from the DAC, clipped drawing, pictures in conventional
// memory, the PXF writer and reader and the PCX import. It is a smaller
// relative of the game's Graphics module and deliberately separate from it:
// its boxes, lines and viewport follow rules of their own.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc/board.h"

namespace knuffix::editor {

// A picture held in conventional memory; `pixels` is null when it is empty.
struct EditorPicture {
  platform::FarPtr pixels;
  uint16_t width = 0;
  uint16_t height = 0;
};

struct Viewport {
  uint16_t x1 = 0, y1 = 0, x2 = 319, y2 = 199;
  uint16_t width = 320, height = 200;
  uint16_t maxX = 319, maxY = 199;
};

namespace gfx_error {
constexpr uint8_t kNone = 0;
constexpr uint8_t kNoMemory = 1;
constexpr uint8_t kCannotOpen = 2;
constexpr uint8_t kNotAccepted = 3;
constexpr uint8_t kViewportRefused = 4;
}  // namespace gfx_error

class EditorGraphics {
 public:
  static constexpr uint32_t kBackBufferSize = 64000;
  static constexpr uint32_t kWorkBufferSize = 65535;
  static constexpr int kScreenWidth = 320;
  static constexpr int kScreenHeight = 200;

  explicit EditorGraphics(platform::Board& board);

  void InitEditorGraphics();

  // --- Screen and palette (screen.cpp) ---------------------------------
  void OpenScreen();
  void CloseScreen();
  void UploadPalette();
  void FetchPalette();
  void SetColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
  void ClearBuffer(uint8_t colour);
  void ShowBuffer();
  void WaitVerticalRetrace();
  bool ScreenOpen() const { return backBuffer_ != nullptr; }

  // --- Drawing into the back buffer (drawing.cpp) -----------------------
  void SetViewport(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
  void Plot(int16_t x, int16_t y, uint8_t colour);
  void PlotUnclipped(int16_t x, int16_t y, uint8_t colour);
  void FillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
  void FrameBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
  void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);

  // --- Pictures (editor_picture.cpp) -------------------------------------
  void NewPicture(uint16_t width, uint16_t height, EditorPicture& picture);
  void DisposePicture(EditorPicture& picture);
  uint8_t GetDot(const EditorPicture& picture, uint16_t x, uint16_t y) const;
  void SetDot(EditorPicture& picture, uint16_t x, uint16_t y, uint8_t colour);
  void BlitTransparent(const EditorPicture& picture, int16_t x, int16_t y);
  // The picture's pixel bytes, row by row (empty for an empty picture).
  std::span<uint8_t> Pixels(const EditorPicture& picture) const;

  // --- Files (pxf_files.cpp, pcx_import.cpp) -----------------------------
  void SavePicture(std::string_view name, const EditorPicture& picture, bool compress, bool withPalette);
  void LoadEditorPicture(std::string_view name, EditorPicture& picture, uint32_t offset);
  void LoadPcx(std::string_view name, EditorPicture& picture);

  // The back buffer (null while the screen is closed): pixel (x, y) is
  // byte y * 320 + x.
  uint8_t* BackBuffer() const { return backBuffer_; }

  std::array<uint8_t, 768> paletteTable{};
  uint8_t gfxError = 0;
  Viewport viewport;

 private:
  // Conventional memory for `bytes` bytes: the block and a pointer to it,
  // or a null block when it does not fit.
  platform::FarPtr Allocate(uint32_t bytes);
  uint8_t* Direct(platform::FarPtr block, uint32_t bytes) const;
  void Put(int x, int y, uint8_t colour) { backBuffer_[y * kScreenWidth + x] = colour; }

  platform::Board& board_;
  platform::FarPtr backBlock_;
  platform::FarPtr workBlock_;
  uint8_t* backBuffer_ = nullptr;
  uint8_t* workBuffer_ = nullptr;
};

// Appends `extension` (with its dot) to a name that contains no ".".
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

}  // namespace knuffix::editor
