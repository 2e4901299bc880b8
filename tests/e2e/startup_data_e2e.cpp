// The data tree the start-up reads: the generator writes every file the
// game loads, the same bytes on every run, and the build's game tree holds
// what the current generator writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "e2e/run.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;

// Relative path -> contents of every file below `root`.
std::map<std::string, std::string> ReadTree(const fs::path& root) {
  // Keys are relative to `root`, so trees generated in different folders can be compared path by
  // path.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Directories are passed over, so an empty one leaves no trace in the result.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    files[fs::relative(entry.path(), root).string()] = ss.str();
  }
  return files;
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value; after a failed run
// the caller still gets whatever files were written.
std::map<std::string, std::string> Generate(const testing::TempDir& dir) {
  RunOptions o;
  o.args = {dir.str()};
  o.timeoutSeconds = 240;
  RunResult r = Run(KNUFFIX_MKDATA_BIN, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return ReadTree(dir.path());
}

TEST(GameData, TwoRunsWriteTheSameBytesAndEveryFileTheGameReads) {
  testing::TempDir first, second;
  const auto a = Generate(first);
  const auto b = Generate(second);
  // Equal counts, together with each path of `a` being found in `b`, prove that both runs wrote
  // the same set of files.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [path, bytes] : a) {
    auto other = b.find(path);
    ASSERT_NE(other, b.end()) << path;
    // Comparing inside EXPECT_TRUE makes a failure print the path rather than two binary files.
    EXPECT_TRUE(other->second == bytes) << path << " differs between two runs";
  }

  // Both spellings of the last sample are listed because each of the two game builds opens a
  // different one. With the loops below this makes 45 paths; further generated files don't fail
  // the test.
  std::vector<std::string> expected = {"MOVIE/intro.vd2", "MOVIE/outro.vd2", "GRAPHICS/ham10000.pxf",
                                       "GRAPHICS/ham20000.pxf", "GRAPHICS/sense.pxf", "GRAPHICS/font1.fnt",
                                       "GRAPHICS/versuch.fnt", "SOUNDS/muella.voc", "SOUNDS/mülla.voc"};
  for (const char* lib : {"option", "klopf", "ratte", "ratte2", "ratte3", "koepfen", "koepfen2", "hammer", "sense",
                          "zahlen", "blut"})
    expected.push_back(std::string("GRAPHICS/") + lib + ".lib");
  for (const char* table : {"ratte", "ratte2", "ratte3", "koepfen", "koepfen2"})
    expected.push_back(std::string("GRAPHICS/") + table + ".dat");
  for (const char* voc : {"senseman", "lache4", "lache2", "lache3", "bok", "annoy1", "annoy2", "annoy3"})
    expected.push_back(std::string("SOUNDS/") + voc + ".voc");
  for (int i = 1; i <= 12; ++i) expected.push_back("SOUNDS/aua" + std::to_string(i) + ".voc");
  for (const auto& path : expected) {
    auto it = a.find(path);
    ASSERT_NE(it, a.end()) << path << " is missing";
    EXPECT_FALSE(it->second.empty()) << path;
  }

  // The build ran the generator as it is now.
  const auto built = ReadTree(KNUFFIX_GAME_DIR);
  // Checked in one direction only: a file that is in the game tree but no longer generated goes
  // unnoticed here.
  for (const auto& [path, bytes] : a) {
    auto it = built.find(path);
    ASSERT_NE(it, built.end()) << path << " is not in the game tree";
    EXPECT_TRUE(it->second == bytes) << path << " in the game tree is not what the generator writes";
  }
}

}  // namespace
}  // namespace knuffix::e2e
