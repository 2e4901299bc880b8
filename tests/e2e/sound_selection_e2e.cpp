// The game's sound words and card choice, and the sound a headless run
// writes to audio.wav, seen from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/run.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

using Lines = std::vector<std::string>;

// Compared word for word, three leading spaces included, since SelectionLines keeps each line as
// printed. Every case in which the game looks for a card itself shares this block.
const Lines kSearch = {"   Versuche, SoundBlaster hardwareseitig zu erkennen...",
                       "   (Achtung: Der DMA-Kanal kann nicht über Hardware erkannt werden.",
                       "    Es wird angenommen, daß der DMA-Kanal 1 ist.)"};
const Lines kInit = {"   Versuche, Soundblaster zu initialisieren..."};

// The left operand is taken by value, so a chain such as Lines{...} + kSearch + kInit extends a
// temporary and leaves the constants as they are. A bare braced list can't stand on either side of
// +, so the table spells out Lines{...}.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The selection's own lines: everything after "Suche SoundBlaster-Karte..."
// that is indented.
Lines SelectionLines(const Lines& all, std::string& next) {
  // Without the heading the result is empty and `next` keeps the caller's value.
  auto at = std::find(all.begin(), all.end(), "Suche SoundBlaster-Karte...");
  Lines out;
  if (at == all.end()) return out;
  // rfind with position 0 can match only at the start, so this is a prefix test. The first line
  // without the indent ends the block and becomes `next`, or "" if the output stops there.
  for (++at; at != all.end() && at->rfind("   ", 0) == 0; ++at) out.push_back(*at);
  next = at == all.end() ? "" : *at;
  return out;
}

struct WordCase {
  const char* name;
  std::vector<std::string> args;
  // An empty string is a case of its own: the variable is then set but holds nothing, and the game
  // searches for a card instead of taking the machine's own.
  std::optional<std::string> blaster;  // nullopt: not in the environment
  const char* machine;
  bool enabled;
  Lines lines;
};

