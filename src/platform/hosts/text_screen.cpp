/*
 * Copies the 80 x 25 text screen out of the board's memory and turns such a copy into UTF-8 rows
 * or one text; a stream of code page 437 bytes goes through the same character table. The colour
 * function needs only an attribute byte. Nothing here keeps state between calls.
 */
#include "platform/hosts/text_screen.h"

#include "platform/pc/board.h"
#include "platform/dos/cp437.h"

namespace knuffix::platform::hosts {

TextScreen ReadTextScreen(const Board& board) {
  TextScreen screen;
  board.mem.ReadBlock(board.vga.TextBase(), screen.data(), screen.size());
  return screen;
}

std::vector<std::string> TextScreenRows(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    size_t keep = 0;  // length up to the last non-blank cell
    for (int col = 0; col < kTextColumns; ++col) {
      char32_t cp = kCp437ToUnicode[screen[size_t(row * kTextColumns + col) * 2]];
      line += Utf8Encode(cp);
      // Counted in UTF-8 bytes, as one cell can take several. A blank row keeps 0 and stays as an
      // empty line, so there are always 25 rows.
      if (cp != U' ') keep = line.size();
    }
    line.resize(keep);
    rows.push_back(std::move(line));
  }
  return rows;
}

std::string TextScreenText(const TextScreen& screen) {
  std::string out;
  for (const std::string& row : TextScreenRows(screen)) {
    out += row;
    out += '\n';
  }
  return out;
}

std::string StreamUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    if (c == '\r' || c == '\a') continue;
    if (c == '\n' || c == '\t' || c == '\b') {
      out += c;
    } else {
      out += Utf8Encode(kCp437ToUnicode[static_cast<unsigned char>(c)]);
    }
  }
  return out;
}

std::string AnsiColours(uint8_t attribute) {
  // The PC's colour numbers (blue = 1, red = 4) against ANSI's (red = 1, blue = 4).
  static constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // 0x1E gives fg 14 and bg 1, so 90 + 3 and 40 + 4: the sequence selects 93;44.
  int fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  std::string s = "\x1b[0;";
  s += std::to_string(fg >= 8 ? 90 + kAnsiOf[fg - 8] : 30 + kAnsiOf[fg]);
  s += ';';
  s += std::to_string(40 + kAnsiOf[bg]);
  if (attribute & 0x80) s += ";5";
  s += 'm';
  return s;
}

}  // namespace knuffix::platform::hosts
