// Reading the board's text screen cell by cell, and feeding keys one at a
// time as the virtual clock runs, for the installer's tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc/board.h"

namespace knuffix::installer::testing {

struct Cell {
  uint8_t character;
  uint8_t attribute;
};

inline Cell CellAt(const platform::Board& board, int column, int row, uint32_t base = 0) {
  if (base == 0) base = board.vga.TextBase();
  uint32_t at = base + uint32_t((row - 1) * 80 + (column - 1)) * 2;
  return {board.mem.Read8(at), board.mem.Read8(at + 1)};
}

// The characters of `length` cells from (column, row) on.
inline std::string TextAt(const platform::Board& board, int column, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += char(CellAt(board, column + i, row).character);
  return out;
}

// A key as the BIOS gives it: a character, or 0 with a scan code.
struct Key {
  uint8_t scan;
  uint8_t character;
};
constexpr Key kEnter{0x1C, 13}, kEsc{0x01, 27}, kUp{0x48, 0}, kDown{0x50, 0};

inline std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back({0, uint8_t(c)});
  return keys;
}

// Each key reaches the keyboard buffer one millisecond after the last, so
// any number of them fit; `before` runs just ahead of each key.
inline void FeedKeys(platform::Board& board, const std::vector<Key>& keys,
                     std::function<void(size_t)> before = {}) {
  for (size_t i = 0; i < keys.size(); ++i) {
    board.sched.At(board.Now() + (i + 1) * 1'000'000ull, [&board, key = keys[i], before, i] {
      if (before) before(i);
      board.keyboard.Push(key.scan, key.character);
    });
  }
}

}  // namespace knuffix::installer::testing
