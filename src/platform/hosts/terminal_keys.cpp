#include "platform/hosts/terminal_keys.h"

#include "platform/dos/cp437.h"

namespace knuffix::platform::hosts {
namespace {

// Longer than any key sequence; an unfinished one beyond this is noise.
constexpr size_t kMaxSequence = 32;

constexpr BiosKey Extended(uint8_t scan) { return {scan, 0}; }

bool KeyForFinal(char final, BiosKey& key) {
  switch (final) {
    case 'A': key = Extended(scan::kUp); return true;
    case 'B': key = Extended(scan::kDown); return true;
    case 'C': key = Extended(scan::kRight); return true;
    case 'D': key = Extended(scan::kLeft); return true;
    case 'H': key = Extended(scan::kHome); return true;
    case 'F': key = Extended(scan::kEnd); return true;
    case 'P': case 'Q': case 'R': case 'S':
      key = Extended(uint8_t(scan::kF1 + (final - 'P')));
      return true;
    default: return false;
  }
}

// "ESC [ n ~" keys, by n.
bool KeyForTilde(int n, BiosKey& key) {
  switch (n) {
    case 1: case 7: key = Extended(scan::kHome); return true;
    case 4: case 8: key = Extended(scan::kEnd); return true;
    case 2: key = Extended(scan::kInsert); return true;
    case 3: key = Extended(scan::kDelete); return true;
    case 5: key = Extended(scan::kPgUp); return true;
    case 6: key = Extended(scan::kPgDn); return true;
    default: break;
  }
  if (n >= 11 && n <= 15) {
    key = Extended(uint8_t(scan::kF1 + (n - 11)));
    return true;
  }
  if (n >= 17 && n <= 21) {
    key = Extended(uint8_t(scan::kF1 + 5 + (n - 17)));
    return true;
  }
  return false;
}

int Utf8Length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray byte stands alone
}

}  // namespace

size_t TerminalKeyDecoder::DecodeOne(std::string_view s, std::vector<BiosKey>& keys) {
  auto b = static_cast<unsigned char>(s[0]);
  if (b == 0x1B) {
    if (s.size() < 2) return 0;
    BiosKey key;
    if (s[1] == 'O') {
      if (s.size() < 3) return 0;
      if (KeyForFinal(s[2], key)) keys.push_back(key);
      return 3;
    }
    if (s[1] != '[') {  // Esc on its own, followed by another key
      keys.push_back(KeyForCharacter(27));
      return 1;
    }
    // CSI: parameters, then a final byte in 0x40..0x7E.
    int first = -1;
    for (size_t i = 2; i < s.size(); ++i) {
      char c = s[i];
      if (c >= '0' && c <= '9') {
        if (first < 0) first = 0;
        if (first < 1000) first = first * 10 + (c - '0');
        continue;
      }
      if (c == ';') {
        if (first < 0) first = 1;
        // Modifier parameters follow; only the key number matters.
        while (i + 1 < s.size() && ((s[i + 1] >= '0' && s[i + 1] <= '9') || s[i + 1] == ';')) ++i;
        continue;
      }
      if (c >= 0x40 && c <= 0x7E) {
        bool known = c == '~' ? KeyForTilde(first, key) : KeyForFinal(c, key);
        if (known) keys.push_back(key);
        return i + 1;
      }
      return i + 1;  // not a key sequence: dropped
    }
    return 0;
  }
  if (b == 0x7F || b == 0x08) {
    keys.push_back(KeyForCharacter(8));
    return 1;
  }
  if (b < 0x80) {
    keys.push_back(KeyForCharacter(b));
    return 1;
  }
  // A lead byte takes only the continuation bytes that follow it; any other
  // byte ends the character there, and the lead stands alone (no key).
  size_t len = size_t(Utf8Length(b));
  for (size_t k = 1; k < len; ++k) {
    if (k == s.size()) return 0;  // the rest may come with the next read
    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return 1;
  }
  size_t pos = 0;
  if (auto c = NextCp437(s.substr(0, len), pos)) keys.push_back(KeyForCharacter(*c));
  return len;
}

std::vector<BiosKey> TerminalKeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::vector<BiosKey> keys;
  std::string_view rest = pending_;
  while (!rest.empty()) {
    size_t used = DecodeOne(rest, keys);
    if (used == 0) {
      if (rest == "\x1b") {
        keys.push_back(KeyForCharacter(27));
        used = 1;
      } else if (rest.size() > kMaxSequence) {
        used = rest.size();
      } else {
        break;
      }
    }
    rest.remove_prefix(used);
  }
  pending_ = std::string(rest);
  return keys;
}

}  // namespace knuffix::platform::hosts
