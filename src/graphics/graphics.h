// The game's Graphics module: an off-screen frame buffer in the flat pool
// shown with ShowFrame (mode 13h or a VESA mode through its bank window),
// the palette, the clip window with the shape primitives, PXF pictures,
// fonts and text, picture drawing and scaling, and colour remapping.
// Nothing but ShowFrame touches video memory.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flatmem/flat_memory.h"
#include "graphics/picture.h"
#include "platform/pc/board.h"

namespace knuffix::graphics {

using platform::FarPtr;

struct VesaMode {
  uint16_t number = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

// Screen coordinates of the clip window, which is also the drawing origin.
struct ClipWindow {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct FontSlot {
  FarPtr glyphs;       // 255 glyphs x height rows x 2 bytes, conventional memory
  uint8_t width = 0;   // cell width and advance
  uint8_t height = 0;  // 0: the slot is free
};

namespace graph_error {
constexpr uint8_t kNone = 0;
constexpr uint8_t kNoMemory = 1;
constexpr uint8_t kReadError = 2;
constexpr uint8_t kBadFormat = 3;
constexpr uint8_t kModeRefused = 4;
}  // namespace graph_error

class Graphics {
 public:
  static constexpr int kMaxVesaModes = 64;
  static constexpr int kFontSlots = 16;
  static constexpr uint8_t kBuiltinFontSlot = 255;
  static constexpr uint16_t kScratchSize = 65535;
  static constexpr uint16_t kReadChunk = 65000;
  static constexpr int kScaleColumns = 1024;

  Graphics(platform::Board& board, flatmem::FlatMemory& flat);

  // --- Video mode and frame buffer -----------------------------------
  void InitGraphics();
  void DetectVesa();
  void QueryVesaMode(uint16_t mode);
  void SetGraphMode(uint16_t mode);
  void CloseGraph();
  void ShowFrame();
  void ClearFrame(uint8_t colour);
  void SetPalette();
  void WaitRetrace();
  uint8_t TakeGraphError();
  std::string GraphErrorText(uint16_t code) const;

  // --- Clip window and shapes ------------------------------------------
  void SetClipWindow(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
  void PutPixel(int16_t x, int16_t y, uint8_t colour);
  // No window test; a position off the screen is ignored.
  void PutPixelUnclipped(int16_t x, int16_t y, uint8_t colour);
  // No window test; a position off the screen reads 0.
  uint8_t GetPixel(int16_t x, int16_t y) const;
  void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
  void DrawRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
  void FillBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
  void TraceEllipse(int16_t cx, int16_t cy, int16_t a, int16_t b, uint8_t colour);
  void DrawEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t colour);
  void DitherBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);

  // --- PXF pictures --------------------------------------------------------
  // offset > 0 seeks there; size > 0 limits the read to that many bytes.
  // A range that reaches past the end of the file, or a negative offset or
  // size, is a read error (2) before anything is read.
  void LoadPicture(std::string_view name, Picture& picture, int32_t offset, int32_t size);

  // --- Fonts and text ---------------------------------------------------
  uint8_t LoadFont(std::string_view name);
  void SelectFont(uint8_t slot);
  void DrawText(int16_t x, int16_t y, std::string_view s, uint8_t colour);
  void DrawTextBuiltIn(int16_t x, int16_t y, std::string_view s, uint8_t colour);
  uint16_t TextWidth(std::string_view s) const;
  uint16_t TextHeight(std::string_view s) const;

  // --- Picture drawing ---------------------------------------------------
  void DrawSprite(int16_t x, int16_t y, const Picture& picture);
  void DrawPicture(int16_t x, int16_t y, const Picture& picture);
  // No window test; the parts off the screen are left out.
  void DrawPictureUnclipped(int16_t x, int16_t y, const Picture& picture);
  void DrawSpriteScaled(int16_t x, int16_t y, uint32_t scaleX, uint32_t scaleY,
                        const Picture& picture);
  void GrabPicture(int16_t x, int16_t y, int16_t w, int16_t h, Picture& picture);
  // Screen pixels off the screen are copied as 0.
  void CopyFrameToFlat(int16_t x, int16_t y, int16_t w, int16_t h, uint32_t destination);
  void SetPicturePixel(uint16_t x, uint16_t y, uint8_t colour, const Picture& picture);
  // A position outside the picture reads 0.
  uint8_t GetPicturePixel(uint16_t x, uint16_t y, const Picture& picture) const;
  void FillFlatBytes(uint32_t address, uint32_t count, uint8_t value);

