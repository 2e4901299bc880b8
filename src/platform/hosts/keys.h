// PC keyboard codes as the BIOS hands them out: a scan code (the key's
// position) and a character in code page 437 (0 for keys without one).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace knuffix::platform::hosts {

struct BiosKey {
  uint8_t scan = 0;
  uint8_t character = 0;
  friend bool operator==(BiosKey, BiosKey) = default;
};

namespace scan {
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kTab = 0x0F;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B;  // F1..F10 follow one another
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPgUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPgDn = 0x51;
constexpr uint8_t kInsert = 0x52;
constexpr uint8_t kDelete = 0x53;
}  // namespace scan

// The key that types `character` (code page 437) on a PC keyboard; control
// characters give Enter, Tab, Backspace, Esc and Ctrl+letter. Characters
// without a key of their own get scan code 0.
BiosKey KeyForCharacter(uint8_t character);

// A named key: esc enter space backspace tab up down left right home end
// pgup pgdn insert delete f1..f10 (any case). Extended keys have character 0.
std::optional<BiosKey> KeyForName(std::string_view name);
// The name KeyForName knows `key` by (in lower case), if it has one.
std::optional<std::string> NameOfKey(BiosKey key);

}  // namespace knuffix::platform::hosts