TEST(KnuffixSound, WordsAndBlasterGiveTheirLinesInOrder) {
  const Lines foundDefault = {"   SoundBlaster gefunden.", "   Port:220, IRQ:5, DMA:1"};
  // Port lines differ by source: values taken from a BLASTER entry print as "240h", those found by
  // the search as "240". In the failing-card case 240 is tried first, then the search finds 220
  // and initialises that one.
  const WordCase cases[] = {
      {"nosound", {"nosound"}, std::nullopt, "", false,
       {"   NOSOUND-Parameter gesetzt. Soundkarte wird nicht verwendet."}},
      {"detect nosound makes no search", {"detect", "NoSound"}, std::nullopt, "", false,
       {"   NOSOUND-Parameter gesetzt. Soundkarte wird nicht verwendet."}},
      {"detect", {"detect"}, std::nullopt, "sb=240:7:1", true,
       Lines{"   DETECT-Parameter gesetzt. BLASTER-Umgebungsvariable wird nicht ausgewertet."} + kSearch +
           Lines{"   SoundBlaster gefunden.", "   Port:240, IRQ:7, DMA:1"} + kInit + Lines{"   Erfolgreich!"}},
      {"BLASTER unset: the machine's own", {}, std::nullopt, "sb=260:10:3", true,
       Lines{"   SET BLASTER Eintrag gefunden.", "   Port:260h, IRQ:10, DMA:3"} + kInit +
           Lines{"   Erfolgreich!"}},
      {"BLASTER empty", {}, "", "", true,
       Lines{"   BLASTER-Umgebungsvariable nicht gesetzt oder fehlerhaft."} + kSearch + foundDefault + kInit +
           Lines{"   Erfolgreich!"}},
      {"BLASTER faulty", {}, "A220 I5 D", "", true,
       Lines{"   BLASTER-Umgebungsvariable nicht gesetzt oder fehlerhaft."} + kSearch + foundDefault + kInit +
           Lines{"   Erfolgreich!"}},
      {"BLASTER names a card that fails", {}, "a240 i5 d1", "", true,
       Lines{"   SET BLASTER Eintrag gefunden.", "   Port:240h, IRQ:5, DMA:1"} + kInit +
           Lines{"   Fehlgeschlagen!"} + kSearch + foundDefault + kInit + Lines{"   Erfolgreich!"}},
      {"no card", {}, std::nullopt, "sb=none", false,
       Lines{"   BLASTER-Umgebungsvariable nicht gesetzt oder fehlerhaft."} + kSearch +
           Lines{"   Es wurde keine SoundBlaster gefunden."}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds no game files, so a run with a card stops soon after the selection, when the samples
    // can't be loaded, and still exits with 0.
    testing::TempDir dir;
    RunOptions o;
    o.args = c.args;
    o.cwd = dir.str();
    // A BLASTER inherited from the test's own environment would decide the case, so nullopt has to
    // remove it actively.
    if (c.blaster) o.env["BLASTER"] = *c.blaster;
    else o.unset = {"BLASTER"};
    o.env["KNUFFIX_MACHINE"] = c.machine;
    RunResult r = e2e::Run(KNUFFIX_KNUFFIX_BIN, o);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string next;
    EXPECT_EQ(SelectionLines(r.Lines(), next), c.lines);
    if (c.enabled) {
      EXPECT_EQ(next, "Lade Soundeffekte...");
    } else {
      Lines all = r.Lines();
      // Searches the whole output, because without a card the samples must not be loaded at any
      // later point either.
      EXPECT_EQ(std::find(all.begin(), all.end(), "Lade Soundeffekte..."), all.end());
    }
  }
}

// A file that can't be opened gives an empty string, which the callers' size checks catch.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Going through uint8_t keeps bytes from 80h up from being sign-extended. CE 56 00 00 gives 56CEh
// = 22222. The caller makes sure that four bytes are there.
uint32_t Le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

TEST(SoundOutput, AHeadlessRunWritesWhatTheMixerMade) {
  testing::TempDir dir;
  auto fixtures = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures";
  std::string voc = ReadFile(fixtures / "voc" / "long22050.voc");
  ASSERT_GT(voc.size(), 1000u);
  dir.Write("SOUNDS/LACHE2.VOC", voc);
  RunOptions o;
  o.args = {"FILE=sounds\\lache2", "VOLUME=32", "MASTER=48", "WAIT=100", "AFTER=800"};
  o.cwd = dir.str();
  o.unset = {"BLASTER"};
  o.env["KNUFFIX_CAPTURE"] = dir.str();
  RunResult r = e2e::Run(KNUFFIX_SOUNDTEST_BIN, o);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string wav = ReadFile(dir.path() / "audio.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(wav, 24), 22222u);
  // Offset 40 holds the length of the sample data, which starts after the 44-byte header.
  std::string data = wav.substr(44, Le32(wav, 40));
  // About a second of blocks: the first at start-up, then 44 a second.
  EXPECT_GE(data.size(), 500u + 40 * 500u);
  EXPECT_EQ(data.size() % 500, 0u);

  // Each sample byte at channel volume 32 with three free channels, then
  // master volume 48; the last 100 bytes never play.
  std::string expected;
  for (size_t i = 45; i + 100 < voc.size(); ++i) {
    // Byte 200 becomes 100 here; with three silent channels at 128 the mix is (100 + 384) >> 2 =
    // 121, and master volume 48 leaves 121 * 48 >> 6 = 90.
    unsigned scaled = (uint8_t(voc[i]) * 32u) >> 6;
    expected += char((((scaled + 3 * 128) >> 2) * 48) >> 6);
  }
  size_t at = data.find(expected);
  ASSERT_NE(at, std::string::npos);
  // The sample must sound exactly once, and the quiet bytes on both sides show that nothing before
  // or after it was played.
  EXPECT_EQ(data.find(expected, at + 1), std::string::npos);
  const char quiet = char((128 * 48) >> 6);
  EXPECT_EQ(data[at - 1], quiet);
  EXPECT_EQ(data[at + expected.size()], quiet);
  // Played 100 ms after the stream began, within a block and a half.
  double startMs = double(at) * 1000.0 / 22222.0;
  // One byte is one sample, so the offset is also the time: 100 ms lie at about byte 2222, the
  // upper bound of 190 ms at about byte 4222.
  EXPECT_GT(startMs, 100.0);
  EXPECT_LT(startMs, 100.0 + 22.5 + 45.0 + 22.5);
}

}  // namespace
}  // namespace knuffix::e2e
