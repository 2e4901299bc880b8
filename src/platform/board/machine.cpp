/*
 * Turns the text description of a virtual PC into a MachineConfig. ParseMachine starts from the
 * defaults, cuts the text at commas, and lets each key=value item overwrite its setting, with
 * small helpers checking numbers, flags and disk faults. Items apply from left to right, so a
 * repeated key takes its last value, except that faults add up. The first bad item ends the parse
 * and the half-filled result is dropped.
 */
#include "platform/board/machine.h"

#include <charconv>
#include <vector>

#include "platform/board/memory.h"

namespace knuffix::platform {
namespace {

// The IVT, the BIOS data and the program's data segment lie below the DOS
// arena, and the arena ends at the video memory: whole KB that fit there.
constexpr uint32_t kMaxConvKb = (Memory::kConventionalTop - uint32_t(kConvArenaSegment) * 16) / 1024;

// Keeps empty pieces and returns at least one: "a,,b" gives three, and "a," gives "a" and "". A
// stray comma in a description is therefore rejected as an item without '='.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// Accepts only a string that is a number from end to end and no larger than `max`; `out` is
// written on success alone. In base 16 a 0x prefix is optional, but "0x" by itself fails as empty.
bool ParseNumber(const std::string& s, int base, uint32_t max, uint32_t& out) {
  std::string digits = s;
  if (base == 16 && (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0)) digits = digits.substr(2);
  if (digits.empty()) return false;
  // 64 bits wide, so a value just above the 32-bit range is still compared with `max` instead of
  // wrapping.
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  if (ec != std::errc() || p != digits.data() + digits.size() || v > max) return false;
  out = uint32_t(v);
  return true;
}

bool ParseFlag(const std::string& s, bool& out) {
  if (s == "0") { out = false; return true; }
  if (s == "1") { out = true; return true; }
  return false;
}

// KIND:N or KIND:N:NAME.
bool ParseFault(const std::string& s, FileFault& out) {
  // "write:512:SAVE.DAT" becomes kWrite, 512 and that name. A name cannot contain a colon, as that
  // would make a fourth part.
  auto parts = Split(s, ':');
  if (parts.size() < 2 || parts.size() > 3) return false;
  static const std::pair<const char*, FileFault::Kind> kKinds[] = {
      {"read", FileFault::Kind::kRead},
      {"write", FileFault::Kind::kWrite},
      {"full", FileFault::Kind::kFull},
      {"vanish", FileFault::Kind::kVanish}};
  bool known = false;
  for (const auto& [name, kind] : kKinds) {
    if (parts[0] == name) {
      out.kind = kind;
      known = true;
    }
  }
  if (parts.size() == 3) {
    if (parts[2].empty()) return false;
    out.fileName = parts[2];
  }
  return known && ParseNumber(parts[1], 10, UINT32_MAX, out.afterBytes);
}

}  // namespace

std::optional<MachineConfig> ParseMachine(const std::string& text, std::string& error) {
  MachineConfig m;
  // Split would return one empty item here, which the loop would reject.
  if (text.empty()) return m;
  for (const std::string& item : Split(text, ',')) {
    // Only the first '=' separates, so any later one belongs to the value.
    auto eq = item.find('=');
    if (eq == std::string::npos) {
      error = "'" + item + "' is not key=value";
      return std::nullopt;
    }
    std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    bool ok = true;
    uint32_t n = 0;
    if (key == "conv") {
      // The limit comes to 622: 0xA0000 - 0x4600 is 637440 bytes, or 622.5 KB, rounded down.
      ok = ParseNumber(value, 10, kMaxConvKb, n);
      m.convBytes = n * 1024;
    } else if (key == "xms") {
      // "none" removes the driver, while "0" keeps it installed with no memory to give.
      if (value == "none") {
        m.xmsInstalled = false;
        m.xmsKb = 0;
      } else {
        ok = ParseNumber(value, 10, 65535, n);
        m.xmsInstalled = true;
        m.xmsKb = n;
      }
    } else if (key == "xmsver") {
      // The prefix is compulsory here, because ParseNumber would also read a bare "300" as
      // hexadecimal.
      ok = value.rfind("0x", 0) == 0 && ParseNumber(value, 16, 0xFFFF, n);
      m.xmsVersion = uint16_t(n);
    } else if (key == "v86") {
      ok = ParseFlag(value, m.v86);
    } else if (key == "mouse") {
      ok = ParseFlag(value, m.mouse);
    } else if (key == "mixer") {
      ok = ParseFlag(value, m.mixer);
    } else if (key == "vbe") {
      ok = ParseFlag(value, m.vbe);
    } else if (key == "mono") {
      ok = ParseFlag(value, m.mono);
    } else if (key == "fault") {
      FileFault fault;
      ok = ParseFault(value, fault);
      m.fileFaults.push_back(fault);
    } else if (key == "sb") {
      if (value == "none") {
        m.soundCard.reset();
      } else {
        auto parts = Split(value, ':');
        uint32_t port = 0, irq = 0, dma = 0;
        // The port is hexadecimal and the other two decimal, so "220:5:1" means port 0x220, IRQ 5,
        // DMA 1. The size test comes first so that missing parts are not indexed.
        ok = parts.size() == 3 && ParseNumber(parts[0], 16, 0xFFFF, port) &&
             ParseNumber(parts[1], 10, 15, irq) && ParseNumber(parts[2], 10, 3, dma);
        m.soundCard = SoundCardConfig{uint16_t(port), uint8_t(irq), uint8_t(dma)};
      }
    } else {
      error = "unknown key '" + key + "'";
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value '" + value + "' for " + key;
      return std::nullopt;
    }
  }
  return m;
}

}  // namespace knuffix::platform
