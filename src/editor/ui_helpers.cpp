/*
 * Turns typed text into a form the editor can use, folding the letters of a file name to capitals
 * and reading numbers so that unreadable input yields 0 instead of an error.
 */
#include "editor/ui_helpers.h"

#include <algorithm>

namespace knuffix::editor {

std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

int32_t ParseNumber(std::string_view text) {
  constexpr int64_t kLimit = 1'000'000;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return 0;
    // Clamping at each digit keeps a long run of digits from overflowing. "$1F" gives 1, then 1 *
    // 16 + 15 = 31.
    value = std::min(value * base + digit, kLimit);
  }
  return int32_t(negative ? -value : value);
}

}  // namespace knuffix::editor
