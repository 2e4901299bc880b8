// The lines each missing or damaged data file ends the game with, on
// copies of the game tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "e2e/run.h"
#include "e2e/startup_tree.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Each missing or damaged file ends the game with its lines, right after
// "Lade Soundeffekte..." or "Lade Grafiken...", with exit code 0 and no
// settings written.
TEST(DamagedTree, EachMissingOrDamagedFileGivesItsLines) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    std::vector<std::string> args;
    Lines tail;  // the last lines written
  };
  auto remove = [](const char* path) { return [path](const fs::path& root) { fs::remove(root / path); }; };
  const std::string noLib = "Fehler beim Laden von GRAPHICS\\";
  const Case cases[] = {
      {"missing library", remove("GRAPHICS/klopf.lib"), {}, {"Lade Grafiken...", noLib + "klopf.lib!", "Kein Fehler."}},
      {"damaged library entry",
       [](const fs::path& root) {
         // The magic of the second picture's PXF file.
         std::string lib = ReadFile(root / "GRAPHICS/klopf.lib");
         const size_t directory = lib.size() - size_t(uint8_t(lib[0])) * 21;
         lib[Le32(lib, directory + 21) + 1] = 'Q';
         std::ofstream(root / "GRAPHICS/klopf.lib", std::ios::binary) << lib;
       },
       {},
       {"Lade Grafiken...", noLib + "klopf.lib!", "Falsches Format."}},
      {"missing sample", remove("SOUNDS/bok.voc"), {}, {"Lade Soundeffekte...", "Fehler beim Laden der Soundeffekte!"}},
      {"short offset table",
       [](const fs::path& root) { fs::resize_file(root / "GRAPHICS/ratte3.dat", 100); },
       {},
       {"Lade Grafiken...", noLib + "ratte3.dat!"}},
      {"missing single picture", remove("GRAPHICS/ham20000.pxf"), {}, {"Lade Grafiken...", "Fehler beim Lesen der Daten-Dateien!"}},
      {"missing font", remove("GRAPHICS/font1.fnt"), {}, {"Lade Grafiken...", "Fehler beim Lesen der Daten-Dateien!"}},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    CopyGameData(dir);
    c.damage(dir.path());
    RunOptions o;
    o.cwd = dir.str();
    o.args = c.args;
    o.unset = {"BLASTER"};
    RunResult r = e2e::Run(KNUFFIX_KNUFFIX_BIN, o);
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
    const Lines lines = r.Lines();
    ASSERT_GE(lines.size(), c.tail.size()) << c.what;
    EXPECT_EQ(Lines(lines.end() - long(c.tail.size()), lines.end()), c.tail) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "knuffix.cfg")) << c.what;
  }

  // Without the card no sample is opened: the whole SOUNDS folder may go.
  testing::TempDir dir;
  CopyGameData(dir);
  fs::remove_all(dir.path() / "SOUNDS");
  RunOptions o;
  o.cwd = dir.str();
  o.args = {"nosound"};
  o.env["KNUFFIX_INPUT"] = QuitScript();
  RunResult r = e2e::Run(KNUFFIX_KNUFFIX_BIN, o);
  EXPECT_EQ(r.exitCode, 0);
  const Lines lines = r.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Fehler beim Laden der Soundeffekte!"), 0);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Starte Knuffix..."), lines.end());
  EXPECT_EQ(lines.back(), "Danke!");
}

// The two builds differ in the name of the last sample only.
TEST(DamagedTree, EachBuildNeedsItsOwnLastSample) {
  struct Case {
    const char* program;
    const char* removed;
    bool stops;
  };
  const Case cases[] = {{KNUFFIX_KNUFFIX_BIN, "SOUNDS/mülla.voc", false},
                        {KNUFFIX_KNUFFIX_BIN, "SOUNDS/muella.voc", true},
                        {KNUFFIX_KNUFFIX2_BIN, "SOUNDS/muella.voc", false},
                        {KNUFFIX_KNUFFIX2_BIN, "SOUNDS/mülla.voc", true}};
  for (const auto& c : cases) {
    testing::TempDir dir;
    CopyGameData(dir);
    fs::remove(dir.path() / c.removed);
    RunOptions o;
    o.cwd = dir.str();
    o.unset = {"BLASTER"};
    o.env["KNUFFIX_INPUT"] = QuitScript();
    RunResult r = e2e::Run(c.program, o);
    EXPECT_EQ(r.exitCode, 0) << c.program << " without " << c.removed;
    EXPECT_EQ(r.Lines().back(), c.stops ? "Fehler beim Laden der Soundeffekte!" : "Danke!")
        << c.program << " without " << c.removed;
  }
}

}  // namespace
}  // namespace knuffix::e2e
