/*
 * Draws windows and lists into two memory pages laid out like the text screen, a character byte
 * and an attribute byte per cell, and copies whole pages to and from the video memory. Drawing
 * takes its colour from the shared currentAttribute and stays invisible until ShowPage. OpenWindow
 * and ChooseItem keep the visible screen, not the page, so a window has to be opened before its
 * page is shown. CloseWindow puts that screen back but leaves the page alone; a caller that goes
 * on drawing there captures it again.
 */
#include "installer/text_windows.h"

#include <algorithm>

namespace knuffix::installer {
namespace {

constexpr uint8_t kNormalAttribute = 0x07;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyExtended = 0;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanDown = 80;

}  // namespace

TextWindows::TextWindows(platform::Board& board) : board_(board) {}

void TextWindows::InitTextWindows() {
  FindVideoSegment();
  currentAttribute = kNormalAttribute;
}

// Looked up again before each copy, so a changed adapter setting is followed. The segments lead to
// the linear addresses 0xB0000 and 0xB8000.
void TextWindows::FindVideoSegment() {
  // Bits 4 and 5 of the equipment byte both set: a monochrome adapter.
  uint8_t equipment = board_.mem.Read8(platform::Bios::kEquipment);
  videoSegment = (equipment & 0x30) == 0x30 ? 0xB000 : 0xB800;
}

// The mask limits the background to the eight dark colours, which keeps it out of the attribute's
// top bit. White (15) on light grey (7) gives 7 * 16 + 15 = 0x7F.
void TextWindows::SetColours(uint8_t foreground, uint8_t background) {
  currentAttribute = uint8_t((background & 7) * 16 + foreground);
}

// Half of the free room goes in front, rounded down: a width of 30 between 1 and 80 starts at 1 +
// 49 / 2 = 25.
uint8_t TextWindows::CentreStart(uint8_t low, uint8_t high, uint8_t length) {
  return uint8_t(low + (int(high) - int(low) - int(length)) / 2);
}

// Any page but 0 and 1 ends the program, so the callers can index `pages` without a test of their
// own.
void TextWindows::CheckPage(uint8_t page) {
  if (page <= 1) return;
  board_.crt.SetTextAttr(kNormalAttribute);
  board_.Halt(0);
}

void TextWindows::CopyFromVideo(Page& to) {
  FindVideoSegment();
  board_.mem.ReadBlock(VideoAddress(), to.data(), to.size());
}

void TextWindows::CopyToVideo(const Page& from) {
  FindVideoSegment();
  board_.mem.WriteBlock(VideoAddress(), from.data(), from.size());
}

void TextWindows::CapturePage(uint8_t page) {
  CheckPage(page);
  CopyFromVideo(pages[page]);
}

void TextWindows::ShowPage(uint8_t page) {
  CheckPage(page);
  CopyToVideo(pages[page]);
}

void TextWindows::ClearPage(uint8_t page) { FillPage(page, ' '); }

void TextWindows::FillPage(uint8_t page, uint8_t character) {
  CheckPage(page);
  for (size_t i = 0; i < kPageBytes; i += 2) {
    pages[page][i] = character;
    pages[page][i + 1] = currentAttribute;
  }
}

// Column 80 of row 25 is cell 1999 and gives offset 3998. Column 1 of row 26 passes the product
// rule but is cell 2000, so the second test turns it away. A column past 80 is not refused as
// such: column 81 of row 1 is cell 80, the first one of row 2.
int TextWindows::CellOffset(uint8_t column, uint8_t row) {
  if (column == 0 || row == 0 || int(column) * int(row) > kColumns * kRows) return -1;
  int cell = (row - 1) * kColumns + (column - 1);
  return cell < kColumns * kRows ? cell * 2 : -1;
}

void TextWindows::PutCell(uint8_t page, uint8_t column, uint8_t row, uint8_t character) {
  CheckPage(page);
  int at = CellOffset(column, row);
  if (at < 0) return;
  pages[page][size_t(at)] = character;
  pages[page][size_t(at) + 1] = currentAttribute;
}

uint8_t TextWindows::GetCellChar(uint8_t page, uint8_t column, uint8_t row) {
  CheckPage(page);
  int at = CellOffset(column, row);
  return at < 0 ? uint8_t(' ') : pages[page][size_t(at)];
}

// Only the start is checked. Text longer than the rest of its row runs on into the next one and
// stops at the end of the page.
void TextWindows::WriteAt(uint8_t page, uint8_t column, uint8_t row, std::string_view text) {
  CheckPage(page);
  int at = CellOffset(column, row);
  if (at < 0) return;
  for (char c : text) {
    if (size_t(at) >= kPageBytes) break;  // the end of the page
    pages[page][size_t(at)] = uint8_t(c);
    pages[page][size_t(at) + 1] = currentAttribute;
    at += 2;
  }
}

// Changes the attribute alone, so the character under the shadow stays readable.
void TextWindows::ShadowCell(uint8_t page, uint8_t column, uint8_t row) {
  CheckPage(page);
  int at = CellOffset(column, row);
  if (at >= 0) pages[page][size_t(at) + 1] = kShadowAttribute;
}

// A corner off the screen drops the whole box. The shadow lies two columns to the right and one
// row below: a box from 10,7 to 70,15 darkens columns 71 and 72 of rows 8 to 15 and columns 12 to
// 72 of row 16.
void TextWindows::DrawBox(uint8_t page, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2,
                          std::string_view title, bool shadow) {
  auto onScreenX = [](uint8_t x) { return x >= 1 && x <= kColumns; };
  auto onScreenY = [](uint8_t y) { return y >= 1 && y <= kRows; };
  if (!onScreenX(x1) || !onScreenX(x2) || !onScreenY(y1) || !onScreenY(y2)) return;

  PutCell(page, x1, y1, boxchar::kTopLeft);
  for (int x = x1 + 1; x < x2; ++x) PutCell(page, uint8_t(x), y1, boxchar::kHorizontal);
  PutCell(page, x2, y1, boxchar::kTopRight);
  for (int y = y1 + 1; y < y2; ++y) {
    PutCell(page, x1, uint8_t(y), boxchar::kVertical);
    for (int x = x1 + 1; x < x2; ++x) PutCell(page, uint8_t(x), uint8_t(y), ' ');
    PutCell(page, x2, uint8_t(y), boxchar::kVertical);
    if (shadow) {
      ShadowCell(page, uint8_t(x2 + 1), uint8_t(y));
      ShadowCell(page, uint8_t(x2 + 2), uint8_t(y));
    }
  }
  PutCell(page, x1, y2, boxchar::kBottomLeft);
  for (int x = x1 + 1; x < x2; ++x) PutCell(page, uint8_t(x), y2, boxchar::kHorizontal);
  PutCell(page, x2, y2, boxchar::kBottomRight);
  if (shadow) {
    ShadowCell(page, uint8_t(x2 + 1), y2);
    ShadowCell(page, uint8_t(x2 + 2), y2);
    for (int x = x1 + 2; x <= x2 + 2; ++x) ShadowCell(page, uint8_t(x), uint8_t(y2 + 1));
  }
  // The title overwrites the top border, so it comes last; one that does not fit is left out, not
  // cut. In a box from 10 to 70, 24 characters start at 10 + (60 - 24) / 2 = 28.
  int room = int(x2) - int(x1);
  if (!title.empty() && int(title.size()) < room)
    WriteAt(page, uint8_t(x1 + (room - int(title.size())) / 2), y1, title);
}

void TextWindows::SetupWindow(uint8_t page, uint8_t foreground, uint8_t background, uint8_t x1,
                              uint8_t y1, uint8_t x2, uint8_t y2, std::string_view title, bool shadow,
                              WindowRecord& record) {
  record.x1 = x1;
  record.y1 = y1;
  record.x2 = x2;
  record.y2 = y2;
  record.foreground = foreground;
  record.background = background;
  record.shadow = shadow;
  record.page = page;
  record.title = std::string(title.substr(0, 255));
}

// The box is drawn into the page only and appears with the next ShowPage. Opening a record again
// while its window is visible would replace the saved screen with one that contains the window.
void TextWindows::OpenWindow(WindowRecord& record) {
  CopyFromVideo(record.savedScreen);
  uint8_t kept = currentAttribute;
  SetColours(record.foreground, record.background);
  DrawBox(record.page, record.x1, record.y1, record.x2, record.y2, record.title, record.shadow);
  currentAttribute = kept;
}

// Puts back the full screen, not just the window's area, so nested windows have to be closed in
// the reverse order of opening.
void TextWindows::CloseWindow(const WindowRecord& record) { CopyToVideo(record.savedScreen); }

// Column and row count from the frame's corner, which is 0,0: in a window at 10,8, position 2,1 is
// screen cell 12,9.
void TextWindows::WindowText(uint8_t column, uint8_t row, std::string_view text,
                             const WindowRecord& record) {
  uint8_t kept = currentAttribute;
  SetColours(record.foreground, record.background);
  int y = record.y1 + row;
  if (y >= record.y1 && y <= record.y2) {
    for (size_t i = 0; i < text.size(); ++i) {
      int x = record.x1 + column + int(i);
      if (x > record.x2) break;  // the rest lies beyond the window, too
      if (x >= record.x1) PutCell(record.page, uint8_t(x), uint8_t(y), uint8_t(text[i]));
    }
  }
  currentAttribute = kept;
}

// Works straight on the screen, so the page does not hold what is typed. A field that leaves the
// window returns at once with `text` unchanged; otherwise the input replaces `text`.
int TextWindows::ReadLineInWindow(std::string& text, uint8_t column, uint8_t row, uint8_t width,
                                  const WindowRecord& record) {
  int left = record.x1 + column, right = left + width, y = record.y1 + row;
  auto inside = [&](int x) { return x >= record.x1 && x <= record.x2; };
  if (!inside(left) || !inside(right) || y < record.y1 || y > record.y2) return 0;
  platform::Crt& crt = board_.crt;
  uint8_t kept = crt.TextAttr();
  // The Crt window confines ClrScr and the input to the field's one row. It is set back to the
  // full screen below, since later cursor positions count from the window's corner.
  crt.Window(left, y, right, y);
  crt.SetTextAttr(kInputField);
  crt.ClrScr();
  text = crt.ReadLn(255);
  crt.SetTextAttr(kept);
  crt.Window(1, 1, kColumns, kRows);
  return 0;
}

// Leaves currentAttribute changed. The blanks after the text stretch the coloured bar to the
// list's width, and the 0xFF limit keeps the column from wrapping round.
void TextWindows::DrawChoiceItem(uint8_t page, uint8_t column, uint8_t row, uint8_t width,
                                 std::string_view text, bool selected) {
  currentAttribute = selected ? kChoiceSelected : kChoiceNormal;
  WriteAt(page, column, row, text);
  for (size_t i = text.size(); i < width && column + i <= 0xFF; ++i) PutCell(page, uint8_t(column + i), row, ' ');
}

void TextWindows::DrawItems(uint8_t page, uint8_t x, uint8_t y, uint8_t width,
                            const std::vector<std::string>& items, int selected) {
  for (int i = 1; i <= int(items.size()); ++i)
    DrawChoiceItem(page, uint8_t(x + 1), uint8_t(y + i), width, items[size_t(i - 1)], i == selected);
}

int TextWindows::ChooseItem(uint8_t page, uint8_t x, uint8_t y, uint8_t width,
                            const std::vector<std::string>& allItems, std::string_view title) {
  // 23 items and the two frame rows fill the 25 rows of the screen exactly.
  std::vector<std::string> items(allItems.begin(),
                                 allItems.begin() + std::min<ptrdiff_t>(ptrdiff_t(allItems.size()), kMaxChoiceItems));
  const int count = int(items.size());
  // A zero centres the list: five items of width 30 give x = 25 and y = 10, and a frame from 25,10
  // to 56,16.
  if (x == 0) x = CentreStart(1, kColumns, width);
  if (y == 0) y = CentreStart(1, kRows, uint8_t(count));
  CheckPage(page);
  Page behind;
  CopyFromVideo(behind);

  currentAttribute = kChoiceFrame;
  DrawBox(page, x, y, uint8_t(x + width + 1), uint8_t(y + count + 1), title, true);
  int selected = 1;
  DrawItems(page, x, y, width, items, selected);
  ShowPage(page);

  platform::Crt& crt = board_.crt;
  int result = 0;
  for (;;) {
    uint8_t key = crt.ReadKey();  // Esc once a quit is requested
    if (key == kKeyEsc || board_.QuitRequested()) {
      result = kChoiceEsc;
      break;
    }
    if (key == kKeyEnter) {
      result = selected;
      break;
    }
    // An extended key arrives as 0 followed by its scan code. The second read takes that code out
    // of the queue, or it would pass for a key of its own.
    if (key == kKeyExtended) {
      uint8_t scan = crt.ReadKey();
      if (scan == kScanUp && selected > 1) --selected;
      if (scan == kScanDown && selected < count) ++selected;
      if (scan == kScanUp || scan == kScanDown) DrawItems(page, x, y, width, items, selected);
    }
    ShowPage(page);
  }
  // The order matters: the page is captured from the restored screen, so the list is gone from
  // both. Anything drawn into the page but not shown before the call is lost with it.
  CopyToVideo(behind);
  CapturePage(page);
  return result;
}

}  // namespace knuffix::installer