  // --- Palette fade and colour remapping -------------------------------
  void FadeOut();
  uint8_t FindNearestColor(uint8_t r, uint8_t g, uint8_t b) const;
  void BuildShadeTable(uint8_t rPercent, uint8_t gPercent, uint8_t bPercent);
  void ShadeBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void DrawSpriteShadow(int16_t x, int16_t y, const Picture& picture);
  void BlendBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
  void DrawSpriteBlended(int16_t x, int16_t y, const Picture& picture);
  // Entry (a, b) of the blend table: a * 256 + b in scratchBuffer, the one
  // entry (255, 255) that does not fit there in blendLastEntry.
  uint8_t BlendEntry(uint8_t a, uint8_t b) const;
  void SetBlendEntry(uint8_t a, uint8_t b, uint8_t value);

  // --- Module state ---------------------------------------------------------
  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
  uint16_t maxX = 0;
  uint16_t maxY = 0;
  uint16_t currentMode = 0;
  uint8_t savedBiosMode = 0x03;
  uint32_t frameBuffer = 0;  // flat address; 0 while there is none
  FarPtr scratchBuffer;      // 65535 bytes of conventional memory, or null
  std::array<uint8_t, 768> paletteArray{};
  uint8_t graphError = 0;
  std::array<VesaMode, kMaxVesaModes> vesaModes{};
  uint8_t vesaModeCount = 0;
  FarPtr controllerInfo;  // 256-byte VBE controller information block
  FarPtr modeInfo;        // 256-byte VBE mode information block
  // Bank window of the current VESA mode.
  uint8_t windowNumber = 0;
  uint16_t windowSegment = 0;
  uint8_t windowStep = 0;
  uint16_t dwordsPerWindow = 0;
  FarPtr windowFunction;

  ClipWindow clipWindow;
  uint8_t currentFont = kBuiltinFontSlot;
  std::array<FontSlot, kFontSlots> fontSlots{};
  std::array<uint8_t, 256> shadeTable{};
  uint8_t blendLastEntry = 0;

 private:
  // A rectangle of screen positions, both corners included.
  struct Span {
    int x1, y1, x2, y2;
  };
  // The visible part of a picture placed and clipped the way DrawSprite
  // does it: rows of picture pixels and the frame pixels under them.
  struct SpriteRows {
    const uint8_t* source;  // first visible picture pixel
    uint8_t* frame;         // the frame pixel under it
    size_t sourceStride, frameStride;
    int width, height;  // visible size
    const uint8_t* SourceRow(int k) const { return source + size_t(k) * sourceStride; }
    uint8_t* FrameRow(int k) const { return frame + size_t(k) * frameStride; }
  };

  // The frame buffer bytes, or nullptr while there is no frame buffer.
  uint8_t* Frame();
  const uint8_t* Frame() const;
  // The pixel bytes of a picture, or nullptr for an empty or unreachable one.
  uint8_t* PicturePixels(const Picture& picture);
  const uint8_t* PicturePixels(const Picture& picture) const;
  // FillBar's ordering, rejection and clamping of a window-relative rectangle.
  bool ClipBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Span& out) const;
  // False when nothing of the picture shows (or there is no frame buffer).
  bool PlaceSprite(int16_t x, int16_t y, const Picture& picture, SpriteRows& out);
  // Sets a screen pixel if it lies inside the clip window.
  void PlotClipped(int x, int y, uint8_t colour);
  void ShowFrameBanked(const uint8_t* source);
  void CopyToWindow(uint32_t windowOffset, const uint8_t* source, uint32_t units);

  platform::Board& board_;
  flatmem::FlatMemory& flat_;
  // Work space of DrawSpriteScaled, kept to spare an allocation per call.
  std::vector<uint32_t> scaledColumns_;
};

}  // namespace knuffix::graphics
