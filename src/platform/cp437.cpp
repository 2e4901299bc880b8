/*
 * Converts text between code page 437 and UTF-8 through a table of 256 code points. Going out,
 * each byte is looked up and encoded, except for the few control characters that pass through.
 * Coming back, each sequence is decoded and matched to a byte, with '?' for whatever has no match.
 */
#include "platform/cp437.h"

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

// The lead byte's top bits give the sequence length and each later byte carries six bits: U+263A
// becomes E2 98 BA.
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

std::string Utf8FromCp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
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

std::string Cp437FromUtf8(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow; a continuation byte in lead position gives -1.
    int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + size_t(extra) >= utf8.size()) {  // stray or cut-off sequence
      out += '?';
      // Only one byte is skipped, so the rest is tried afresh: a lone E2 98 gives two question
      // marks.
      ++i;
      continue;
    }
    // The shift leaves just the lead byte's payload bits: with two bytes to follow the mask is
    // 0x0F, so E2 yields 2.
    char32_t cp = extra == 0 ? b : char32_t(b & (0x3F >> extra));
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k) cp = (cp << 6) | (utf8[i++] & 0x3F);
    int byte = detail::ByteFor(cp);
    if (byte < 0) {
      // The graphic forms of the control range map back as well.
      for (int j = 1; j < 32 && byte < 0; ++j)
        if (kCp437ToUnicode[j] == cp) byte = j;
      // This character sits at index 127, beyond the range the loop searches.
      if (cp == 0x2302) byte = 0x7F;
    }
    out += byte < 0 ? '?' : char(byte);
  }
  return out;
}

}  // namespace knuffix::platform
