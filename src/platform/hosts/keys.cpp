/*
 * Translates between characters, key names and BIOS keys, which pair a scan code with a character.
 * KeyForCharacter uses a scan table built at compile time. KeyForName and NameOfKey read one list
 * of names in opposite directions and calculate the function keys F1 to F10 instead of listing
 * them.
 */
#include "platform/hosts/keys.h"

#include <array>
#include <cctype>

namespace knuffix::platform::hosts {
namespace {

// Scan codes of the US layout for the printable ASCII characters; shifted
// characters share their key's code.
constexpr std::array<uint8_t, 128> BuildAsciiScans() {
  // Characters not set below keep scan code 0.
  std::array<uint8_t, 128> t{};
  const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  // Codes run on along a row, so its first code is enough: 'e', at index 2 of the row from 0x10,
  // gets 0x12. The shifted rows must match the plain ones place by place.
  const uint8_t firsts[] = {0x02, 0x10, 0x1E, 0x2C};
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; rows[r][i] != 0; ++i) {
      t[uint8_t(rows[r][i])] = uint8_t(firsts[r] + i);
      t[uint8_t(shifted[r][i])] = uint8_t(firsts[r] + i);
    }
  }
  t['\\'] = 0x2B;
  t['|'] = 0x2B;
  t[' '] = scan::kSpace;
  return t;
}

constexpr std::array<uint8_t, 128> kAsciiScans = BuildAsciiScans();

struct NamedKey {
  std::string_view name;
  BiosKey key;
};

constexpr NamedKey kNamedKeys[] = {
    {"esc", {scan::kEsc, 27}},       {"enter", {scan::kEnter, 13}},
    {"space", {scan::kSpace, ' '}},  {"backspace", {scan::kBackspace, 8}},
    {"tab", {scan::kTab, 9}},        {"up", {scan::kUp, 0}},
    {"down", {scan::kDown, 0}},      {"left", {scan::kLeft, 0}},
    {"right", {scan::kRight, 0}},    {"home", {scan::kHome, 0}},
    {"end", {scan::kEnd, 0}},        {"pgup", {scan::kPgUp, 0}},
    {"pgdn", {scan::kPgDn, 0}},      {"insert", {scan::kInsert, 0}},
    {"delete", {scan::kDelete, 0}},
};

}  // namespace

BiosKey KeyForCharacter(uint8_t c) {
  switch (c) {
    case 8: return {scan::kBackspace, 8};
    case 9: return {scan::kTab, 9};
    case 10:
    case 13: return {scan::kEnter, 13};
    case 27: return {scan::kEsc, 27};
    // The umlauts sit where a German keyboard has them.
    case 0x84: case 0x8E: return {0x28, c};  // ä Ä
    case 0x94: case 0x99: return {0x27, c};  // ö Ö
    case 0x81: case 0x9A: return {0x1A, c};  // ü Ü
    case 0xE1: return {0x0C, c};             // ß
    default: break;
  }
  // Backspace, Tab, Enter and code 10 were handled above and do not count as Ctrl+letter. Code 3
  // looks up 'c' and gives scan 0x2E with character 3.
  if (c >= 1 && c <= 26) return {kAsciiScans['a' + c - 1], c};  // Ctrl+letter
  if (c < 128) return {kAsciiScans[c], c};
  return {0, c};
}

std::optional<BiosKey> KeyForName(std::string_view name) {
  std::string lower;
  // The cast matters because tolower is undefined for negative values, which a plain char above
  // 127 can have.
  for (char ch : name) lower += char(std::tolower(static_cast<unsigned char>(ch)));
  for (const NamedKey& k : kNamedKeys)
    if (k.name == lower) return k.key;
  if (lower.size() >= 2 && lower[0] == 'f') {
    std::string_view digits = std::string_view(lower).substr(1);
    // Only "10" has two digits; "f3" gives kF1 + 2 below, while "f0" and "f11" give nullopt.
    if (digits == "10") return BiosKey{uint8_t(scan::kF1 + 9), 0};
    if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9')
      return BiosKey{uint8_t(scan::kF1 + (digits[0] - '1')), 0};
  }
  return std::nullopt;
}

std::optional<std::string> NameOfKey(BiosKey key) {
  // Scan code and character must both match, so Enter's scan code with another character is not
  // called "enter".
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key) return std::string(k.name);
  if (key.character == 0 && key.scan >= scan::kF1 && key.scan < scan::kF1 + 10)
    return "f" + std::to_string(key.scan - scan::kF1 + 1);
  return std::nullopt;
}

}  // namespace knuffix::platform::hosts
