// The sdl host's window under a virtual X server of its own, driven with
// xdotool as a player would: the picture filling windows of several sizes
// (one-pixel stripes all visible, 4:3, centred), and clicks as short as
// xdotool sends them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run.h"
#include "hosts/png_decode.h"
#include "platform/hosts/screen_fit.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;
using testing::DecodedPng;
using testing::TempDir;

const std::string kXvfbRun = "/usr/bin/xvfb-run", kXdotool = "/usr/bin/xdotool", kImport = "/usr/bin/import";

bool HaveTools() { return fs::exists(kXvfbRun) && fs::exists(kXdotool) && fs::exists(kImport); }

// Runs boardtest (`args`) in the sdl host on a screen of `screen` (WxH)
// and, once its window is up, the shell commands `then`, in which $win is
// the window and $dir the test's folder.
RunResult RunInWindow(const TempDir& dir, const std::string& screen, const std::string& args, const std::string& then,
                      std::map<std::string, std::string> env = {}) {
  RunOptions o;
  o.args = {"-a", "-s", "-screen 0 " + screen + "x24", "/bin/sh", "-c",
            "\"$0\" " + args + " & child=$!; dir=\"$1\"; "
            "win=$(xdotool search --sync --onlyvisible --name '^boardtest$' | head -n 1); " +
                then + "; wait $child",
            KNUFFIX_BOARDTEST_BIN, dir.str()};
  env.emplace("KNUFFIX_HOST", "sdl");
  env.emplace("SDL_AUDIODRIVER", "dummy");
  env.emplace("ASAN_OPTIONS", "detect_leaks=0");
  env.emplace("XDG_CONFIG_HOME", (dir.path() / "config").string());
  o.env = std::move(env);
  o.timeoutSeconds = 60;
  return Run(kXvfbRun, o);
}

// Runs of bright and dark pixels along a line of the capture.
int Runs(const DecodedPng& png, bool across, uint32_t at, uint32_t from, uint32_t to) {
  int runs = 0;
  bool lastBright = false;
  for (uint32_t i = from; i < to; ++i) {
    const uint32_t rgb = across ? png.At(i, at) : png.At(at, i);
    const bool bright = (rgb & 0xFF) >= 128;
    if (i == from || bright != lastBright) ++runs;
    lastBright = bright;
  }
  return runs;
}

// The box of pixels that are not black.
platform::hosts::ScreenArea Lit(const DecodedPng& png) {
  int left = int(png.width), top = int(png.height), right = -1, bottom = -1;
  for (uint32_t y = 0; y < png.height; ++y)
    for (uint32_t x = 0; x < png.width; ++x)
      if (png.At(x, y) != 0) {
        left = std::min(left, int(x)), right = std::max(right, int(x));
        top = std::min(top, int(y)), bottom = std::max(bottom, int(y));
      }
  return {left, top, right - left + 1, bottom - top + 1};
}

