// Whole games, run headless as the real program on the generated data:
// a game left with Esc, a game played to its end without a blow, a game
// won with the five-letter code and the scythe, and the same script twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "e2e/run.h"
#include "hosts/png_decode.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;
using testing::DecodedPng;
using testing::DecodePng;

const std::string kDefaults("\x3F\x46\x00\x04\x00\x4B\x00\x00\x00", 9);

fs::path GameTree() { return fs::path(KNUFFIX_KNUFFIX_BIN).parent_path(); }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A folder to play in: the game tree's data folders, linked, and nothing
// else, so that knuffix.cfg is written here.
class GameFolder {
 public:
  GameFolder() {
    for (const char* d : {"GRAPHICS", "SOUNDS", "MOVIE"}) fs::create_directory_symlink(GameTree() / d, dir.path() / d);
  }
  RunResult Play(const std::string& script, const std::string& program = KNUFFIX_KNUFFIX_BIN) {
    dir.Write("script.txt", script);
    RunOptions o;
    o.cwd = dir.str();
    o.unset = {"BLASTER"};
    o.env = {{"KNUFFIX_INPUT", (dir.path() / "script.txt").string()},
             {"KNUFFIX_CAPTURE", (dir.path() / "cap").string()},
             {"KNUFFIX_LIMIT", "120"}};
    return Run(program, o);
  }
  DecodedPng Capture(const std::string& name) const { return DecodePng((dir.path() / "cap" / (name + ".png")).string()); }
  std::string Settings() const { return dir.Read("knuffix.cfg"); }
  bool DataPresent() const { return fs::exists(GameTree() / "GRAPHICS" / "versuch.fnt"); }

  testing::TempDir dir;
};

// The end of a run through BEENDEN: the settings saved, the closing text.
void ExpectSavedAndClosed(const RunResult& r) {
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines = r.Lines();
  auto saving = std::find(lines.begin(), lines.end(), "Schreibe knuffix.cfg...");
  ASSERT_NE(saving, lines.end()) << r.out;
  ASSERT_GE(lines.end() - saving, 3);
  EXPECT_EQ(saving[1], "   knuffix.cfg erfolgreich gesichert.");
  EXPECT_EQ(saving[2], "Knuffix erfolgreich beendet.");
  EXPECT_EQ(lines.back(), "Danke!");
}

// Every pixel of the screen is tinted red (green and blue at most a
// fifth of red, as the 100/12/12 tint makes them), apart from the texts.
bool TintedRed(const DecodedPng& png, int y1, int y2, int x1 = 0, int x2 = 319) {
  int plain = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      uint32_t c = png.At(uint32_t(x), uint32_t(y));
      uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (g * 5 > r + 30 || b * 5 > r + 30) ++plain;  // some slack for the darkest colours
    }
  return plain == 0;
}

// The game's text font, read from its file, and a line of it drawn
// centred at y as the result screen draws it: which pixels are set.
struct TextFont {
  explicit TextFont(const fs::path& file) {
    std::string bytes = ReadFile(file);
    if (bytes.size() < 7) return;
    width = uint8_t(bytes[5]);
    height = uint8_t(bytes[6]);
    rows = bytes.substr(7);
  }
  std::vector<bool> Draw(int y, const std::string& text) const {
    std::vector<bool> mask(320 * 200);
    int x = (319 - int(text.size()) * width) / 2;
    for (unsigned char c : text) {
      for (int j = 0; j < height && c < 255; ++j) {
        size_t at = (size_t(c) * height + size_t(j)) * 2;
        if (at + 1 >= rows.size()) continue;
        uint16_t word = uint16_t(uint8_t(rows[at]) | uint8_t(rows[at + 1]) << 8);
        for (int k = 0; k <= width && k <= 14; ++k)
          if (word & (1u << (14 - k)) && x + k >= 0 && x + k < 320 && y + j < 200) mask[size_t((y + j) * 320 + x + k)] = true;
      }
      x += width;
    }
    return mask;
  }
  uint8_t width = 0, height = 0;
  std::string rows;
};

