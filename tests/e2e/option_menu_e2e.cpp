// The option menu run as the real program, headless, on the generated game
// data: what each slider writes into knuffix.cfg, what a right click or Esc
// leave alone, BEENDEN and a closed window, and the second build giving the
// same run byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/run.h"
#include "e2e/startup_tree.h"
#include "hosts/png_decode.h"
#include "support/cfg_bytes.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A folder holding a copy of the game's data, as a player's would.
struct GameFolder {
  GameFolder() {
    for (const char* sub : {"SOUNDS", "GRAPHICS", "MOVIE"})
      fs::copy(fs::path(KNUFFIX_GAME_DIR) / sub, dir.path() / sub, fs::copy_options::recursive);
  }
  std::string Settings() const { return dir.Read("knuffix.cfg"); }
  testing::TempDir dir;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The middle row of menu item k: the words are pictures of the title
// font's height + 2, each row 7 lines taller, the column centred.
int ItemRow(int k) {
  const std::string font = ReadFile(fs::path(KNUFFIX_GAME_DIR) / "GRAPHICS" / "font1.fnt");
  const int pictureHeight = uint8_t(font.at(6)) + 2;
  const int top = (200 - 6 * (pictureHeight + 7)) / 2;
  return top + k * (pictureHeight + 7) + (pictureHeight + 6) / 2;
}

using knuffix::testing::CfgBytes;
const std::string kDefaults = CfgBytes(63, 70, 4, 75);

// A script that skips the intro, waits for the menu, runs `body` (lines
// 100 ms apart from 2000 ms on) and then clicks BEENDEN. With `quickClicks`
// every release comes in the same millisecond as its press, as a tap on a
// touchpad sends it.
std::string Script(const Lines& body, bool quickClicks = false) {
  std::ostringstream s;
  s << "0 key esc\n";
  int t = 2000;
  for (const std::string& line : body) {
    if (quickClicks && line.rfind("release ", 0) == 0) t -= 100;
    s << t << ' ' << line << '\n';
    t += 100;
  }
  // Time for a game's end and the menu's fade-in first.
  s << t + 400 << " move 160 " << ItemRow(5) << '\n'
    << t + 500 << " press left\n"
    << t + (quickClicks ? 500 : 600) << " release left\n";
  return s.str();
}

RunResult Play(const GameFolder& game, const std::string& script, const char* program = KNUFFIX_KNUFFIX_BIN,
               const std::string& captures = {}) {
  game.dir.Write("script.txt", script);
  RunOptions o;
  o.cwd = game.dir.str();
  o.unset = {"BLASTER"};
  o.env = {{"KNUFFIX_INPUT", (game.dir.path() / "script.txt").string()}, {"KNUFFIX_LIMIT", "60"}};
  if (!captures.empty()) o.env["KNUFFIX_CAPTURE"] = captures;
  return Run(program, o);
}

const Lines kSavedAndClosing = [] {
  Lines lines = {"Schreibe knuffix.cfg...", "   knuffix.cfg erfolgreich gesichert."};
  for (const std::string& line : ClosingText()) lines.push_back(line);
  return lines;
}();

// The start-up's messages, then what the shutdown writes below them.
void ExpectOrderlyEnd(const RunResult& r) {
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const Lines lines = r.Lines();
  ASSERT_GT(lines.size(), kSavedAndClosing.size());
  EXPECT_EQ(Lines(lines.end() - long(kSavedAndClosing.size()), lines.end()), kSavedAndClosing) << r.out;
  const Lines before(lines.begin(), lines.end() - long(kSavedAndClosing.size()));
  EXPECT_EQ(before.back(), "Starte Knuffix...") << r.out;
}

struct SliderCase {
  const char* what;
  int item;
  Lines inSlider;  // after the click that opened it
  std::string expected;
};

const SliderCase kSliderCases[] = {
  {"speed at the right edge", 1, {"move 319 0", "press left", "release left"}, CfgBytes(63, 36, 4, 75)},
  {"rats at the left edge", 2, {"move 0 0", "press left", "release left"}, CfgBytes(63, 70, 2, 75)},
  {"min share at the right edge", 3, {"move 319 0", "press left", "release left"}, CfgBytes(63, 70, 4, 90)},
  {"volume at x 100", 4, {"move 100 0", "press left", "release left"}, CfgBytes(22, 70, 4, 75)},
  {"speed closed with the right button", 1, {"move 319 0", "press right", "release right"}, kDefaults},
  {"volume closed with Esc", 4, {"move 0 0", "key esc"}, kDefaults},
};

// The menu's own clicks: one that opens the slider, one in it, BEENDEN.
void PlaySliderCases(bool quickClicks) {
  for (const SliderCase& c : kSliderCases) {
    GameFolder game;
    Lines body = {"move 160 " + std::to_string(ItemRow(c.item)), "press left", "release left"};
    for (std::string line : c.inSlider) {
      // The slider keeps the mouse's row; the y of a move does not matter to it.
      if (line.rfind("move ", 0) == 0) line = line.substr(0, line.rfind(' ')) + ' ' + std::to_string(ItemRow(c.item));
      body.push_back(line);
    }
    const RunResult r = Play(game, Script(body, quickClicks));
    ExpectOrderlyEnd(r);
    EXPECT_EQ(game.Settings(), c.expected) << c.what;
  }
}

TEST(OptionMenu, SlidersWriteKnuffixCfgOnALeftClickOnly) { PlaySliderCases(false); }

// A click held shorter than a frame acts once: the click that opens a
// slider does not also set it, and the one in the slider is not lost.
TEST(OptionMenu, ClicksShorterThanAFrameActOnce) { PlaySliderCases(true); }

// Opened at the default 70 ticks the knob stands at v = 1 (x = 11.6 + 15,
// rounded); applied there, it writes 70 again.
TEST(OptionMenu, SpeedSliderOpensAtOneAndWritesTheDefaultAgain) {
  GameFolder game;
  const fs::path captures = game.dir.path() / "captures";
  fs::create_directory(captures);
  const RunResult r = Play(game, Script({"move 160 " + std::to_string(ItemRow(1)), "press left", "release left",
                                         "capture knob", "press left", "release left"}),
                           KNUFFIX_KNUFFIX_BIN, captures.string());
  ExpectOrderlyEnd(r);
  EXPECT_EQ(game.Settings(), kDefaults);
  const testing::DecodedPng png = testing::DecodePng((captures / "knob.png").string());
  ASSERT_TRUE(png.ok);
  const uint32_t knob = png.At(27, 190);
  EXPECT_GE(knob & 0xF0F0F0, 0xF0F0F0u) << std::hex << knob;  // the text colour, white
  for (uint32_t y = 190; y <= 199; ++y) EXPECT_EQ(png.At(27, y), knob) << y;
  EXPECT_NE(png.At(28, 195), knob);
}

TEST(OptionMenu, ClosedWindowInASliderEndsLikeBeenden) {
  GameFolder game;
  game.dir.Write("knuffix.cfg", CfgBytes(40, 50, 10, 60));
  const std::string script = "0 key esc\n2000 move 160 " + std::to_string(ItemRow(4)) +
                             "\n2100 press left\n2200 release left\n2300 move 300 100\n2400 quit\n";
  const RunResult r = Play(game, script);
  ExpectOrderlyEnd(r);
  EXPECT_EQ(game.Settings(), CfgBytes(40, 50, 10, 60));
}

// The menu with the word under the mouse grown, then the volume slider
// open, then a short game ended with Esc: both builds give the same
// pictures, sound and settings, byte for byte, and so does a second run.
TEST(OptionMenu, BothBuildsPlayTheSameRun) {
  const Lines body = {"move 150 " + std::to_string(ItemRow(2)),
                      "capture menu",
                      "move 160 " + std::to_string(ItemRow(4)),
                      "press left",
                      "release left",
                      "move 200 " + std::to_string(ItemRow(4)),
                      "capture slider",
                      "press left",
                      "release left",
                      "move 160 " + std::to_string(ItemRow(0)),
                      "press left",
                      "release left",
                      "move 150 140",
                      "press left",
                      "release left",
                      "capture game",
                      "key esc"};
  const std::string script = Script(body);
  std::vector<std::map<std::string, std::string>> runs;
  for (const char* program : {KNUFFIX_KNUFFIX_BIN, KNUFFIX_KNUFFIX2_BIN, KNUFFIX_KNUFFIX_BIN}) {
    GameFolder game;
    const fs::path captures = game.dir.path() / "captures";
    fs::create_directory(captures);
    const RunResult r = Play(game, script, program, captures.string());
    ExpectOrderlyEnd(r);
    std::map<std::string, std::string> files = {{"knuffix.cfg", game.Settings()}, {"stdout", r.out}};
    for (const char* name : {"menu.png", "slider.png", "game.png", "audio.wav"}) {
      files[name] = ReadFile(captures / name);
      EXPECT_GT(files[name].size(), 1000u) << name;
    }
    runs.push_back(files);
  }
  EXPECT_EQ(runs[0]["knuffix.cfg"], CfgBytes(43, 70, 4, 75));  // 200 / (290 / 63) = 43.4
  for (const auto& [name, bytes] : runs[0]) {
    EXPECT_TRUE(bytes == runs[1][name]) << name << " differs between the builds";
    EXPECT_TRUE(bytes == runs[2][name]) << name << " differs between two runs";
  }
  EXPECT_NE(runs[0]["menu.png"], runs[0]["slider.png"]);
}

}  // namespace
}  // namespace knuffix::e2e
