// The board test program run through its hosts: headless with a script and
// captures, the host settings and their errors, signals, and the SDL host
// under a virtual X server when one is installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "e2e/run.h"
#include "hosts/png_decode.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

using testing::DecodedPng;
using testing::DecodePng;
using testing::TempDir;
using Lines = std::vector<std::string>;

const std::string kBoardtest = KNUFFIX_BOARDTEST_BIN;

// Text mode shows the first line only until the switch to mode 13h; the
// rest is what the program reports once it is back in text mode.
const std::string kStartLine = "Platinentest: Grüße aus dem Textmodus.";

size_t LineCount(const std::string& text) { return RunResult{0, text, ""}.Lines().size(); }

// The host settings a run does not set itself are removed, so the test's
// own environment cannot change the outcome.
std::vector<std::string> OtherSettings(const std::map<std::string, std::string>& env) {
  std::vector<std::string> unset;
  for (const char* name : {"KNUFFIX_LIMIT", "KNUFFIX_MACHINE", "KNUFFIX_INPUT", "KNUFFIX_CAPTURE",
                           "KNUFFIX_DRIVES"})
    if (!env.count(name)) unset.push_back(name);
  return unset;
}

class BoardtestHeadless : public ::testing::Test {
 protected:
  RunResult RunScript(const std::string& script, std::vector<std::string> args = {},
                      std::map<std::string, std::string> env = {}) {
    env.emplace("KNUFFIX_CAPTURE", (dir.path() / "cap").string());
    env.emplace("KNUFFIX_DRIVES", "C=" + dir.str());
    if (!script.empty()) env.emplace("KNUFFIX_INPUT", dir.Write("script.txt", script).string());
    RunOptions o;
    o.args = std::move(args);
    o.unset = OtherSettings(env);
    o.env = std::move(env);
    o.cwd = dir.str();
    return e2e::Run(kBoardtest, o);
  }
  std::string Capture(const std::string& name) { return dir.Read("cap/" + name); }

  TempDir dir;
};

const char* kFullScript =
    "# a key, a click, a frame of the bars and the final text screen\n"
    "100 key a\n"
    "150 capture bars\n"
    "200 move 123 45\n"
    "250 press left\n"
    "300 release left\n"
    "400 capture final\n";

TEST_F(BoardtestHeadless, ScriptDrivesKeysMouseAndCaptures) {
  RunResult run = RunScript(kFullScript, {"LINGER=500"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.Lines(),
            (Lines{kStartLine, "Taste: Zeichen 61h, Scancode 1Eh",
                                      "Maus: links bei 123,45", "Platinentest beendet.", "Aufräumen."}));

  DecodedPng png = DecodePng((dir.path() / "cap" / "bars.png").string());
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 320u);
  ASSERT_EQ(png.height, 200u);
  for (uint32_t bar = 0; bar < 8; ++bar) {
    uint32_t expected = ((bar & 4) ? 0xFF0000u : 0) | ((bar & 2) ? 0x00FF00u : 0) | ((bar & 1) ? 0xFFu : 0);
    EXPECT_EQ(png.At(bar * 40 + 20, 100), expected) << "bar " << bar;
    EXPECT_EQ(png.At(bar * 40 + 39, 179), expected) << "bar " << bar;
  }
  EXPECT_EQ(png.At(100, 10), 0u);  // outside the bars: colour 0 of the default palette

  std::vector<std::string> screen = RunResult{0, Capture("final.txt"), ""}.Lines();
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[0], "Taste: Zeichen 61h, Scancode 1Eh");
  EXPECT_EQ(screen[1], "Maus: links bei 123,45");
  EXPECT_EQ(screen[2], "Platinentest beendet.");
  for (size_t row = 3; row < 25; ++row) EXPECT_EQ(screen[row], "") << row;
}

