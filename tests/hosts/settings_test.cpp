/*
 * Checks the parsers that turn setting texts into drives, a time limit, a renderer and an audio
 * buffer size. They share one shape: text in, a result and an error string out, and a bool that
 * tells which of the two counts. Good texts are checked by their value and bad ones by a fragment
 * of the message. Drive folders are looked up on disk, so those tests make real ones in a
 * temporary folder.
 */
#include "platform/hosts/settings.h"

#include <gtest/gtest.h>

#include "support/test_board.h"

namespace knuffix::platform::hosts {
namespace {

TEST(Drives, ZIsRootAndCDefaultsToHome) {
  std::map<char, std::string> drives;
  std::string error;
  ASSERT_TRUE(ParseDrives("", "/home/user", drives, error));
  EXPECT_EQ(drives, (std::map<char, std::string>{{'C', "/home/user"}, {'Z', "/"}}));
}

// C falls back on the home folder, so with no home a text that names just D is refused. Once C is
// named, the empty home no longer matters.
TEST(Drives, AnEmptyHomeNeedsANamedC) {
  std::map<char, std::string> drives;
  std::string error;
  EXPECT_FALSE(ParseDrives("D=/", "", drives, error));
  EXPECT_NE(error.find("HOME is empty"), std::string::npos) << error;
  testing::TempDir dir;
  ASSERT_TRUE(ParseDrives("C=" + dir.str(), "", drives, error)) << error;
  EXPECT_EQ(drives['C'], dir.str());
}

TEST(Drives, NamedFoldersBecomeDrives) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "d");
  std::map<char, std::string> drives;
  std::string error;
  // Covers a closing slash, a small drive letter, a path with ".." and a closing semicolon. The
  // stored paths are tidied: d/../d comes out as plain d, without a slash at its end.
  ASSERT_TRUE(ParseDrives("C=" + dir.str() + "/;d=" + dir.str() + "/d/../d;", "/home/x", drives, error))
      << error;
  EXPECT_EQ(drives['C'], dir.str());
  EXPECT_EQ(drives['D'], (dir.path() / "d").string());
  EXPECT_EQ(drives['Z'], "/");
}

TEST(Drives, MalformedTextsAreRefused) {
  testing::TempDir dir;
  const std::string d = dir.str();
  // The folder d exists, so most rows can fail only for their form or letter. Z is refused because
  // it stands for the root, and "c" repeats "C" because case does not matter.
  const std::pair<std::string, const char*> cases[] = {
      {"C", "is not LETTER=/path"},
      {"C=", "is not LETTER=/path"},
      {"C:" + d, "is not LETTER=/path"},
      {"CD=" + d, "is not LETTER=/path"},
      {"Z=" + d, "not one of A to Y"},
      {"1=" + d, "not one of A to Y"},
      {"C=" + d + ";c=" + d, "named twice"},
      {"D=" + d + "/missing", "is not a folder"},
  };
  for (const auto& [text, reason] : cases) {
    std::map<char, std::string> drives;
    std::string error;
    EXPECT_FALSE(ParseDrives(text, "/home", drives, error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << text << " -> " << error;
  }
  // A file is not a folder either.
  auto file = dir.Write("f.txt", "x");
  std::map<char, std::string> drives;
  std::string error;
  EXPECT_FALSE(ParseDrives("E=" + file.string(), "/home", drives, error));
}

// Seconds become whole nanoseconds: "0.5" gives 500'000'000 and "2e1" gives 20 seconds.
TEST(Limit, PositiveSecondsOnly) {
  const std::pair<const char*, uint64_t> good[] = {
      {"3600", 3'600'000'000'000ull}, {"0.5", 500'000'000ull}, {"2e1", 20'000'000'000ull}};
  for (const auto& [text, ns] : good) {
    uint64_t out = 0;
    std::string error;
    EXPECT_TRUE(ParseLimit(text, out, error)) << text;
    EXPECT_EQ(out, ns) << text;
  }
  // Two of these are numbers above zero but have no usable value: 1e30 seconds overflow 64 bits of
  // nanoseconds, and 1e-12 seconds are less than one nanosecond.
  for (const char* text : {"", "0", "-1", "abc", "10s", "nan", "inf", "1e30", " 5", "+5", "0x10", "1e-12"}) {
    uint64_t out = 0;
    std::string error;
    EXPECT_FALSE(ParseLimit(text, out, error)) << text;
    EXPECT_NE(error.find("positive number of seconds"), std::string::npos);
  }
}

TEST(Renderer, SoftwareOrAcceleratedOnly) {
  for (auto [text, renderer] : {std::pair{"auto", Renderer::Automatic}, std::pair{"software", Renderer::Software},
                                 std::pair{"accelerated", Renderer::Accelerated}}) {
    // Starts from a value other than the expected one, so a parser that returns true without
    // storing anything is noticed.
    Renderer out = renderer == Renderer::Software ? Renderer::Accelerated : Renderer::Software;
    std::string error;
    EXPECT_TRUE(ParseRenderer(text, out, error)) << text;
    EXPECT_EQ(out, renderer) << text;
  }
  // The match is exact: neither a capital, a trailing blank nor a longer word is accepted.
  for (const char* text : {"", "Software", "gpu", "software ", "automatic"}) {
    Renderer out = Renderer::Accelerated;
    std::string error;
    EXPECT_FALSE(ParseRenderer(text, out, error)) << text;
    EXPECT_EQ(out, Renderer::Accelerated) << text;  // left as it was
    EXPECT_NE(error.find("not auto, software or accelerated"), std::string::npos);
  }
}

TEST(Settings, AudioFramesAreOneOfTheBufferSizesTheHostKnows) {
  for (uint16_t frames : {128, 256, 512, 1024}) {
    uint16_t out = 0;
    std::string error;
    EXPECT_TRUE(ParseAudioFrames(std::to_string(frames), out, error)) << frames;
    EXPECT_EQ(out, frames);
  }
  // The whole text must be a plain decimal number from the list, so "256 " fails for its blank and
  // 2048 for its size.
  for (const char* text : {"", "0", "300", "2048", "256 ", "0x100", "-256"}) {
    uint16_t out = 256;
    std::string error;
    EXPECT_FALSE(ParseAudioFrames(text, out, error)) << text;
    EXPECT_EQ(out, 256) << text;  // left as it was
    EXPECT_NE(error.find("128, 256, 512 and 1024"), std::string::npos);
  }
}

}  // namespace
}  // namespace knuffix::platform::hosts
