// The installer's text windows: two off-screen pages of the 80 x 25 text
// screen, framed boxes with a title and a drop shadow, windows that keep
// the screen behind them, text relative to a window, a one-line input
// field and a list box chosen with the cursor keys. Drawing goes into a
// page; a page becomes visible in one copy to the video memory, so a
// screen is never seen half drawn.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/board.h"

namespace knuffix::installer {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr size_t kPageBytes = size_t(kColumns) * kRows * 2;
using Page = std::array<uint8_t, kPageBytes>;

// Frame and fill characters (code page 437).
namespace boxchar {
constexpr uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr uint8_t kHorizontal = 0xCD, kVertical = 0xBA;
constexpr uint8_t kLightShade = 0xB0, kFullBlock = 0xDB;
}  // namespace boxchar

constexpr uint8_t kShadowAttribute = 0x07;
constexpr uint8_t kChoiceFrame = 0x4F;     // white on red
constexpr uint8_t kChoiceSelected = 0x1F;  // white on blue
constexpr uint8_t kChoiceNormal = 0x4F;
constexpr uint8_t kInputField = 0x1E;      // yellow on blue
constexpr int kMaxChoiceItems = 23;
constexpr int kChoiceEsc = -1;

struct WindowRecord {
  uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t foreground = 0, background = 0;
  bool shadow = false;
  uint8_t page = 0;
  std::string title;
  Page savedScreen{};
};

class TextWindows {
 public:
  explicit TextWindows(platform::Board& board);

  void InitTextWindows();
  void SetColours(uint8_t foreground, uint8_t background);
  static uint8_t CentreStart(uint8_t low, uint8_t high, uint8_t length);
  void CheckPage(uint8_t page);
  void CapturePage(uint8_t page);
  void ShowPage(uint8_t page);
  void ClearPage(uint8_t page);
  void FillPage(uint8_t page, uint8_t character);
  void PutCell(uint8_t page, uint8_t column, uint8_t row, uint8_t character);
  uint8_t GetCellChar(uint8_t page, uint8_t column, uint8_t row);
  void WriteAt(uint8_t page, uint8_t column, uint8_t row, std::string_view text);
  void ShadowCell(uint8_t page, uint8_t column, uint8_t row);
  void DrawBox(uint8_t page, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, std::string_view title,
               bool shadow);
  void SetupWindow(uint8_t page, uint8_t foreground, uint8_t background, uint8_t x1, uint8_t y1,
                   uint8_t x2, uint8_t y2, std::string_view title, bool shadow, WindowRecord& record);
  void OpenWindow(WindowRecord& record);
  void CloseWindow(const WindowRecord& record);
  void WindowText(uint8_t column, uint8_t row, std::string_view text, const WindowRecord& record);
  int ReadLineInWindow(std::string& text, uint8_t column, uint8_t row, uint8_t width,
                       const WindowRecord& record);
  void DrawChoiceItem(uint8_t page, uint8_t column, uint8_t row, uint8_t width, std::string_view text,
                      bool selected);
  // The chosen item (1 to the number of items) or kChoiceEsc. A quit
  // request (a closed window, Ctrl+C) answers as Esc.
  int ChooseItem(uint8_t page, uint8_t x, uint8_t y, uint8_t width, const std::vector<std::string>& items,
                 std::string_view title);

  // Module state.
  uint16_t videoSegment = 0xB800;
  std::array<Page, 2> pages{};
  uint8_t currentAttribute = 0x07;

 private:
  void FindVideoSegment();
  uint32_t VideoAddress() const { return uint32_t(videoSegment) * 16; }
  void CopyFromVideo(Page& to);
  void CopyToVideo(const Page& from);
  // The page's byte offset of a cell, or -1 for a cell outside the page
  // (including the ones the column x row rule lets through past row 25).
  static int CellOffset(uint8_t column, uint8_t row);
  void DrawItems(uint8_t page, uint8_t x, uint8_t y, uint8_t width, const std::vector<std::string>& items,
                 int selected);

  platform::Board& board_;
};

}  // namespace knuffix::installer