// A click whose press and release fall between two polls is still seen,
// where it was pressed, though the pointer has moved on since.
TEST_F(BoardtestHeadless, AClickShorterThanAPollIsSeenWhereItWasPressed) {
  RunResult run = RunScript("100 key a\n200 move 123 45\n250 press left\n250 move 7 8\n250 release left\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Lines(), (Lines{kStartLine, "Taste: Zeichen 61h, Scancode 1Eh", "Maus: links bei 123,45",
                                "Platinentest beendet.", "Aufräumen."}));
}

TEST_F(BoardtestHeadless, TwoRunsGiveTheSameBytes) {
  RunResult first = RunScript(kFullScript, {"LINGER=500"});
  std::string png = Capture("bars.png"), txt = Capture("final.txt");
  std::filesystem::remove_all(dir.path() / "cap");
  RunResult second = RunScript(kFullScript, {"LINGER=500"});
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(png, Capture("bars.png"));
  EXPECT_EQ(txt, Capture("final.txt"));
}

TEST_F(BoardtestHeadless, TypedTextAndQuitRequest) {
  RunResult run = RunScript("10 text \"\xC3\xA4x\"\n30 quit\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = run.Lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "Taste: Zeichen 84h, Scancode 28h");  // ä in code page 437
  EXPECT_NE(run.out.find("Abbruch auf Wunsch."), std::string::npos);
  EXPECT_NE(run.out.find("Aufräumen."), std::string::npos);
}

TEST_F(BoardtestHeadless, ExecGivesTheChildTheDosEnvironmentAndTheProgramsOutput) {
  std::filesystem::create_directory(dir.path() / "Spiel");
  std::filesystem::permissions(
      dir.Write("Spiel/kind.sh",
                "#!/bin/sh\necho \"Kind: $BLASTER in $(pwd), $KNUFFIX_HOST, $(basename \"$HOME\")\"\nexit 3\n"),
      std::filesystem::perms::owner_all);
  RunOptions o;
  o.args = {"EXEC=KIND.SH", "TIMEOUT=100"};
  o.env = {{"KNUFFIX_DRIVES", "C=" + dir.str()}, {"HOME", (dir.path() / "heim").string()}};
  o.unset = OtherSettings(o.env);
  o.unset.push_back("BLASTER");  // the board's default for its card then fills it
  o.cwd = (dir.path() / "Spiel").string();
  RunResult run = e2e::Run(kBoardtest, o);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Lines(),
            (Lines{kStartLine,
                   "Kind: A220 I5 D1 T3 in " + std::filesystem::canonical(dir.path() / "Spiel").string() +
                       ", headless, heim",
                   "Start: Rückgabe 3", "Taste: keine", "Maus: kein Klick", "Platinentest beendet.",
                   "Aufräumen."}));
}

