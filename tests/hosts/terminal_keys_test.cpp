#include "platform/hosts/terminal_keys.h"

#include <gtest/gtest.h>

namespace knuffix::platform::hosts {
namespace {

TEST(TerminalKeys, TerminalBytesBecomeBiosKeys) {
  const std::pair<std::string, std::vector<BiosKey>> cases[] = {
      {"a", {{0x1E, 'a'}}},
      {"Q1", {{0x10, 'Q'}, {0x02, '1'}}},
      {"\r", {{0x1C, 13}}},
      {"\n", {{0x1C, 13}}},
      {"\x7F", {{0x0E, 8}}},
      {"\t", {{0x0F, 9}}},
      {"\x03", {{0x2E, 3}}},  // Ctrl+C as a character (signals are the terminal's)
      {"\xC3\xB6", {{0x27, 0x94}}},  // ö
      {"\xE2\x82\xAC", {}},          // € has no place in the code page
      // A byte that is no UTF-8 stands alone; the keys after it count.
      {"\xE4" "ab", {{0x1E, 'a'}, {0x30, 'b'}}},
      {"\xC3" "a", {{0x1E, 'a'}}},
      {"\xE2\x82x", {{0x2D, 'x'}}},
      {"\xBC" "a\xFF" "b", {{0x1E, 'a'}, {0x30, 'b'}}},
      {"\xC3\x1b[A", {{0x48, 0}}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {{0x48, 0}, {0x50, 0}, {0x4D, 0}, {0x4B, 0}}},
      {"\x1bOA", {{0x48, 0}}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {{0x47, 0}, {0x4F, 0}, {0x47, 0}, {0x4F, 0}}},
      {"\x1b[1~\x1b[4~\x1b[5~\x1b[6~", {{0x47, 0}, {0x4F, 0}, {0x49, 0}, {0x51, 0}}},
      {"\x1b[2~\x1b[3~", {{0x52, 0}, {0x53, 0}}},
      {"\x1bOP\x1bOS", {{0x3B, 0}, {0x3E, 0}}},
      {"\x1b[15~\x1b[21~\x1b[11~", {{0x3F, 0}, {0x44, 0}, {0x3B, 0}}},
      {"\x1b[1;5A", {{0x48, 0}}},  // with a modifier
      {"\x1b[99~x", {{0x2D, 'x'}}},  // unknown sequence dropped
      {"\x1b", {{0x01, 27}}},        // a lone Esc
      {"\x1bx", {{0x01, 27}, {0x2D, 'x'}}},
  };
  for (const auto& [bytes, keys] : cases) {
    TerminalKeyDecoder decoder;
    EXPECT_EQ(decoder.Feed(bytes), keys) << testing::PrintToString(bytes);
  }
}

TEST(TerminalKeys, SequencesCutBetweenReadsWaitForTheirRest) {
  TerminalKeyDecoder decoder;
  EXPECT_TRUE(decoder.Feed("\x1b[").empty());
  EXPECT_TRUE(decoder.Feed("1").empty());
  EXPECT_EQ(decoder.Feed("5~a"), (std::vector<BiosKey>{{0x3F, 0}, {0x1E, 'a'}}));
  EXPECT_TRUE(decoder.Feed("\xC3").empty());
  EXPECT_EQ(decoder.Feed("\xBC"), (std::vector<BiosKey>{{0x1A, 0x81}}));  // ü
  // An escape sequence that never ends is dropped, not typed.
  EXPECT_TRUE(decoder.Feed("\x1b[" + std::string(40, '1')).empty());
  EXPECT_EQ(decoder.Feed("b"), (std::vector<BiosKey>{{0x30, 'b'}}));
}

}  // namespace
}  // namespace knuffix::platform::hosts
