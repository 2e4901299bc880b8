/*
 * Runs tables of script text through ParseScriptLine and ParseScript and compares the events or
 * error texts with the expected ones. A line ends in one of three ways: true with an event, true
 * with hasEvent false, or false with a reason in the error string. The last test goes the other
 * way: it writes keys and times with ScriptKeyWord and ScriptTime and parses them again, so writer
 * and parser must change together. Each case gets a fresh ScriptLine and error string, so no case
 * sees what another left behind.
 */
#include "platform/hosts/script.h"

#include <gtest/gtest.h>

namespace knuffix::platform::hosts {
namespace {

using A = ScriptAction;
// Nanoseconds in a millisecond. Scripts give times in milliseconds with up to six decimals while
// events hold nanoseconds, so "1.5" becomes 1'500'000.
constexpr uint64_t kMs = 1'000'000;

// The expected result of one line. The defaults let a row name just the fields its action uses;
// the others are still compared, so a parsed event must leave them at zero or empty.
struct GoodLine {
  const char* line;
  uint64_t ns;
  ScriptAction action;
  // Each key is a scan code and a code page 437 character. The character is 0 for keys that type
  // none, such as the arrows.
  std::vector<BiosKey> keys = {};
  // Buttons count from 0: left is 0, right is 1 and middle is 2.
  int x = 0, y = 0, button = 0;
  const char* name = "";
};

// Key names are accepted in either case, as "ENTER" and "Delete" show. One or two hex digits give
// a character and its scan code is looked up, so 0x1b becomes scan code 0x01; four digits give
// both, so 0x3920 is scan code 0x39 with character 0x20. The largest time, 10^12 ms, is 10^18 ns
// and still fits in 64 bits.
TEST(ScriptLine, GoodLinesGiveTheirEvents) {
  const GoodLine cases[] = {
      {"0 move 160 100", 0 * kMs, A::Move, {}, 160, 100},
      {"  25\tmove -5 300  ", 25 * kMs, A::Move, {}, -5, 300},
      {"10 press left", 10 * kMs, A::Press, {}, 0, 0, 0},
      {"10 release right", 10 * kMs, A::Release, {}, 0, 0, 1},
      {"10 press middle", 10 * kMs, A::Press, {}, 0, 0, 2},
      {"1 key a", 1 * kMs, A::Key, {{0x1E, 'a'}}},
      {"1 key A", 1 * kMs, A::Key, {{0x1E, 'A'}}},
      {"1 key #", 1 * kMs, A::Key, {{0x04, '#'}}},  // a key, not a comment
      {"1 key 7", 1 * kMs, A::Key, {{0x08, '7'}}},
      {"1 key \xC3\xA4", 1 * kMs, A::Key, {{0x28, 0x84}}},  // ä
      {"1 key esc", 1 * kMs, A::Key, {{0x01, 27}}},
      {"1 key ENTER", 1 * kMs, A::Key, {{0x1C, 13}}},
      {"1 key space", 1 * kMs, A::Key, {{0x39, ' '}}},
      {"1 key backspace", 1 * kMs, A::Key, {{0x0E, 8}}},
      {"1 key tab", 1 * kMs, A::Key, {{0x0F, 9}}},
      {"1 key up", 1 * kMs, A::Key, {{0x48, 0}}},
      {"1 key down", 1 * kMs, A::Key, {{0x50, 0}}},
      {"1 key left", 1 * kMs, A::Key, {{0x4B, 0}}},
      {"1 key right", 1 * kMs, A::Key, {{0x4D, 0}}},
      {"1 key home", 1 * kMs, A::Key, {{0x47, 0}}},
      {"1 key end", 1 * kMs, A::Key, {{0x4F, 0}}},
      {"1 key pgup", 1 * kMs, A::Key, {{0x49, 0}}},
      {"1 key pgdn", 1 * kMs, A::Key, {{0x51, 0}}},
      {"1 key f1", 1 * kMs, A::Key, {{0x3B, 0}}},
      {"1 key f10", 1 * kMs, A::Key, {{0x44, 0}}},
      {"1 key 0x1b", 1 * kMs, A::Key, {{0x01, 0x1B}}},
      {"1 key 0x84", 1 * kMs, A::Key, {{0x28, 0x84}}},
      {"1 key 0x9", 1 * kMs, A::Key, {{0x0F, 9}}},
      {"2 text \"Hi \\\"x\\\"\\\\\"", 2 * kMs, A::Text,
       {{0x23, 'H'}, {0x17, 'i'}, {0x39, ' '}, {0x28, '"'}, {0x2D, 'x'}, {0x28, '"'}, {0x2B, '\\'}}},
      {"2 text \"Gr\xC3\xBC\xC3\x9F\\n\"", 2 * kMs, A::Text,
       {{0x22, 'G'}, {0x13, 'r'}, {0x1A, 0x81}, {0x0C, 0xE1}, {0x1C, 13}}},
      {"2 text \"\"", 2 * kMs, A::Text, {}},
      {"3 capture frame_01.a-b", 3 * kMs, A::Capture, {}, 0, 0, 0, "frame_01.a-b"},
      {"4 quit", 4 * kMs, A::Quit},
      {"1.5 quit", 1'500'000, A::Quit},
      {"0.000001 quit", 1, A::Quit},
      {"12.345678 move 1 2", 12'345'678, A::Move, {}, 1, 2},
      {"1 key insert", 1 * kMs, A::Key, {{0x52, 0}}},
      {"1 key Delete", 1 * kMs, A::Key, {{0x53, 0}}},
      {"1 key 0x1E00", 1 * kMs, A::Key, {{0x1E, 0}}},  // Alt+A: a scan code and no character
      {"1 key 0x3920", 1 * kMs, A::Key, {{0x39, ' '}}},
      {"4 quit   # the end\r", 4 * kMs, A::Quit},
      {"1000000000000 quit", 1'000'000'000'000ull * kMs, A::Quit},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptLine out;
    std::string error;
    // A failed parse ends the whole test here, because the fields of out would tell nothing; the
    // trace above names the line.
    ASSERT_TRUE(ParseScriptLine(c.line, out, error)) << error;
    ASSERT_TRUE(out.hasEvent);
    EXPECT_EQ(out.event.ns, c.ns);
    EXPECT_EQ(out.event.action, c.action);
    EXPECT_EQ(out.event.keys, c.keys);
    EXPECT_EQ(out.event.x, c.x);
    EXPECT_EQ(out.event.y, c.y);
    EXPECT_EQ(out.event.button, c.button);
    EXPECT_EQ(out.event.name, c.name);
  }
}

// Such lines succeed, so that a caller can tell them from bad ones. A lone "\r" is what an empty
// line of a CRLF file leaves behind.
TEST(ScriptLine, BlankAndCommentLinesHaveNoEvent) {
  for (const char* line : {"", "   ", "\t", "# 10 key a", "   #x", "\r"}) {
    ScriptLine out;
    std::string error;
    EXPECT_TRUE(ParseScriptLine(line, out, error)) << line;
    EXPECT_FALSE(out.hasEvent) << line;
  }
}

// Pairs a bad line with a fragment of its message. Event names, unlike key names, must be in lower
// case. The time 1000000000001 is one above the largest accepted, and 0x123 is refused because
// three digits are neither a character nor a scan code with a character.
TEST(ScriptLine, BadLinesSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"key a", "time 'key'"},
      {"-5 quit", "time '-5'"},
      {"1. quit", "time '1.'"},
      {".5 quit", "time '.5'"},
      {"1.1234567 quit", "time '1.1234567'"},
      {"1.5x quit", "time '1.5x'"},
      {"1.-5 quit", "time '1.-5'"},
      {"1e3 quit", "time '1e3'"},
      {"1000000000001 quit", "time"},
      {"99999999999999999999999 quit", "time"},
      {"10", "missing event"},
      {"10 jump", "unknown event 'jump'"},
      {"10 Quit", "unknown event 'Quit'"},
      {"10 move 5", "move needs two whole numbers"},
      {"10 move x 5", "move needs two whole numbers"},
      {"10 move 1 40000", "move needs two whole numbers"},
      {"10 move 1 2 3", "unexpected '3' after move"},
      {"10 press", "missing button"},
      {"10 press centre", "unknown button 'centre'"},
      {"10 key", "missing key"},
      {"10 key f11", "unknown key 'f11'"},
      {"10 key ab", "unknown key 'ab'"},
      {"10 key 0x100", "unknown key '0x100'"},
      {"10 key 0xZZ", "unknown key '0xZZ'"},
      {"10 key 0x123", "unknown key '0x123'"},
      {"10 key 0x12345", "unknown key '0x12345'"},
      {"10 key \x7F", "not a printable character"},
      {"10 key a b", "unexpected 'b' after key"},
      {"10 key \xC3", "unknown key"},  // a cut-off UTF-8 sequence
      {"10 text hello", "double-quoted"},
      {"10 text \"open", "no closing"},
      {"10 text \"a\\qb\"", "unknown escape '\\q'"},
      {"10 text \"\xE2\x82\xAC\"", "outside code page 437"},  // €
      {"10 text \"ok\" extra", "unexpected 'extra' after text"},
      {"10 capture", "missing capture name"},
      {"10 capture ../x", "may hold only"},
      {"10 capture a/b", "may hold only"},
      {"10 capture .hidden", "may hold only"},
      {"10 quit now", "unexpected 'now' after quit"},
  };
  for (const auto& [line, reason] : cases) {
    ScriptLine out;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(line, out, error)) << line;
    // Just a fragment is searched for, so the wording around it may change, but the offending word
    // must stay quoted in it.
    EXPECT_NE(error.find(reason), std::string::npos) << line << " -> " << error;
  }
}