// The text colour's pixels in rows y .. y + font height are exactly the
// line `text` (code page 437) drawn centred.
void ExpectLine(const DecodedPng& png, const TextFont& font, int y, const std::string& text) {
  std::vector<bool> mask = font.Draw(y, text);
  uint32_t white = 0xFFFFFF, seen = 0;
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i]) {
      white = png.At(uint32_t(i % 320), uint32_t(i / 320));
      break;
    }
  int wrong = 0;
  for (int yy = y; yy < y + font.height && yy < 200; ++yy)
    for (int x = 0; x < 320; ++x) {
      bool isText = png.At(uint32_t(x), uint32_t(yy)) == white;
      if (isText) ++seen;
      if (isText != mask[size_t(yy * 320 + x)]) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "line at y " << y;
  EXPECT_GT(seen, 20u) << "line at y " << y;
}

TEST(Game, EscLeavesTheGameForTheMenuWithoutAResultOrAChange) {
  GameFolder folder;
  if (!folder.DataPresent()) GTEST_SKIP() << "no generated data";
  // A click on START (the first of six words in the title font, each 2 +
  // 7 rows taller than a line, the column centred) starts a game; three
  // blows; Esc ends the game; a second Esc ends the menu. Had a result
  // screen come, that Esc would only have closed it, and the run would end
  // at its limit.
  TextFont title(GameTree() / "GRAPHICS" / "font1.fnt");
  ASSERT_GT(title.height, 0);
  const int startTop = (200 - 6 * (title.height + 2 + 7)) / 2, startMiddle = startTop + (title.height + 9) / 2;
  RunResult r = folder.Play(
      "100 key esc\n"  // ends the intro
      "1400 move 160 " + std::to_string(startMiddle) + "\n1500 press left\n1550 release left\n"
      "3000 move 150 140\n3100 press left\n3200 release left\n3600 press left\n3700 release left\n"
      "4000 move 200 160\n4100 press left\n4200 release left\n"
      "4500 capture game\n"
      "5000 key esc\n"
      "6000 capture menu\n"
      "7000 key esc\n");
  ExpectSavedAndClosed(r);
  EXPECT_EQ(folder.Settings(), kDefaults);
  DecodedPng game = folder.Capture("game"), menu = folder.Capture("menu");
  ASSERT_TRUE(game.ok && menu.ok);
  EXPECT_TRUE(TintedRed(game, 2, 12, 2, 280));  // the time bar: a game ran
  EXPECT_FALSE(TintedRed(menu, 0, 199));
  EXPECT_FALSE(TintedRed(menu, 2, 12, 2, 280));
}

// Clicks whose press and release come in the same millisecond, as a tap
// on a touchpad sends them: one on START begins a game; one on the field
// strikes exactly as a click held for part of a frame does (and not as no
// click); one ends the pause screen (which holds the game a second), one the
// lost screen.
TEST(Game, ClicksShorterThanAFrameActOnceOnEveryScreen) {
  TextFont title(GameTree() / "GRAPHICS" / "font1.fnt");
  ASSERT_GT(title.height, 0);
  const int startTop = (200 - 6 * (title.height + 2 + 7)) / 2, startMiddle = startTop + (title.height + 9) / 2;
  auto script = [&](int blowHeldMs) {
    std::string s = "100 key esc\n1400 move 160 " + std::to_string(startMiddle) +
                    "\n1500 press left\n1500 release left\n3000 move 150 140\n";
    if (blowHeldMs >= 0)
      s += "3100 press left\n" + std::to_string(3100 + blowHeldMs) + " release left\n";
    return s + "3400 capture blow\n5000 key space\n5500 capture pause\n6000 press left\n6000 release left\n"
               "6500 capture resumed\n42000 capture lost\n42200 press left\n42200 release left\n"
               "43500 capture menu\n44500 key esc\n";
  };
  GameFolder quick, held, none;
  if (!quick.DataPresent()) GTEST_SKIP() << "no generated data";
  ExpectSavedAndClosed(quick.Play(script(0)));
  ExpectSavedAndClosed(held.Play(script(20)));
  ExpectSavedAndClosed(none.Play(script(-1)));
  DecodedPng blow = quick.Capture("blow"), pause = quick.Capture("pause"), resumed = quick.Capture("resumed"),
             lost = quick.Capture("lost"), menu = quick.Capture("menu");
  ASSERT_TRUE(blow.ok && pause.ok && resumed.ok && lost.ok && menu.ok);
  EXPECT_TRUE(TintedRed(blow, 2, 12, 2, 280));  // the time bar: a game runs
  EXPECT_TRUE(TintedRed(pause, 160, 199));
  EXPECT_FALSE(TintedRed(resumed, 160, 199));
  EXPECT_TRUE(TintedRed(lost, 160, 199));
  EXPECT_FALSE(TintedRed(menu, 0, 199));
  for (const char* name : {"cap/blow.png", "cap/audio.wav"})
    EXPECT_TRUE(ReadFile(quick.dir.path() / name) == ReadFile(held.dir.path() / name)) << name;
  EXPECT_FALSE(ReadFile(quick.dir.path() / "cap/blow.png") == ReadFile(none.dir.path() / "cap/blow.png"));
}

