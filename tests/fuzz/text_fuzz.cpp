// The readers of short texts against damaged input: the headless script,
// the machine description, the drive list and the time limit, the BLASTER
// variable and the UTF-8 decoder. Each answer is either a clear refusal
// with a reason or a value inside the documented ranges.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mutator.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"
#include "platform/hosts/script.h"
#include "platform/hosts/settings.h"
#include "platform/board/machine.h"
#include "platform/board/memory.h"
#include "sound/detection.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

using namespace platform;
using namespace platform::hosts;

// Each test damages a valid seed text with a fixed-seed Mutator and its own tokens, then hands the
// result to a reader. A refusal must carry a reason where the reader reports one, and an accepted
// value must keep within its limits. Scripts are also parsed a second time line by line, and
// decoded characters are encoded again for comparison. Four of the five tests count accepted input
// and demand a minimum, since a run that refused nearly everything would check very little.
bool ValidCaptureName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  // The unsigned type matters: std::isalnum is undefined for the negative values a plain char can
  // hold above 0x7F.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

TEST(TextFuzz, HeadlessScripts) {
  const std::string seed =
      "# start\n0 move 160 100\n10 press left\n20 release right  # done\n30 key a\n"
      "40 key enter\n50 key 0x1b\n60 text \"Grüße \\\"x\\\" \\\\ \\n\\t\"\n70 capture shot_1.a\r\n\n80 quit\n";
  const std::vector<std::string> tokens = {"\n",   " ",     "#",     "\"",      "\\",   "-",  "0x",
                                           "999999999999999", "move", "key", "text", "capture", "é",
                                           "\xEF\xBB\xBF", "\xFF", "\r", "left"};
  Mutator m(0x5343);
  int parsed = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = m.MutateText(seed, tokens);
    Script script;
    ParseScript(text, script);
    // The same text line by line: every bad line is the one skipped, every
    // good one plays.
    std::string_view rest = text;
    // Only a mark at the very start is dropped; one the mutator puts elsewhere stays part of its
    // line.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    size_t line = 0, events = 0;
    std::vector<size_t> bad;
    while (!rest.empty()) {
      ++line;
      // Without a newline, end is npos and substr takes the whole remainder. A carriage return
      // stays in the line for ParseScriptLine to deal with.
      const size_t end = rest.find('\n');
      ScriptLine one;
      std::string why;
      if (!ParseScriptLine(rest.substr(0, end), one, why)) {
        bad.push_back(line);
        ASSERT_FALSE(why.empty());
      }
      // A line can parse and still carry no event, so events are counted by hasEvent and not by
      // good lines.
      events += one.hasEvent;
      // A final newline opens no further line: "a\n" counts as one line, "a\n\nb" as three.
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    // The sizes are compared first so that the loop below can index both lists.
    ASSERT_EQ(script.skipped.size(), bad.size()) << text;
    for (size_t i = 0; i < bad.size(); ++i) {
      ASSERT_EQ(script.skipped[i].number, bad[i]);
      ASSERT_EQ(script.skipped[i].reason.find('\n'), std::string::npos) << "a reason is one line";
    }
    if (bad.empty()) ++parsed;
    ASSERT_EQ(script.events.size(), events);
    for (const ScriptEvent& e : script.events) {
      // The limit of 10^18 ns is 10^9 seconds and fits in uint64_t, which ends near 1.8 * 10^19.
      ASSERT_LE(e.ns, 1'000'000'000'000'000'000ull);
      if (e.action == ScriptAction::Move) {
        ASSERT_TRUE(e.x >= -32768 && e.x <= 32767 && e.y >= -32768 && e.y <= 32767);
      }
      if (e.action == ScriptAction::Press || e.action == ScriptAction::Release) {
        ASSERT_TRUE(e.button == 0 || e.button == 1);
      }
      if (e.action == ScriptAction::Key) {
        ASSERT_EQ(e.keys.size(), 1u);
      }
      if (e.action == ScriptAction::Capture) {
        ASSERT_TRUE(ValidCaptureName(e.name)) << e.name;
      }
    }
  }
  EXPECT_GT(parsed, 100) << "the damage should leave many scripts valid";
}

