// Code page 437, the character set of every text the programs show.
// Messages are written in the source as UTF-8 and turned into code page 437
// at compile time with the `_cp` literal; hosts turn them back into UTF-8.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace knuffix::platform {

// Unicode code point of each code page 437 byte (the graphic forms of
// 0x01-0x1F and 0x7F, as the text screen shows them; 0x00 is a blank).
extern const std::array<char32_t, 256> kCp437ToUnicode;

std::string Utf8FromCp437(std::string_view cp437);
// Characters outside code page 437 and malformed UTF-8 bytes become '?'.
std::string Cp437FromUtf8(std::string_view utf8);
std::string Utf8Encode(char32_t cp);
// Decodes the UTF-8 sequence at `pos` into a code page 437 byte. A character
// outside the code page gives nullopt and `pos` moves past it; a malformed
// sequence (a stray, cut-off or overlong one) gives nullopt and `pos` stays.
std::optional<uint8_t> NextCp437(std::string_view utf8, size_t& pos);

namespace detail {

constexpr char32_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The byte for a code point, or -1.
constexpr int ByteFor(char32_t cp) {
  if (cp < 0x80) return int(cp);
  for (int i = 0; i < 128; ++i)
    if (kHighHalf[i] == cp) return 0x80 + i;
  return -1;
}

template <size_t N>
struct Utf8Literal {
  char text[N];
  consteval Utf8Literal(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// Decodes the next code point of `s` at `i`, moving `i` on.
constexpr char32_t Decode(const char* s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return char32_t(s[i++]);
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t cp = b & (0x3F >> extra);
  ++i;
  for (int k = 0; k < extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

template <Utf8Literal L>
consteval size_t Cp437Length() {
  size_t n = 0;
  for (size_t i = 0; i + 1 < sizeof(L.text);) {
    Decode(L.text, i);
    ++n;
  }
  return n;
}

template <size_t N>
struct Cp437Text {
  std::array<char, N> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), N}; }
  operator std::string() const { return std::string(bytes.data(), N); }
  operator std::string_view() const { return view(); }
};

}  // namespace detail

// "Grüße"_cp is the code page 437 text; a character without a place in the
// code page does not compile.
template <detail::Utf8Literal L>
consteval auto operator""_cp() {
  detail::Cp437Text<detail::Cp437Length<L>()> out;
  size_t n = 0;
  for (size_t i = 0; i + 1 < sizeof(L.text);) {
    int b = detail::ByteFor(detail::Decode(L.text, i));
    if (b < 0) throw "character outside code page 437";
    out.bytes[n++] = char(b);
  }
  return out;
}

}  // namespace knuffix::platform