// No blow: 900 frames of play and 91 more, at 70 ticks a frame (38.1 s),
// from about 1.75 s on; then the lost screen with 0 %, which calls for
// "HOLY SHIT! DAS IST ÜBEL!" against the default 75 %.
TEST(Game, AWholeGameWithoutABlowIsLost) {
  GameFolder folder;
  if (!folder.DataPresent()) GTEST_SKIP() << "no generated data";
  RunResult r = folder.Play(
      "100 key esc\n1500 key enter\n"
      "39300 capture playing\n"
      "40300 capture lost\n"
      "41000 key space\n"
      "42000 key esc\n");
  ExpectSavedAndClosed(r);
  DecodedPng playing = folder.Capture("playing"), lost = folder.Capture("lost");
  ASSERT_TRUE(playing.ok && lost.ok);
  EXPECT_FALSE(TintedRed(playing, 20, 199));
  EXPECT_TRUE(TintedRed(lost, 160, 199));  // below the texts
  TextFont font(GameTree() / "GRAPHICS" / "versuch.fnt");
  ExpectLine(lost, font, 90, "DAVON PLATTGEHAUEN: 0%");
  ExpectLine(lost, font, 110, "BEN\x99TIGT: 75%");
  ExpectLine(lost, font, 145, "HOLY SHIT! DAS IST \x9A" "BEL!");
  EXPECT_EQ(folder.Settings(), kDefaults);
}

// The code during a game gives unlimited scythe runs; holding the right
// button sweeps the field again and again, so every rat dies: won with
// 100 %, and the outro follows.
const char* kWinScript =
    "100 key esc\n1500 key enter\n"
    "2500 text \"qumzt\"\n"
    "3000 press right\n"
    "20000 capture playing\n"
    "40300 capture won\n"
    "41000 key space\n"
    "50000 capture after\n"
    "52000 key esc\n";

// The sound card's output as written to audio.wav: 8-bit mono samples.
struct Audio {
  explicit Audio(const fs::path& file) {
    std::string bytes = ReadFile(file);
    size_t at = bytes.find("data");
    if (at == std::string::npos || at + 8 > bytes.size()) return;
    samples = bytes.substr(at + 8);
    size_t fmt = bytes.find("fmt ");
    if (fmt != std::string::npos && fmt + 16 <= bytes.size())
      rate = uint32_t(uint8_t(bytes[fmt + 12]) | uint8_t(bytes[fmt + 13]) << 8 | uint8_t(bytes[fmt + 14]) << 16);
  }
  // Root mean square distance from the middle level over [from, to) seconds.
  double Level(double from, double to) const {
    size_t a = size_t(from * rate), b = std::min(samples.size(), size_t(to * rate));
    if (a >= b) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += (uint8_t(samples[i]) - 128.0) * (uint8_t(samples[i]) - 128.0);
    return std::sqrt(sum / double(b - a));
  }
  // The first moment after `from` at which 20 ms are louder than `level`.
  double FirstAbove(double from, double level) const {
    for (double t = from; t < double(samples.size()) / rate; t += 0.005)
      if (Level(t, t + 0.02) > level) return t;
    return -1;
  }
  std::string samples;
  uint32_t rate = 22222;
};

