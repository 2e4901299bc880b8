// The window's remembered state: its file's text read back as written,
// anything else as nothing; where the file lives; the first window's size.
#include "platform/hosts/window_state.h"

#include <gtest/gtest.h>

#include "support/test_board.h"

namespace knuffix::platform::hosts {
namespace {

// The lines may come in any order, but each of the five names must appear exactly once, on a line
// of its own.
TEST(WindowState, TheFileReadsBackAsWrittenAndAnythingElseAsNothing) {
  const WindowState state{-20, 35, 800, 500, true};
  EXPECT_EQ(ParseWindowState(FormatWindowState(state)), state);
  EXPECT_EQ(ParseWindowState("fullscreen 0\nheight 240\nwidth 320\ny 0\nx 0\n"), (WindowState{0, 0, 320, 240, false}));
  // The bad texts in turn: a missing name, a flag that is neither 0 nor 1, a width one below the
  // minimum of 320, a height too large, x given twice, a word for a number, an unknown name, and
  // everything on one line.
  for (const char* bad : {"", "x 1\ny 2\nwidth 800\nheight 500\n", "x 1\ny 2\nwidth 800\nheight 500\nfullscreen 2\n",
                          "x 1\ny 2\nwidth 319\nheight 500\nfullscreen 0\n", "x 1\ny 2\nwidth 800\nheight 99999\nfullscreen 0\n",
                          "x 1\ny 2\nwidth 800\nheight 500\nfullscreen 0\nx 5\n", "x one\ny 2\nwidth 800\nheight 500\nfullscreen 0\n",
                          "x 1\ny 2\nwidth 800\nheight 500\nfullscreen 0\ncolour 3\n", "x 1 y 2 width 800 height 500 fullscreen 0"})
    EXPECT_FALSE(ParseWindowState(bad)) << bad;
}

TEST(WindowState, SavedInTheConfigurationFolderAndLoadedFromIt) {
  testing::TempDir dir;
  EXPECT_EQ(WindowStatePath("/cfg", "/home/p"), "/cfg/knuffix/window");
  // Without an absolute configuration folder the path falls back on .config in the home folder;
  // with neither, it is empty.
  EXPECT_EQ(WindowStatePath(nullptr, "/home/p"), "/home/p/.config/knuffix/window");
  EXPECT_EQ(WindowStatePath("relative", "/home/p"), "/home/p/.config/knuffix/window");
  EXPECT_EQ(WindowStatePath(nullptr, ""), "");
  const std::string path = WindowStatePath(dir.str().c_str(), nullptr);
  EXPECT_FALSE(LoadWindowState(path));
  const WindowState state{10, 20, 640, 480, false};
  // Nothing here has made the knuffix subfolder yet, so saving has to create it.
  ASSERT_TRUE(SaveWindowState(path, state));
  EXPECT_EQ(LoadWindowState(path), state);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  dir.Write("knuffix/window", "damaged");
  EXPECT_FALSE(LoadWindowState(path));
}

// Sizes are multiples of 320x240, and the tighter side decides: 1024x600 has room for three widths
// but just two heights, giving 640x480. At 300x200 not even one fits, and the size stays at
// 320x240.
TEST(WindowState, TheFirstWindowIsTheLargestWholeMultipleThatFits) {
  struct Case {
    int usableW, usableH, w, h;
  };
  for (Case c : {Case{1024, 600, 640, 480}, Case{1920, 1050, 1280, 960}, Case{1024, 768, 960, 720},
                 Case{300, 200, 320, 240}, Case{2560, 1400, 1600, 1200}}) {
    EXPECT_EQ(FirstWindowSize(c.usableW, c.usableH), std::pair(c.w, c.h)) << c.usableW << "x" << c.usableH;
  }
}

}  // namespace
}  // namespace knuffix::platform::hosts
