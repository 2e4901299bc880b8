/*
 * Judges names and link targets by their bytes alone, without looking at the file system, and
 * makes names printable. The path checks share one splitter that fails on any ".." part, while the
 * control-character check and the display form share one strict UTF-8 decoder, so both agree on
 * which bytes form a character.
 */
#include "entry_rules.h"

#include <cstdint>
#include <vector>

namespace knuffix::knuarj {
namespace {

// Splits on '/'; empty and "." parts are dropped. False on a ".." part.
bool SplitPlain(std::string_view path, std::vector<std::string_view>& parts) {
  size_t start = 0;
  // With "<=", a path ending in "/" gets one more round that yields an empty part, which is
  // dropped; end + 1 then passes the size and ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return true;
}

// The length of the UTF-8 sequence at `text[at]` and its code point, or 0
// when the bytes there are no well-formed sequence.
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The shift leaves the lead byte's payload bits: for C3 A4, 0xC3 & 0x1F is 3, and 3 << 6 | 0x24
  // gives 0xE4.
  codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(at + i) & 0x3F);
  }
  static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms are rejected here: C0 AF would decode to 0x2F, a "/", but lies below the 0x80 a
  // two-byte sequence must reach.
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) return 0;
  return length;
}

bool IsControl(uint32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0); }

}  // namespace

bool HasControlCharacter(std::string_view name) {
  for (size_t at = 0; at < name.size();) {
    uint32_t codePoint = 0;
    size_t length = DecodeUtf8(name, at, codePoint);
    if (length == 0) {
      // A lone byte: as a byte of a one-byte code page, 0x80-0x9F are C1 controls.
      const auto raw = static_cast<uint8_t>(name[at]);
      if (IsControl(raw)) return true;
      ++at;
      continue;
    }
    if (IsControl(codePoint)) return true;
    at += length;
  }
  return false;
}

std::string ShownName(std::string_view path) {
  std::string shown;
  for (size_t at = 0; at < path.size();) {
    uint32_t codePoint = 0;
    size_t length = DecodeUtf8(path, at, codePoint);
    if (length == 0 || IsControl(codePoint)) {
      shown += '?';
      // A malformed byte advances by one, so decoding resumes at the very next byte.
      at += length == 0 ? 1 : length;
    } else {
      shown += codePoint == '/' ? std::string("\\") : std::string(path.substr(at, length));
      at += length;
    }
  }
  return shown;
}

std::optional<std::string> PlainEntryPath(std::string_view path) {
  // The leading "/" must be caught before splitting, which drops empty parts and would turn "/a"
  // into "a".
  if (path.empty() || path.front() == '/') return std::nullopt;
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> parts;
  // A path such as "./" leaves no parts and so names nothing.
  if (!SplitPlain(path, parts) || parts.empty()) return std::nullopt;
  std::string plain;
  for (std::string_view part : parts) {
    if (!plain.empty()) plain += '/';
    plain += part;
  }
  return plain;
}

bool LinkStaysInside(std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  std::vector<std::string_view> parts;
  return SplitPlain(target, parts);
}

}  // namespace knuffix::knuarj