TEST(Script, KeepsEventsInFileOrderAndSkipsBadLinesByNumber) {
  Script script;
  // The times run 500, 100, 20 to show that events are not sorted. The text also has a byte order
  // mark, CRLF line ends, an empty line and a last line without an end, none of which may count as
  // an error.
  ParseScript("\xEF\xBB\xBF# start\r\n500 key a\r\n\r\n100 quit\n20 move 1 2", script);
  EXPECT_TRUE(script.skipped.empty());
  ASSERT_EQ(script.events.size(), 3u);
  EXPECT_EQ(script.events[0].ns, 500 * kMs);
  EXPECT_EQ(script.events[1].action, ScriptAction::Quit);
  EXPECT_EQ(script.events[2].action, ScriptAction::Move);

  ParseScript("# ok\n10 key a\n\n20 fly\n30 zoom\n40 quit\n\xFF\xFE", script);
  ASSERT_EQ(script.events.size(), 2u);
  EXPECT_EQ(script.events[0].action, ScriptAction::Key);
  EXPECT_EQ(script.events[1].action, ScriptAction::Quit);
  ASSERT_EQ(script.skipped.size(), 3u);
  EXPECT_EQ(script.skipped[0].number, 4u);
  EXPECT_NE(script.skipped[0].reason.find("fly"), std::string::npos);
  EXPECT_EQ(script.skipped[1].number, 5u);
  EXPECT_EQ(script.skipped[2].number, 7u);
}