TEST(TextFuzz, MachineDescriptions) {
  const std::vector<std::string> items = {"conv=600", "conv=0",   "xms=16384", "xms=none", "xmsver=0x0300",
                                          "v86=1",    "mouse=0",  "sb=220:5:1", "sb=none", "mixer=0",
                                          "vbe=0",    "mono=1",   "sb=ffff:15:3", "xms=0"};
  const std::vector<std::string> tokens = {",", "=", ":", "none", "0x", "sb=", "conv=", "xms=", "65536",
                                           "4294967296", "-1", "ffff", "99999999999999999999"};
  // The room from the arena's start, its segment times 16 as a linear address, up to the
  // conventional top, rounded down to whole KiB. A room of 655,000 bytes would give 639 KiB, or
  // 654,336.
  constexpr uint32_t kMaxConv = (Memory::kConventionalTop - uint32_t(Dos::kArenaSegment) * 16) / 1024 * 1024;
  Mutator m(0x4D43);
  int boards = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string seed = items[m.Below(items.size())];
    // Up to two more items join the first, drawn with repetition, so a key can occur twice with
    // different values.
    for (uint32_t k = m.Below(3); k > 0; --k) seed += "," + items[m.Below(items.size())];
    const std::string text = m.MutateText(seed, tokens);
    std::string error;
    const auto machine = ParseMachine(text, error);
    if (!machine) {
      ASSERT_FALSE(error.empty()) << text;
      continue;
    }
    ASSERT_LE(machine->convBytes, kMaxConv) << text;
    ASSERT_EQ(machine->convBytes % 1024, 0u);
    ASSERT_LE(machine->xmsKb, 65535u);
    if (!machine->xmsInstalled) {
      ASSERT_EQ(machine->xmsKb, 0u);
    }
    if (machine->soundCard) {
      ASSERT_LE(machine->soundCard->irq, 15);
      ASSERT_LE(machine->soundCard->dma, 3);
    }
    // Whatever is accepted builds a machine that starts (the first ones
    // only: a board takes a while to build).
    if (boards < 40) {
      auto board = testing::MakeBoard(*machine);
      ASSERT_LE(board->dos.LargestFreeBlock(), machine->convBytes);
    }
    // Counts every accepted description, also those past the 40 that are built, so the minimum
    // below measures the parser.
    ++boards;
  }
  EXPECT_GT(boards, 80) << "the damage should leave many descriptions valid";
}

TEST(TextFuzz, DriveListsAndLimits) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "d1");
  std::filesystem::create_directories(dir.path() / "d2");
  dir.Write("file", "x");
  const std::string d = dir.str();
  // The seed mixes the accepted forms: a trailing slash, a lowercase letter, a path through "..",
  // and empty entries at the end.
  const std::string seed = "C=" + d + "/d1;D=" + d + "/d2/;e=" + d + "/d1/../d2;;";
  const std::vector<std::string> tokens = {";", "=", "/", "..", "Z=", "c=", "y=/", d + "/file", d};
  Mutator m(0x4452);
  int accepted = 0;
  for (int i = 0; i < 1500; ++i) {
    const std::string text = m.MutateText(seed, tokens);
    std::map<char, std::string> drives;
    std::string error;
    if (!ParseDrives(text, "/home/k", drives, error)) {
      ASSERT_FALSE(error.empty()) << text;
      continue;
    }
    // Z must be the root and C must exist in every accepted list, even when the damage has removed
    // the C entry from the text.
    ASSERT_EQ(drives.at('Z'), "/");
    ASSERT_TRUE(drives.count('C'));
    for (const auto& [letter, path] : drives) {
      ASSERT_TRUE(letter >= 'A' && letter <= 'Z') << text;
      // These two need no check on disk: Z was compared above, and /home/k is only the fallback
      // passed to ParseDrives, which need not exist here.
      if (letter == 'Z' || (letter == 'C' && path == "/home/k")) continue;
      ASSERT_TRUE(std::filesystem::is_directory(path)) << text << " gives " << path;
    }
    ++accepted;
  }
  EXPECT_GT(accepted, 20) << "the damage should leave some lists valid";
  const std::vector<std::string> limitTokens = {"e", "E", "-", ".", "9", "inf", "nan", "e999", "0x"};
  for (int i = 0; i < 1500; ++i) {
    const std::string text = m.MutateText("12.5", limitTokens);
    uint64_t ns = 0;
    std::string error;
    if (!ParseLimit(text, ns, error)) {
      ASSERT_FALSE(error.empty());
      continue;
    }
    // A limit of zero must be refused, so the smallest accepted one is a single nanosecond.
    ASSERT_GE(ns, 1u) << text;
    ASSERT_LE(ns, 1'000'000'000ull * 1'000'000'000ull) << text;
  }
}

