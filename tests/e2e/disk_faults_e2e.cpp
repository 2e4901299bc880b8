// The game on a failing disk (the machine description's `fault=`): what
// it says and how it ends, for a read fault in each kind of data file, a
// file that vanishes, and a full disk at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "e2e/run.h"
#include "e2e/startup_tree.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

using Lines = std::vector<std::string>;

// The data files below a game tree, by their paths inside it.
std::vector<std::string> DataFiles(const std::filesystem::path& tree) {
  std::vector<std::string> files;
  for (const char* sub : {"SOUNDS", "GRAPHICS", "MOVIE"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree / sub))
      if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), tree).string());
  std::sort(files.begin(), files.end());
  return files;
}

struct Outcome {
  const char* fault;
  Lines tail;  // lines that follow each other in the output
  int exitCode;
};

TEST(DiskFaults, TheGameReportsEachFailingFileAndLosesNoSettings) {
  const std::string old("\x0A\x28\x00\x0C\x00\x55\x00\x00\x00", 9);
  const Outcome cases[] = {
      // Tested reads report through the loader's lines; an untested one ends
      // the program with the run-time library's report and its error code.
      {"read:1000:klopf.lib", {"Fehler beim Laden von GRAPHICS\\klopf.lib!", "Lesefehler von Disk/Platte."}, 0},
      {"read:10:ratte.dat", {"Lade Grafiken...", "Fehler beim Laden von GRAPHICS\\ratte.dat!"}, 0},
      {"vanish:0:aua1.voc", {"Lade Soundeffekte...", "Runtime error 30 at 0000:0000."}, 30},
      {"read:100:font1.fnt", {"Lade Grafiken...", "Runtime error 100 at 0000:0000."}, 100},
      // A full disk at the end: the old knuffix.cfg stays as it was.
      {"full:4", {"Schreibe knuffix.cfg...", "   Konnte knuffix.cfg nicht sichern. Schreibfehler."}, 0},
  };
  for (const Outcome& c : cases) {
    testing::TempDir dir;
    CopyGameData(dir);
    dir.Write("knuffix.cfg", old);
    RunOptions o;
    o.cwd = dir.str();
    o.unset = {"BLASTER"};
    o.env = {{"KNUFFIX_INPUT", QuitScript()}, {"KNUFFIX_MACHINE", std::string("fault=") + c.fault}};
    RunResult r = e2e::Run(KNUFFIX_KNUFFIX_BIN, o);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.fault << "\n" << r.out << r.err;
    Lines lines = r.Lines();
    auto at = std::search(lines.begin(), lines.end(), c.tail.begin(), c.tail.end());
    EXPECT_NE(at, lines.end()) << c.fault << ":\n" << r.out;
    EXPECT_EQ(dir.Read("knuffix.cfg"), old) << c.fault;
    // The faults act inside the board's DOS: every data file is still there.
    EXPECT_EQ(DataFiles(dir.path()), DataFiles(KNUFFIX_GAME_DIR)) << c.fault;
  }
}

}  // namespace
}  // namespace knuffix::e2e