TEST(ScriptWriting, EveryKeyAndTimeReadsBackAsItself) {
  // Goes through all 65,536 pairs, including those no keyboard sends. A character alone is not
  // enough for them: 'a' with scan code 0 cannot be written as "a", which reads back with scan
  // code 0x1E.
  for (unsigned scan = 0; scan < 256; ++scan) {
    for (unsigned character = 0; character < 256; ++character) {
      const BiosKey key{uint8_t(scan), uint8_t(character)};
      const std::string line = "7 key " + ScriptKeyWord(key);
      ScriptLine out;
      std::string error;
      ASSERT_TRUE(ParseScriptLine(line, out, error)) << line << ": " << error;
      ASSERT_EQ(out.event.keys, std::vector<BiosKey>{key}) << line;
    }
  }
  // Keys a player types are written as the script's own words.
  EXPECT_EQ(ScriptKeyWord({0x1E, 'a'}), "a");
  EXPECT_EQ(ScriptKeyWord({0x28, 0x84}), "\xC3\xA4");
  // A bare blank would be taken as space between words, so this key needs a name.
  EXPECT_EQ(ScriptKeyWord({0x39, ' '}), "space");
  EXPECT_EQ(ScriptKeyWord({0x01, 27}), "esc");
  EXPECT_EQ(ScriptKeyWord({0x44, 0}), "f10");
  EXPECT_EQ(ScriptKeyWord({0x2E, 3}), "0x03");  // Ctrl+C

  // Covers the edges: zero, a single nanosecond, which needs all six decimals, the last value
  // below a millisecond, and the largest time the parser takes.
  for (uint64_t ns : std::vector<uint64_t>{0, 1, 999'999, 5 * kMs, 5 * kMs + 10'000, 123'456'789'012ull,
                                          1'000'000'000'000ull * kMs}) {
    ScriptLine out;
    std::string error;
    const std::string line = ScriptTime(ns) + " quit";
    ASSERT_TRUE(ParseScriptLine(line, out, error)) << line << ": " << error;
    EXPECT_EQ(out.event.ns, ns) << line;
  }
  // Trailing zeros are dropped, and with them a bare point, since the parser refuses "5.".
  EXPECT_EQ(ScriptTime(5 * kMs), "5");
  EXPECT_EQ(ScriptTime(5 * kMs + 10'000), "5.01");
}

}  // namespace
}  // namespace knuffix::platform::hosts
