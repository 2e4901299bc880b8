// Code page 437 to UTF-8 and back: every byte, the `_cp` literal, and what
// malformed or foreign UTF-8 turns into.
#include "platform/dos/cp437.h"

#include <gtest/gtest.h>

namespace knuffix::platform {
namespace {

TEST(Cp437, EveryByteComesBackFromItsUtf8) {
  for (int b = 1; b < 256; ++b) {
    std::string byte(1, char(b));
    EXPECT_EQ(Cp437FromUtf8(Utf8FromCp437(byte)), byte) << b;
  }
  EXPECT_EQ(Utf8FromCp437(std::string(1, '\0')), " ");  // a NUL cell shows as a blank
  EXPECT_EQ(std::string("Grüße ÄÖÜ ╔═»"_cp), "Gr\x81\xE1" "e \x8E\x99\x9A \xC9\xCD\xAF");
}

TEST(Cp437, MalformedAndForeignUtf8BecomesQuestionMarks) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xC3" "AB", "?AB"},         // a lead byte without its continuation keeps what follows
      {"\xC0\x80x", "??x"},         // an overlong NUL is no NUL
      {"\xE0\x80\xAF", "???"},      // an overlong '/'
      {"\x80\xBF", "??"},           // stray continuation bytes
      {"\xE2\x82", "??"},           // cut off at the end
      {"\xFF\xFE", "??"},
      {"\xE2\x82\xAC!", "?!"},      // the euro sign: one character, no place in the code page
      {"\xF0\x9F\x98\x80", "?"},    // outside the basic plane
      {"\xE2\x98\xBA", "\x01"},     // the graphic form of a control byte
  };
  for (const auto& [utf8, cp437] : cases) EXPECT_EQ(Cp437FromUtf8(utf8), cp437) << utf8;
}

TEST(Cp437, NextCp437MovesPastForeignCharactersOnly) {
  size_t pos = 0;
  std::string_view text = "\xE2\x82\xAC\xC3\xA4\xC3";
  EXPECT_FALSE(NextCp437(text, pos).has_value());  // euro: skipped
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(NextCp437(text, pos), uint8_t(0x84));  // ä
  EXPECT_EQ(pos, 5u);
  EXPECT_FALSE(NextCp437(text, pos).has_value());  // cut off: stays
  EXPECT_EQ(pos, 5u);
}

}  // namespace
}  // namespace knuffix::platform