TEST(TextFuzz, BlasterVariable) {
  auto board = testing::MakeBoard();
  sound::SoundBlasterDetection detection(*board);
  const std::vector<std::string> tokens = {" ", "A", "I", "D", "a", "i", "d", "\x84", "0", "1",
                                           "2", "5", "F", "300", "290", "261", "H5", "T6"};
  Mutator m(0x5342);
  int found = 0;
  for (int i = 0; i < 3000; ++i) {
    // Odd rounds start from the usual order, even rounds from one with the port last and another
    // port, IRQ and DMA, so the parser can't rely on position.
    const std::string text = m.MutateText(i % 2 ? "A220 I5 D1 H5 T6" : "T6 D3 P330 I10 A300", tokens);
    board->dos.SetEnv("BLASTER", text);
    uint16_t port = 0;
    uint8_t irq = 0, dma = 0;
    std::string portText;
    // From 1 to 6 characters, so that portText is cut in some rounds and whole in others.
    const size_t maxLength = 1 + m.Below(6);
    if (!detection.ParseBlaster(port, irq, dma, portText, maxLength)) continue;
    const auto& ports = sound::SoundBlasterDetection::kPorts;
    auto entry = std::find_if(ports.begin(), ports.end(), [&](const auto& e) { return e.port == port; });
    ASSERT_NE(entry, ports.end()) << text;
    ASSERT_TRUE(irq >= 2 && irq <= 15) << text;
    ASSERT_LE(dma, 3) << text;
    // The "h" is added before the cut: for an entry text of "220", a maxLength of 2 gives "22", 4
    // or more gives "220h".
    ASSERT_EQ(portText, (std::string(entry->text) + "h").substr(0, maxLength)) << text;
    ++found;
  }
  EXPECT_GT(found, 300) << "the damage should leave many entries usable";
}

TEST(TextFuzz, Utf8Decoder) {
  // Valid text of every code page 437 character but NUL, then damaged.
  std::string seed;
  for (int c = 1; c < 256; ++c) seed += Utf8FromCp437(std::string(1, char(c)));
  Mutator m(0x4350);
  for (int i = 0; i < 3000; ++i) {
    // A slice of 1 to 40 bytes that may begin or end inside a multi-byte character, so it can be
    // malformed even before the damage.
    std::string text = seed.substr(m.Below(seed.size()), 1 + m.Below(40));
    text = m.MutateText(text, {"\xC0\x80", "\xE0\x80", "\xF4\x90\x80\x80", "\xED\xA0\x80", "\x80"});
    for (size_t pos = 0; pos < text.size();) {
      const size_t before = pos;
      const auto byte = NextCp437(text, pos);
      if (pos == before) {  // malformed: nothing decoded, nothing consumed
        ASSERT_FALSE(byte);
        // NextCp437 leaves pos alone on malformed input, so the caller has to step over one byte
        // or the loop would never end.
        ++pos;
        continue;
      }
      ASSERT_LE(pos - before, 4u);
      ASSERT_LE(pos, text.size());
      if (!byte) continue;  // a character outside the code page
      const std::string consumed = text.substr(before, pos - before);
      const bool plain = consumed.size() == 1 && uint8_t(consumed[0]) == *byte;
      // The byte must stand for itself or come from the one proper encoding of its character. An
      // overlong 'A', the bytes C1 81, would fail both: it is two bytes long and differs from "A".
      ASSERT_TRUE(plain || consumed == Utf8Encode(kCp437ToUnicode[*byte])) << "at " << before;
    }
    const std::string cp = Cp437FromUtf8(text);
    ASSERT_LE(cp.size(), text.size());
    // What came out of the decoder goes back and forth unchanged.
    std::string noNul = cp;
    // NUL is left out of the round trip, as it is from the seed, and a space keeps the length.
    std::replace(noNul.begin(), noNul.end(), '\0', ' ');
    ASSERT_EQ(Cp437FromUtf8(Utf8FromCp437(noNul)), noNul);
  }
}

}  // namespace
}  // namespace knuffix::fuzz
