/*
 * Converts text between code page 437 bytes and UTF-8 in both directions. One 256-entry table
 * serves both: encoding indexes it by byte, and decoding searches it for code points that the
 * compile-time lookup in the header does not find. The string converters are loops over the
 * single-character functions, and the decoding loop relies on how far the position moved to tell
 * malformed input from an unmappable character.
 */
#include "platform/dos/cp437.h"

namespace knuffix::platform {
namespace {

constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 256> BuildTable() {
  std::array<char32_t, 256> t{};
  for (int i = 0; i < 32; ++i) t[i] = kLow[i];
  for (int i = 32; i < 127; ++i) t[i] = char32_t(i);
  t[127] = 0x2302;
  for (int i = 0; i < 128; ++i) t[128 + i] = detail::kHighHalf[i];
  return t;
}

}  // namespace

const std::array<char32_t, 256> kCp437ToUnicode = BuildTable();

// U+263A, for example, takes the three-byte branch and gives E2 98 BA.
std::string Utf8Encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

// Byte 0 comes out as a space, so it does not survive a round trip; 0x07 becomes U+2022 and maps
// back to 0x07.
std::string Utf8FromCp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    // Plain char may be signed, and a byte from 0x80 up would then be a negative table index.
    auto b = static_cast<unsigned char>(c);
    // Control characters that a stream uses stay what they are.
    if (b == '\n' || b == '\r' || b == '\t') {
      out += c;
    } else {
      out += Utf8Encode(kCp437ToUnicode[b]);
    }
  }
  return out;
}

std::optional<uint8_t> NextCp437(std::string_view s, size_t& pos) {
  if (pos >= s.size()) return std::nullopt;
  auto lead = static_cast<unsigned char>(s[pos]);
  int extra = lead < 0x80             ? 0
              : (lead & 0xE0) == 0xC0 ? 1
              : (lead & 0xF0) == 0xE0 ? 2
              : (lead & 0xF8) == 0xF0 ? 3
                                      : -1;  // a continuation byte or no UTF-8 at all
  if (extra < 0 || s.size() - pos <= size_t(extra)) return std::nullopt;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three continuation
  // bytes.
  char32_t cp = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    auto cont = static_cast<unsigned char>(s[pos + size_t(k)]);
    if ((cont & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (cont & 0x3F);
  }
  // The shortest form only: an overlong one could smuggle in a NUL.
  constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra]) return std::nullopt;
  // Moving on before the lookup makes a valid but unmappable character one '?' in Cp437FromUtf8,
  // not one per byte.
  pos += size_t(extra) + 1;
  if (int byte = detail::ByteFor(cp); byte >= 0) return uint8_t(byte);
  // The graphic forms of the control characters map back to their bytes.
  for (int i = 1; i < 256; ++i)
    if (kCp437ToUnicode[size_t(i)] == cp) return uint8_t(i);
  return std::nullopt;
}

std::string Cp437FromUtf8(std::string_view utf8) {
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t before = pos;
    std::optional<uint8_t> byte = NextCp437(utf8, pos);
    if (pos == before) ++pos;  // each malformed byte becomes one '?'
    out += byte ? char(*byte) : '?';
  }
  return out;
}

}  // namespace knuffix::platform
