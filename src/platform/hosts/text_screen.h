// What the hosts make of text: the 80 x 25 text screen read from its memory,
// the text layer's stream turned into UTF-8, and ANSI colours for a terminal.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace knuffix::platform {
class Board;
}

namespace knuffix::platform::hosts {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr size_t kTextScreenBytes = size_t(kTextColumns) * kTextRows * 2;

// Character and attribute bytes of the whole text screen, as in memory.
using TextScreen = std::array<uint8_t, kTextScreenBytes>;
TextScreen ReadTextScreen(const Board& board);

// The rows as UTF-8, each without its trailing blanks.
std::vector<std::string> TextScreenRows(const TextScreen& screen);
// All 25 rows, each ended by '\n' (the TXT capture).
std::string TextScreenText(const TextScreen& screen);

// The text layer's output for a stream: code page 437 to UTF-8, with the
// line and tab controls kept and carriage returns and bells left out.
std::string StreamUtf8(std::string_view cp437);

// The escape sequence that selects the colours of a text attribute
// (foreground in the low nibble, background in bits 4-6, blink in bit 7).
std::string AnsiColours(uint8_t attribute);
constexpr std::string_view kAnsiReset = "\x1b[0m";

}  // namespace knuffix::platform::hosts