// Each size: the picture is the largest 4:3 one the window holds, centred,
// with each of the 100 rows of the upper half and each of the 320 columns of
// the lower half a run of its own; a click is seen where it was made. The
// same whether the host scales the picture or the GPU does (under Xvfb a
// software GL, but the same GL calls a hardware one gets).
TEST(SdlWindow, ThePictureFillsWindowsOfEverySizeWithEveryStripeVisible) {
  if (!HaveTools()) GTEST_SKIP() << "no xvfb-run, xdotool or import";
  struct Case {
    int w, h;
    platform::hosts::ScreenArea picture;  // in the window
  };
  for (const char* renderer : {"software", "accelerated"})
  for (const Case& c : {Case{960, 720, {0, 0, 960, 720}}, Case{1000, 700, {33, 0, 933, 700}},
                        Case{700, 900, {0, 187, 700, 525}}, Case{1440, 1080, {0, 0, 1440, 1080}}}) {
    SCOPED_TRACE(renderer);
    TempDir dir;
    const platform::hosts::ScreenArea p = c.picture;
    // Then a key, and a click in the middle of the picture as xdotool
    // sends it: press and release at once.
    const int clickX = p.x + p.w / 2, clickY = p.y + p.h / 2;
    RunResult run = RunInWindow(
        dir, "1600x1200", "STRIPES TIMEOUT=10000",
        "xdotool windowmove --sync $win 0 0 windowsize --sync $win " + std::to_string(c.w) + " " + std::to_string(c.h) +
            "; sleep 1; import -window $win \"$dir/shot.png\"; xdotool mousemove --window $win 5 5 key a "
            "mousemove --window $win " + std::to_string(clickX) + " " + std::to_string(clickY) + " click 1",
        {{"KNUFFIX_RENDERER", renderer}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("GPU"), std::string::npos) << run.err;  // the GPU's way was taken when asked for
    const std::string clicked = "Maus: links bei " + std::to_string((clickX - p.x) * 320 / p.w) + "," +
                                std::to_string((clickY - p.y) * 200 / p.h);
    EXPECT_NE(run.out.find("Taste: Zeichen 61h"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(clicked), std::string::npos) << clicked << "\n" << run.out;
    const DecodedPng png = testing::DecodePng((dir.path() / "shot.png").string());
    ASSERT_TRUE(png.ok) << run.err;
    ASSERT_EQ(png.width, uint32_t(c.w));
    ASSERT_EQ(png.height, uint32_t(c.h));
    EXPECT_EQ(Lit(png), p) << c.w << "x" << c.h;
    // The upper half of the screen: rows by turns; the lower: columns.
    const uint32_t x0 = uint32_t(p.x), y0 = uint32_t(p.y), pw = uint32_t(p.w), ph = uint32_t(p.h);
    EXPECT_EQ(Runs(png, false, x0 + pw / 2, y0, y0 + ph / 2), 100) << c.w << "x" << c.h;
    EXPECT_EQ(Runs(png, true, y0 + ph * 3 / 4, x0, x0 + pw), 320) << c.w << "x" << c.h;
  }
}

// A program that sets the mouse position moves the desktop pointer onto
// that point of the picture (the middle of its pixel), and a click there
// without a move is seen at that position.
TEST(SdlWindow, APositionTheProgramSetsMovesThePointer) {
  if (!HaveTools()) GTEST_SKIP() << "no xvfb-run, xdotool or import";
  TempDir dir;
  RunResult run = RunInWindow(dir, "1024x768", "TIMEOUT=10000 SETPOS=100,50",
                              "xdotool windowmove --sync $win 0 0 mousemove --window $win 5 5 key a; sleep 0.5; "
                              "xdotool getmouselocation > \"$dir/where\"; xdotool click 1");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Maus: links bei 100,50"), std::string::npos) << run.out;
  int x = -1, y = -1;
  ASSERT_EQ(std::sscanf(dir.Read("where").c_str(), "x:%d y:%d", &x, &y), 2) << dir.Read("where");
  // The 960 x 720 window: pixel (100, 50) is 3 x 3.6 window pixels.
  EXPECT_NEAR(x, 100.5 * 3, 1);
  EXPECT_NEAR(y, 50.5 * 3.6, 1);
}

// The first window fits a small desktop; the size and place the player
// leaves come back at the next start; KNUFFIX_FULLSCREEN=1 asks for full
// screen, and the window's own size is kept for later.
TEST(SdlWindow, TheWindowFitsTheDesktopAndComesBackAsItWasLeft) {
  if (!HaveTools()) GTEST_SKIP() << "no xvfb-run, xdotool or import";
  TempDir dir;
  const std::string geometry = "xdotool getwindowgeometry --shell $win > \"$dir/geometry\"";
  const std::string end = "; xdotool mousemove --window $win 5 5 key a click 1";
  RunResult first = RunInWindow(dir, "1024x600", "TIMEOUT=10000",
                                geometry + "; xdotool windowmove --sync $win 10 20 windowsize --sync $win 800 500; sleep 0.5" + end);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(dir.Read("geometry").find("WIDTH=640\nHEIGHT=480"), std::string::npos) << dir.Read("geometry");
  EXPECT_EQ(dir.Read("config/knuffix/window"), "x 10\ny 20\nwidth 800\nheight 500\nfullscreen 0\n");
  RunResult second = RunInWindow(dir, "1024x600", "TIMEOUT=10000", "sleep 0.5; " + geometry + end);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(dir.Read("geometry").find("X=10\nY=20\nWIDTH=800\nHEIGHT=500"), std::string::npos) << dir.Read("geometry");
  // A bare X server has no window manager to make a window full screen:
  // that the window asked for it shows in what is kept.
  RunResult full = RunInWindow(dir, "1024x600", "TIMEOUT=10000", "sleep 0.5" + end, {{"KNUFFIX_FULLSCREEN", "1"}});
  ASSERT_EQ(full.exitCode, 0) << full.err;
  EXPECT_EQ(dir.Read("config/knuffix/window"), "x 10\ny 20\nwidth 800\nheight 500\nfullscreen 1\n");
}

// The window carries its program's title and the rat of the desktop entry
// as its icon (48 x 48), for a task bar without an installed desktop entry.
TEST(SdlWindow, TheWindowHasItsProgramsTitleAndTheIcon) {
  if (!HaveTools() || !fs::exists("/usr/bin/xprop")) GTEST_SKIP() << "no xvfb-run, xdotool, import or xprop";
  TempDir dir;
  RunResult run = RunInWindow(dir, "1024x768", "TIMEOUT=10000",
                              "xprop -id $win _NET_WM_NAME _NET_WM_ICON > \"$dir/props\"; "
                              "xdotool mousemove --window $win 5 5 key a click 1");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string props = dir.Read("props");
  EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"boardtest\""), std::string::npos) << props.substr(0, 200);
  EXPECT_NE(props.find("_NET_WM_ICON(CARDINAL) = \tIcon (48 x 48)"), std::string::npos) << props.substr(0, 200);
}

// A window destroyed from outside (its X window gone, as `xdotool
// windowclose` does it) counts as a close: the program ends its own way.
TEST(SdlWindow, AWindowDestroyedFromOutsideIsAClose) {
  if (!HaveTools()) GTEST_SKIP() << "no xvfb-run, xdotool or import";
  TempDir dir;
  RunResult run = RunInWindow(dir, "1024x768", "TIMEOUT=10000", "sleep 0.3; xdotool windowclose $win");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Taste: keine"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Abbruch auf Wunsch."), std::string::npos) << run.out;
}

}  // namespace
}  // namespace knuffix::e2e