TEST_F(BoardtestHeadless, TheLimitEndsTheRunWith124AfterTheExitChain) {
  RunResult run = RunScript("", {}, {{"KNUFFIX_LIMIT", "2"}});
  EXPECT_EQ(run.exitCode, 124);
  EXPECT_EQ(LineCount(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find("limit"), std::string::npos);
  EXPECT_EQ(run.Lines(), (Lines{kStartLine, "Aufräumen."}));
}

// KNUFFIX_RECORD in the headless host: what the drivers received, at the
// board's times, plays again as it was; the pointer as the driver keeps it
// (a move beyond the range is noted where it stopped), the captures under
// their names, the run's start in comment lines.
TEST_F(BoardtestHeadless, ARecordedRunPlaysAgainAlike) {
  dir.Write("knuffix.cfg", std::string("\x3F\x46\x00", 3));
  const std::string record = (dir.path() / "rec.txt").string();
  RunResult first = RunScript("100 key a\n150 capture bars\n200 move 900 45\n250 press left\n"
                              "300 release left\n350 press middle\n360 release middle\n400 capture final\n",
                              {"LINGER=500"}, {{"KNUFFIX_RECORD", record}});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string recording = dir.Read("rec.txt");
  for (const char* line : {"# Knuffix recording of: boardtest LINGER=500\n", "# knuffix.cfg 3 bytes: 3f4600\n",
                           " key a\n150 capture bars\n", " move 319 45\n250 press left\n",
                           "\n350 press middle\n360 release middle\n400 capture final\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;
  const std::string bars = Capture("bars.png"), final = Capture("final.txt");
  std::filesystem::remove_all(dir.path() / "cap");

  RunResult again = RunScript(recording, {"LINGER=500"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, first.out);
  EXPECT_EQ(Capture("bars.png"), bars);
  EXPECT_EQ(Capture("final.txt"), final);
  EXPECT_NE(first.out.find("Maus: links bei 319,45"), std::string::npos) << first.out;
}

TEST_F(BoardtestHeadless, ADamagedScriptPlaysWhatItCanAndNamesTheLinesItSkipped) {
  // An unknown event, a cut-off line, bytes of no text, a time with too many
  // decimals; the key, the click and the capture around them still come.
  RunResult run = RunScript(
      "# damaged\n100 key a\n120 jump 3\n130 move 12\n\x01\xFF\xFE\n140.1234567 quit\n"
      "150 capture bars\n200 move 123 45\n250 press left\n300 release left\n",
      {"LINGER=500"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.Lines(), (Lines{kStartLine, "Taste: Zeichen 61h, Scancode 1Eh", "Maus: links bei 123,45",
                                "Platinentest beendet.", "Aufräumen."}));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "cap" / "bars.png"));
  const std::string script = (dir.path() / "script.txt").string();
  const Lines err = RunResult{0, run.err, ""}.Lines();
  ASSERT_EQ(err.size(), 4u) << run.err;
  const char* expected[] = {":3: unknown event 'jump'; line skipped", ":4: move needs", ":5: time",
                            ":6: time '140.1234567'"};
  for (size_t i = 0; i < err.size(); ++i) {
    EXPECT_EQ(err[i].rfind("boardtest: " + script + expected[i], 0), 0u) << err[i];
    EXPECT_NE(err[i].find("line skipped"), std::string::npos) << err[i];
  }
}

TEST_F(BoardtestHeadless, BadSettingsStopBeforeTheProgramStarts) {
  std::string captureScript = dir.Write("cap.txt", "10 capture x\n").string();
  const std::string pipe = (dir.path() / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = dir.Write("huge.txt", "0 quit\n").string();
  std::filesystem::resize_file(huge, (64u << 20) + 1);  // sparse: no disk used
  struct Case {
    std::map<std::string, std::string> env;
    std::string message;
  };
  const Case cases[] = {
      {{{"KNUFFIX_HOST", "window"}}, "boardtest: unknown host 'window'"},
      {{{"KNUFFIX_MACHINE", "xms=lots"}}, "boardtest: KNUFFIX_MACHINE: "},
      {{{"KNUFFIX_DRIVES", "C=/no/such/folder"}}, "boardtest: KNUFFIX_DRIVES: "},
      {{{"KNUFFIX_DRIVES", "Z=/tmp"}}, "boardtest: KNUFFIX_DRIVES: "},
      {{{"HOME", ""}}, "boardtest: KNUFFIX_DRIVES: HOME is empty"},
      {{{"KNUFFIX_LIMIT", "-3"}}, "boardtest: KNUFFIX_LIMIT: "},
      {{{"KNUFFIX_INPUT", (dir.path() / "missing.txt").string()}}, "missing.txt'"},
      // Only a regular file within the script's bound is read at all.
      {{{"KNUFFIX_INPUT", "/dev/zero"}}, "boardtest: KNUFFIX_INPUT: '/dev/zero' is not a regular file"},
      {{{"KNUFFIX_INPUT", pipe}}, "boardtest: KNUFFIX_INPUT: '" + pipe + "' is not a regular file"},
      {{{"KNUFFIX_INPUT", dir.str()}}, "boardtest: KNUFFIX_INPUT: '" + dir.str() + "' is not a regular file"},
      {{{"KNUFFIX_INPUT", huge}}, "boardtest: KNUFFIX_INPUT: '" + huge + "' is larger than 64 MiB"},
      {{{"KNUFFIX_INPUT", captureScript}, {"KNUFFIX_CAPTURE", ""}}, "needs KNUFFIX_CAPTURE"},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.env = c.env;
    o.unset = OtherSettings(c.env);
    RunResult run = e2e::Run(kBoardtest, o);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    ASSERT_EQ(LineCount(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST(BoardtestSignals, SigintAndSigtermRunTheExitChain) {
  TempDir dir;
  for (auto [name, signal] : {std::pair{"INT", SIGINT}, std::pair{"TERM", SIGTERM}}) {
    RunOptions o;
    o.args = {"-c", std::string("\"$0\" & child=$!; sleep 0.3; kill -") + name + " $child; wait $child",
              kBoardtest};
    o.env = {{"KNUFFIX_HOST", "terminal"}};
    o.cwd = dir.str();
    RunResult run = e2e::Run("/bin/sh", o);
    EXPECT_EQ(run.exitCode, 128 + signal) << name << ": " << run.err;
    EXPECT_EQ(run.Lines(), (Lines{kStartLine, "Aufräumen."})) << name;
  }
}

// Without a display the sdl host says in one line what it tried and where
// the text-mode programs run instead, and the program does not start.
TEST(BoardtestSdl, WithoutADisplayOneLineSaysSoAndTheProgramDoesNotStart) {
  RunOptions o;
  o.args = {"TIMEOUT=200"};
  o.env = {{"KNUFFIX_HOST", "sdl"}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
  o.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  RunResult run = e2e::Run(kBoardtest, o);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_EQ(LineCount(run.err), 1u) << run.err;
  EXPECT_EQ(run.err.find("boardtest: keine Anzeige für das Fenster (DISPLAY nicht gesetzt"), 0u) << run.err;
  EXPECT_NE(run.err.find("KNUFFIX_HOST=terminal"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// The sound device opens when a program resets the card, as it does before
// it plays: one that never plays holds none and is told nothing of it.
TEST(BoardtestSdl, NoSoundDeviceIsOneLineOfTheHostsOwnForAProgramThatPlays) {
  RunOptions o;
  // A card ALSA does not know: the audio library has its complaints to make.
  // SDL's dummy display stands in for a screen.
  TempDir config;  // where the window's state is kept
  o.env = {{"KNUFFIX_HOST", "sdl"},
           {"XDG_CONFIG_HOME", config.str()},
           {"SDL_VIDEODRIVER", "dummy"},
           {"SDL_AUDIODRIVER", "alsa"},
           {"ALSA_CARD", "knuffix_no_such_card"}};
  // soundtest resets the card, finds no sample to play and ends.
  RunResult played = e2e::Run(KNUFFIX_SOUNDTEST_BIN, o);
  EXPECT_EQ(played.exitCode, 0) << played.err;
  ASSERT_EQ(LineCount(played.err), 1u) << played.err;
  EXPECT_EQ(played.err.find("soundtest: cannot play sound"), 0u) << played.err;
  EXPECT_EQ(played.err.find("ALSA lib"), std::string::npos) << played.err;
  // boardtest never touches the card: nothing is said.
  o.args = {"TIMEOUT=200"};
  RunResult silent = e2e::Run(kBoardtest, o);
  EXPECT_EQ(silent.exitCode, 0) << silent.err;
  EXPECT_EQ(silent.err, "");
}

// Brightness of the capture along a line, one value per screen pixel.
struct Stripe {
  double centre;  // weighted by brightness, soft edges included
  int lines;      // screen lines (or columns) above half brightness
};

// The lit stripes of a profile: each run above half brightness, its centre
// weighted over the run and the one line on either side of it.
std::vector<Stripe> Stripes(const std::vector<double>& profile) {
  std::vector<Stripe> out;
  for (size_t i = 0; i < profile.size();) {
    if (profile[i] < 128) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < profile.size() && profile[end] >= 128) ++end;
    double sum = 0, weighted = 0;
    for (size_t k = i > 0 ? i - 1 : 0; k < std::min(end + 1, profile.size()); ++k) {
      sum += profile[k];
      weighted += profile[k] * double(k);
    }
    out.push_back({weighted / sum, int(end - i)});
    i = end;
  }
  return out;
}

void ExpectEvenStripes(const std::vector<Stripe>& stripes, size_t count, double spacing, const char* what) {
  ASSERT_EQ(stripes.size(), count) << what;
  auto [fewest, most] = std::minmax_element(stripes.begin(), stripes.end(),
                                            [](const Stripe& a, const Stripe& b) { return a.lines < b.lines; });
  EXPECT_LE(most->lines - fewest->lines, 1) << what;
  for (size_t i = 1; i < stripes.size(); ++i)
    EXPECT_NEAR(stripes[i].centre - stripes[i - 1].centre, spacing, 0.25) << what << ", stripe " << i;
}

TEST(BoardtestSdl, EveryPixelGetsTheSameSizeInTheWindow) {
  const std::string xvfb = "/usr/bin/xvfb-run", import = "/usr/bin/import";
  if (!std::filesystem::exists(xvfb) || !std::filesystem::exists(import)) GTEST_SKIP() << "no xvfb-run or import";
  TempDir dir;
  const std::string shot = (dir.path() / "window.png").string();
  RunOptions o;
  o.args = {"-a", "-s", "-screen 0 1024x768x24", "/bin/sh", "-c",
            "\"$0\" STRIPES TIMEOUT=3000 & sleep 2; " + import + " -window root \"$1\"; wait", kBoardtest,
            shot};
  TempDir config;  // where the window's state is kept
  o.env = {{"KNUFFIX_HOST", "sdl"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"},
           {"XDG_CONFIG_HOME", config.str()}};
  RunResult run = e2e::Run(xvfb, o);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  DecodedPng png = DecodePng(shot);
  ASSERT_TRUE(png.ok) << run.err;
  // The 960 x 720 window in the middle of the screen shows 320 x 200 at 3 x 3.6.
  const uint32_t left = (png.width - 960) / 2, top = (png.height - 720) / 2;
  auto bright = [&](uint32_t x, uint32_t y) { return double((png.At(x, y) >> 8) & 0xFF); };
  std::vector<double> down, across;
  for (uint32_t y = 0; y < 360; ++y) down.push_back(bright(left + 480, top + y));  // rows 0 to 99
  for (uint32_t x = 0; x < 960; ++x) across.push_back(bright(left + x, top + 540));
  ExpectEvenStripes(Stripes(down), 50, 7.2, "rows");
  ExpectEvenStripes(Stripes(across), 160, 6.0, "columns");
}

TEST(BoardtestSdl, OpensItsWindowUnderAVirtualDisplay) {
  const std::string xvfb = "/usr/bin/xvfb-run";
  if (!std::filesystem::exists(xvfb)) GTEST_SKIP() << "no xvfb-run";
  RunOptions o;
  o.args = {"-a", "-s", "-screen 0 1024x768x24", kBoardtest, "TIMEOUT=300"};
  // The X and D-Bus libraries keep a few allocations to the end; a
  // sanitized build is not to count them as the program's leaks.
  TempDir config;  // where the window's state is kept
  o.env = {{"KNUFFIX_HOST", "sdl"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"},
           {"XDG_CONFIG_HOME", config.str()}};
  RunResult run = e2e::Run(xvfb, o);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("carrying on without"), std::string::npos) << run.err;
  EXPECT_EQ(run.Lines(), (Lines{kStartLine, "Taste: keine", "Maus: kein Klick", "Platinentest beendet.",
                                "Aufräumen."}));

  // SDL keeps its hands off the signals: SIGTERM still ends the program
  // through its exit chain.
  o.args = {"-a", "/bin/sh", "-c", "\"$0\" & child=$!; sleep 1; kill -TERM $child; wait $child",
            kBoardtest};
  RunResult term = e2e::Run(xvfb, o);
  EXPECT_EQ(term.exitCode, 128 + SIGTERM) << term.err;
  EXPECT_EQ(term.Lines(), (Lines{kStartLine, "Aufräumen."}));
}

}  // namespace
}  // namespace knuffix::e2e
