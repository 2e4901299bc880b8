#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "shell/settings.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::shell {
namespace {

const std::string kDefaultBytes("\x3F\x46\x00\x04\x00\x4B\x00\x00\x00", 9);
const char* kNotFound = "   Konfigurationsdatei nicht gefunden. Verwende Standardeinstellungen.";

struct Fixture {
  explicit Fixture(platform::MachineConfig machine = {}) : board(testing::MakeBoard(machine, dir.str(), {}, &host)) {}
  testing::TempDir dir;
  testing::RecordingHost host;
  std::unique_ptr<platform::Board> board;
  SettingsFile file{*board};
};

TEST(Settings, DefaultRecordIsTheDefaultBytes) {
  auto bytes = Settings{}.ToBytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kDefaultBytes);
}

TEST(Settings, LoadingFilesOfEveryLength) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    Settings expected;
    bool message;
  };
  Settings custom{10, 40, 12, 85};
  auto customBytes = custom.ToBytes();
  std::string customFile(customBytes.begin(), customBytes.end());
  std::vector<Case> cases = {
      {"missing", std::nullopt, Settings{}, true},
      {"empty", std::string(), Settings{}, true},
      {"short", customFile.substr(0, 8), Settings{}, true},
      {"exact", customFile, custom, false},
      {"longer", customFile + "trailing", custom, false},
      {"defaults", kDefaultBytes, Settings{}, false},
  };
  for (const auto& c : cases) {
    Fixture f;
    if (c.content) f.dir.Write("knuffix.cfg", *c.content);
    Settings s{1, 2, 3, 4};
    f.file.LoadSettings(s);
    EXPECT_EQ(s, c.expected) << c.name;
    EXPECT_EQ(f.host.Lines(), c.message ? std::vector<std::string>{kNotFound} : std::vector<std::string>{})
        << c.name;
  }
}

TEST(Settings, DamagedValuesAreBroughtIntoTheMenuRanges) {
  Fixture f;
  Settings wild;
  wild.volume = 200;
  wild.frameTicks = 0;  // would divide by zero in the speed slider
  wild.spawnChance = 65535;
  wild.minPercent = -7;
  auto bytes = wild.ToBytes();
  f.dir.Write("knuffix.cfg", std::string(bytes.begin(), bytes.end()));
  Settings s;
  f.file.LoadSettings(s);
  EXPECT_EQ(s, (Settings{63, 36, 20, 50}));
  Settings odd{5, 80, 1, 77};
  odd.ClampToMenuRanges();
  EXPECT_EQ(odd, (Settings{5, 73, 2, 75}));
}

TEST(Settings, SavingWritesTheNineBytes) {
  Fixture f;
  f.file.SaveSettings(Settings{});
  EXPECT_EQ(f.dir.Read("knuffix.cfg"), kDefaultBytes);
  EXPECT_EQ(f.host.Lines(), (std::vector<std::string>{"Schreibe knuffix.cfg...", "   knuffix.cfg erfolgreich gesichert."}));
}

TEST(Settings, SavingIntoAReadOnlyFolderReportsTheWriteError) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Fixture f;
  std::filesystem::permissions(f.dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  f.file.SaveSettings(Settings{});
  EXPECT_EQ(f.host.Lines(), (std::vector<std::string>{"Schreibe knuffix.cfg...",
                                                      "   Konnte knuffix.cfg nicht sichern. Schreibfehler."}));
}

TEST(Settings, AFileThatCannotBeCreatedReportsTheWriteError) {
  // A folder of that name cannot be opened as a file, not even by root.
  Fixture f;
  std::filesystem::create_directory(f.dir.path() / "knuffix.cfg");
  f.file.SaveSettings(Settings{});
  EXPECT_EQ(f.host.Lines().back(), "   Konnte knuffix.cfg nicht sichern. Schreibfehler.");
}

TEST(Settings, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
  using Fault = platform::FileFault;
  const std::string old("\x0A\x28\x00\x0C\x00\x55\x00\x00\x00", 9);
  for (Fault fault : {Fault{Fault::Kind::kFull, 4, ""}, Fault{Fault::Kind::kWrite, 0, ""}}) {
    platform::MachineConfig machine;
    machine.fileFaults = {fault};
    Fixture f(machine);
    f.dir.Write("knuffix.cfg", old);
    f.file.SaveSettings(Settings{});
    EXPECT_EQ(f.host.Lines().back(), "   Konnte knuffix.cfg nicht sichern. Schreibfehler.");
    EXPECT_EQ(f.dir.Read("knuffix.cfg"), old);
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "knuffix.new"));
  }
}

TEST(Settings, SavingReplacesAFileOfAnotherCase) {
  Fixture f;
  f.dir.Write("KNUFFIX.CFG", "old");
  f.file.SaveSettings(Settings{});
  EXPECT_EQ(f.dir.Read("KNUFFIX.CFG"), kDefaultBytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()), {}), 1);
}

}  // namespace
}  // namespace knuffix::shell
