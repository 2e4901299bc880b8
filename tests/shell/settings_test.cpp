/*
 * Checks how the settings travel to and from the nine bytes of knuffix.cfg, and what the user is
 * told on the way. The tests that touch files build a Fixture, a temporary folder with a board
 * whose output is recorded, then run LoadSettings or SaveSettings and compare the settings, the
 * folder or the printed lines. Loading falls back to the defaults when the record is missing or
 * short and brings damaged values into range. Saving must either replace the record whole or leave
 * the old file as it was.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "shell/settings.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::shell {
namespace {

// One byte of volume, two of frameTicks, two of spawnChance and four of minPercent, low byte
// first: 63, 70, 4 and 75. The length is given because a string built from the literal alone would
// end at the first zero, after two bytes.
const std::string kDefaultBytes("\x3F\x46\x00\x04\x00\x4B\x00\x00\x00", 9);
const char* kNotFound = "   Konfigurationsdatei nicht gefunden. Verwende Standardeinstellungen.";

// dir and host stand before board because the board is built from both, and file needs the
// finished board. The order of these members is the order in which they are built, so it must
// stay.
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
  // These values lie within the menu ranges and on their steps, so loading must give them back
  // unchanged.
  Settings custom{10, 40, 12, 85};
  auto customBytes = custom.ToBytes();
  std::string customFile(customBytes.begin(), customBytes.end());
  // Nine bytes make a record: eight give the defaults and the message, while bytes after the ninth
  // are ignored without one.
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
    // Start values that match neither the defaults nor custom, so a field that loading leaves
    // alone shows up in the comparison.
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
  // Loading does the clamping itself. The result shows one end of each range: volume at most 63,
  // frameTicks at least 36, spawnChance at most 20, minPercent at least 50.
  f.file.LoadSettings(s);
  EXPECT_EQ(s, (Settings{63, 36, 20, 50}));
  // Here 80 ticks come down to 73 and a chance of 1 goes up to 2. 77 becomes 75 although 85 is
  // accepted above, so minPercent is also brought onto a step, not just into a range.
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
  Fixture f;
  // The folder keeps its read and search rights but loses write. With no knuffix.cfg in it yet,
  // saving has to create a file, which Linux refuses an ordinary user in such a folder.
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
  // The record 10, 40, 12, 85. Its first byte already differs from that of the defaults, so even a
  // one-byte overwrite would show in the file.
  const std::string old("\x0A\x28\x00\x0C\x00\x55\x00\x00\x00", 9);
  for (Fault fault : {Fault{Fault::Kind::kFull, 4, ""}, Fault{Fault::Kind::kWrite, 0, ""}}) {
    platform::MachineConfig machine;
    machine.fileFaults = {fault};
    Fixture f(machine);
    f.dir.Write("knuffix.cfg", old);
    f.file.SaveSettings(Settings{});
    EXPECT_EQ(f.host.Lines().back(), "   Konnte knuffix.cfg nicht sichern. Schreibfehler.");
    EXPECT_EQ(f.dir.Read("knuffix.cfg"), old);
    // A failed save must clear away its unfinished new file as well as spare the old one.
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "knuffix.new"));
  }
}

TEST(Settings, SavingReplacesAFileOfAnotherCase) {
  Fixture f;
  f.dir.Write("KNUFFIX.CFG", "old");
  f.file.SaveSettings(Settings{});
  EXPECT_EQ(f.dir.Read("KNUFFIX.CFG"), kDefaultBytes);
  // Linux would allow knuffix.cfg beside KNUFFIX.CFG, where DOS knows only one such name. A count
  // of 1 proves that the save kept to the existing entry and its spelling.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()), {}), 1);
}

// What a folder holds, entry by entry: "file BYTES" ("file ro BYTES" without
// the owner's write bit), "link TARGET" or "folder".
std::map<std::string, std::string> FolderContents(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    // Looks at the entry itself, not at what a link points to. Following links would report a link
    // as its target and fail on the loop made below.
    const fs::file_status st = entry.symlink_status();
    if (fs::is_symlink(st)) {
      contents[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(st)) {
      contents[name] = "folder";
    } else {
      const bool readOnly = (st.permissions() & fs::perms::owner_write) == fs::perms::none;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      contents[name] = std::string(readOnly ? "file ro " : "file ") + bytes;
    }
  }
  return contents;
}

TEST(Settings, SavingUnderEveryKindOfKnuffixCfg) {
  namespace fs = std::filesystem;
  using Contents = std::map<std::string, std::string>;
  const std::string old = "old settings";
  const std::string saved = "file " + kDefaultBytes;
  const char* kSaved = "   knuffix.cfg erfolgreich gesichert.";
  const char* kFailed = "   Konnte knuffix.cfg nicht sichern. Schreibfehler.";
  // `make` prepares the folder and `after` is its complete content once saving is done. The text
  // (dir) stands for the temporary folder, whose path is known only when the case runs.
  struct Case {
    const char* what;
    std::function<void(const testing::TempDir&)> make;
    Contents after;
    const char* message;
    std::vector<platform::FileFault> faults = {};
  };
  // Takes away only the owner's write bit, so a folder treated this way can still be listed by
  // FolderContents.
  auto readOnly = [](const fs::path& p) { fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove); };
  const Case cases[] = {
      {"none yet", [](auto&) {}, {{"knuffix.cfg", saved}}, kSaved},
      {"a file", [&](auto& d) { d.Write("knuffix.cfg", old); }, {{"knuffix.cfg", saved}}, kSaved},
      {"a write-protected file",
       [&](auto& d) { readOnly(d.Write("knuffix.cfg", old)); },
       {{"knuffix.cfg", "file ro " + old}}, kFailed},
      {"a link into a dotfiles folder",
       [&](auto& d) {
         // The save must go through the link: the target gets the new record and knuffix.cfg stays
         // a link. Renaming a new file onto the link's own path would turn it into a plain file.
         d.Write("dotfiles/knuffix.cfg", old);
         fs::create_symlink("dotfiles/knuffix.cfg", d.path() / "knuffix.cfg");
       },
       {{"dotfiles", "folder"}, {"dotfiles/knuffix.cfg", saved}, {"knuffix.cfg", "link dotfiles/knuffix.cfg"}},
       kSaved},
      {"a link to a file not made yet",
       [&](auto& d) {
         // Here the target is an absolute path and does not exist yet, so the save has to create
         // it where the link points.
         fs::create_directory(d.path() / "dotfiles");
         fs::create_symlink(d.path() / "dotfiles/knuffix.cfg", d.path() / "knuffix.cfg");
       },
       {{"dotfiles", "folder"}, {"dotfiles/knuffix.cfg", saved}, {"knuffix.cfg", "link (dir)/dotfiles/knuffix.cfg"}},
       kSaved},
      {"a link to a write-protected file",
       [&](auto& d) {
         readOnly(d.Write("dotfiles/knuffix.cfg", old));
         fs::create_symlink("dotfiles/knuffix.cfg", d.path() / "knuffix.cfg");
       },
       {{"dotfiles", "folder"}, {"dotfiles/knuffix.cfg", "file ro " + old}, {"knuffix.cfg", "link dotfiles/knuffix.cfg"}},
       kFailed},
      {"links in a loop",
       [&](auto& d) {
         // Each link names the other, so following them never reaches a file. The save must report
         // the error and leave both links in place.
         fs::create_symlink("loop", d.path() / "knuffix.cfg");
         fs::create_symlink("knuffix.cfg", d.path() / "loop");
       },
       {{"knuffix.cfg", "link loop"}, {"loop", "link knuffix.cfg"}}, kFailed},
      {"a planted link knuffix.new",
       [&](auto& d) {
         // Opening knuffix.new for writing here would follow the link and overwrite victim. The
         // save must still succeed, with the link and victim both untouched.
         d.Write("knuffix.cfg", old);
         d.Write("victim", "precious");
         fs::create_symlink("victim", d.path() / "knuffix.new");
       },
       {{"knuffix.cfg", saved}, {"knuffix.new", "link victim"}, {"victim", "file precious"}}, kSaved},
      {"a folder", [](auto& d) { fs::create_directory(d.path() / "knuffix.cfg"); },
       {{"knuffix.cfg", "folder"}}, kFailed},
      {"a read-only folder",
       [&](auto& d) {
         // The file itself stays writable; only its folder is not. The save is still expected to
         // fail and keep the old bytes.
         d.Write("knuffix.cfg", old);
         readOnly(d.path());
       },
       {{"knuffix.cfg", "file " + old}}, kFailed},
      {"a full disk", [&](auto& d) { d.Write("knuffix.cfg", old); }, {{"knuffix.cfg", "file " + old}}, kFailed,
       {{platform::FileFault::Kind::kFull, 4, ""}}},
      {"a write fault in the link's file",
       [&](auto& d) {
         // A write that fails must spare the old bytes behind a link just as it does in a plain
         // file.
         d.Write("dotfiles/knuffix.cfg", old);
         fs::create_symlink("dotfiles/knuffix.cfg", d.path() / "knuffix.cfg");
       },
       {{"dotfiles", "folder"}, {"dotfiles/knuffix.cfg", "file " + old}, {"knuffix.cfg", "link dotfiles/knuffix.cfg"}},
       kFailed, {{platform::FileFault::Kind::kWrite, 3, "KNUFFIX.CFG"}}},
  };
  for (const Case& c : cases) {
    platform::MachineConfig machine;
    machine.fileFaults = c.faults;
    Fixture f(machine);
    c.make(f.dir);
    f.file.SaveSettings(Settings{});
    EXPECT_EQ(f.host.Lines().back(), c.message) << c.what;
    Contents expected;
    // A copy, because (dir) is replaced in it while the case itself is const.
    for (auto [name, content] : c.after) {
      if (size_t at = content.find("(dir)"); at != std::string::npos) content.replace(at, 5, f.dir.str());
      expected[name] = content;
    }
    // Comparing the whole folder also catches a leftover knuffix.new or a stray second file, which
    // a look at knuffix.cfg alone would miss.
    EXPECT_EQ(FolderContents(f.dir.path()), expected) << c.what;
  }
}

}  // namespace
}  // namespace knuffix::shell