TEST(Game, TheCodeAndTheScytheWinWithAHundredPercent) {
  GameFolder folder;
  if (!folder.DataPresent()) GTEST_SKIP() << "no generated data";
  RunResult r = folder.Play(kWinScript);
  ExpectSavedAndClosed(r);
  DecodedPng won = folder.Capture("won");
  ASSERT_TRUE(won.ok);
  TextFont font(GameTree() / "GRAPHICS" / "versuch.fnt");
  ExpectLine(won, font, 90, "DAVON PLATTGEHAUEN: 100%");
  ExpectLine(won, font, 145, "MANN, BIST DU EIN HELD!");
  EXPECT_EQ(folder.Settings(), kDefaults);

  // The outro: after the fade and the pause the laugh starts with the
  // movie; a sound sets in with frames 35, 50 and 57, 100 ticks a frame.
  Audio audio(folder.dir.path() / "cap" / "audio.wav");
  const double quiet = audio.Level(41.0, 41.3);  // the black pause before the movie
  const double start = audio.FirstAbove(41.0, quiet + 1.5);
  ASSERT_GT(start, 41.5);
  for (int frame : {35, 50, 57}) {
    double t = start + frame * 100 / 1821.65;
    EXPECT_GT(audio.Level(t, t + 0.04), audio.Level(t - 0.05, t - 0.01) + 0.4) << "frame " << frame;
  }
}

// The game README shows in motion (docs/readme_game.txt, planned blow by
// blow by scripts/plan_readme_game.py) still plays as its header says: the
// result screen it captures shows the rats and the share hit written there,
// a won game. When the play of the game changes, the plan is made again.
TEST(Game, TheReadmeGameIsWonAsItsScriptSays) {
  GameFolder folder;
  if (!folder.DataPresent()) GTEST_SKIP() << "no generated data";
  std::string script = ReadFile(fs::path(KNUFFIX_DOCS_DIR) / "readme_game.txt");
  std::smatch said;
  ASSERT_TRUE(std::regex_search(script, said, std::regex("GEWONNEN!: ([0-9]+) rats, ([0-9]+) % hit"))) << script;
  // Its video is left out here (a picture of the first frame instead).
  const size_t video = script.find("capture video");
  ASSERT_NE(video, std::string::npos);
  script.replace(video, 13, "capture first");
  RunResult r = folder.Play(script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  DecodedPng result = folder.Capture("result");
  ASSERT_TRUE(result.ok);
  TextFont font(GameTree() / "GRAPHICS" / "versuch.fnt");
  ExpectLine(result, font, 70, "RATTEN INSGESAMT: " + said[1].str());
  ExpectLine(result, font, 90, "DAVON PLATTGEHAUEN: " + said[2].str() + "%");
  ExpectLine(result, font, 145, "MANN, BIST DU EIN HELD!");
}

// A closed window in a game, on the pause screen, on the lost screen and
// in the outro ends the program as BEENDEN does.
TEST(Game, AClosedWindowEndsTheProgramFromEveryScreen) {
  const std::vector<std::string> scripts = {
      "100 key esc\n1500 key enter\n5000 quit\n",
      "100 key esc\n1500 key enter\n5000 key space\n5500 quit\n",
      "100 key esc\n1500 key enter\n40500 quit\n",
      "100 key esc\n1500 key enter\n2500 text \"qumzt\"\n3000 press right\n40300 key space\n44000 quit\n",
  };
  for (const std::string& script : scripts) {
    GameFolder folder;
    if (!folder.DataPresent()) GTEST_SKIP() << "no generated data";
    RunResult r = folder.Play(script);
    SCOPED_TRACE(script);
    ExpectSavedAndClosed(r);
    EXPECT_EQ(folder.Settings(), kDefaults);
  }
}

// The same script, run twice, gives the same bytes; so does the second
// build, which computes every real number in software.
TEST(Game, TheSameScriptGivesTheSameBytes) {
  GameFolder first, second;
  if (!first.DataPresent()) GTEST_SKIP() << "no generated data";
  RunResult a = first.Play(kWinScript), b = second.Play(kWinScript);
  EXPECT_EQ(a.exitCode, 0);
  EXPECT_EQ(a.out, b.out);
  std::vector<GameFolder*> others = {&second};
#ifdef KNUFFIX_KNUFFIX2_BIN
  GameFolder soft;
  RunResult c = soft.Play(kWinScript, KNUFFIX_KNUFFIX2_BIN);
  EXPECT_EQ(a.out, c.out);
  others.push_back(&soft);
#endif
  for (const char* name : {"cap/playing.png", "cap/won.png", "cap/after.png", "cap/audio.wav", "knuffix.cfg"}) {
    std::string x = ReadFile(first.dir.path() / name);
    EXPECT_FALSE(x.empty()) << name;
    for (GameFolder* other : others) EXPECT_TRUE(x == ReadFile(other->dir.path() / name)) << name;
  }
}

}  // namespace
}  // namespace knuffix::e2e
