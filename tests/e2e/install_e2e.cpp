// The installer as built into build/dist, run headless with the DOS drives
// mapped to fresh temporary folders: whole installations with the real
// KNUARJ.EXE, the new path, Esc at each choice and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/run.h"
#include "support/small_disk.h"
#include "support/test_board.h"

#ifdef KNUFFIX_DIST_DIR
namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;
// The installer is started from this folder, which is also its default current folder. It looks
// for KNUARJ.EXE in the current folder, so the default run finds it.
const fs::path kDist = KNUFFIX_DIST_DIR;

const std::string kStartHint = "\"knuffix\" [RETURN] tippen, um \"Knuffix\" zu starten,";
const std::string kReadmeHint = "\"readme\" [RETURN] tippen, um die README.DOC-Datei zu lesen.";
// Heads the failures that the installer reports itself. The tests search for it joined by one line
// end to the reason, so no other output may come between the two.
const std::string kFailed = "Ein Fehler ist aufgetreten. Bitte führen Sie INSTALL erneut aus !";

// One simulated machine. Run may be called again on the same object and then meets whatever the
// earlier run left on C:, which is how installing over an old installation is tested.
struct Installation {
  testing::TempDir c;  // drive C:
  testing::TempDir work;  // the script and the captures
  // A test that needs the archive to be missing points this at an empty folder.
  std::string startIn = kDist.string();

  // Each event a tenth of a second after the one before.
  RunResult Run(const std::vector<std::string>& events, const std::string& drives = "") {
    std::string script;
    // {"key enter", "quit"} becomes "100 key enter" and "200 quit", one per line; i + 1 keeps the
    // first event off time 0.
    for (size_t i = 0; i < events.size(); ++i) script += std::to_string((i + 1) * 100) + " " + events[i] + "\n";
    work.Write("script.txt", script);
    RunOptions o;
    o.cwd = startIn;
    // Without a mapping of its own a run gets only C:, on this object's folder. The tests with a
    // small disk pass theirs, and c then stays unused.
    o.env = {{"KNUFFIX_INPUT", (work.path() / "script.txt").string()},
             {"KNUFFIX_CAPTURE", (work.path() / "cap").string()},
             {"KNUFFIX_DRIVES", drives.empty() ? "C=" + c.str() : drives},
             {"KNUFFIX_LIMIT", "30"}};
    // A KNUFFIX_MACHINE set in the caller's shell would otherwise change the simulated machine.
    o.unset = {"KNUFFIX_MACHINE"};
    return e2e::Run((kDist / "install").string(), o);
  }
  // The name is the word after "capture" in an event, so "capture confirm" is read back with
  // Capture("confirm").
  std::string Capture(const std::string& name) { return work.Read("cap/" + name + ".txt"); }
};

// One Enter each for the welcome, the drive, the confirmation, the unpacking and the closing
// window.
const std::vector<std::string> kAllOk = {"key enter", "key enter", "key enter", "key enter", "key enter"};

// The hints must be the very last output, not just appear in it. The size is compared first
// because the unsigned subtraction would wrap for output shorter than the tail, and compare would
// throw on such a position.
bool EndsWithTheHints(const RunResult& r) {
  const std::string tail = "\n" + kStartHint + "\n" + kReadmeHint + "\n\n";
  return r.out.size() >= tail.size() && r.out.compare(r.out.size() - tail.size(), tail.size(), tail) == 0;
}

void ExpectGameTree(const fs::path& folder) {
  for (const char* name : {"knuffix", "knuffix2", "pxfedit", "pxfconv", "SOUNDS", "GRAPHICS", "MOVIE", "README.DOC",
                           "README.TXT", "readme"})
    EXPECT_TRUE(fs::exists(folder / name)) << folder / name;
  EXPECT_FALSE(fs::exists(folder / "KNUARJ.EXE"));
}

TEST(InstallE2e, AWholeInstallationThenTheGameStartsFromItsFolderAndInstallingAgainWorks) {
  Installation inst;
  // Each capture stands before the Enter that answers its window: the welcome is the first choice,
  // the confirmation the third and the closing window the fifth.
  std::vector<std::string> events = {"capture welcome", "key enter", "key enter", "capture confirm",
                                     "key enter", "key enter", "capture finished", "key enter"};
  RunResult r = inst.Run(events);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path folder = inst.c.path() / "KNUFFIX";
  ExpectGameTree(folder);
  // A failure prints only the last 400 characters; the condition keeps the subtraction from
  // wrapping when there are fewer.
  EXPECT_TRUE(EndsWithTheHints(r)) << r.out.substr(r.out.size() > 400 ? r.out.size() - 400 : 0);
  EXPECT_NE(inst.Capture("welcome").find("Dieses Programm installiert \"Knuffix\" auf"), std::string::npos);
  // The box edge before the path and the blank after it make sure that the field holds exactly
  // C:\KNUFFIX and nothing longer.
  EXPECT_NE(inst.Capture("confirm").find("║ C:\\KNUFFIX "), std::string::npos) << inst.Capture("confirm");
  EXPECT_NE(inst.Capture("finished").find("\"Knuffix\" wurde erfolgreich installiert."), std::string::npos);

  // The installed game runs its start-up from there on to the intro (a
  // graphics screen), and at the quit request its shutdown, which writes
  // knuffix.cfg into that folder.
  testing::TempDir script, shots;
  script.Write("s.txt", "1500 capture intro\n1600 quit\n");
  RunOptions game;
  game.cwd = folder.string();
  game.env = {{"KNUFFIX_INPUT", (script.path() / "s.txt").string()}, {"KNUFFIX_CAPTURE", shots.str()},
              {"KNUFFIX_LIMIT", "60"}};
  // The installed game has to manage with its own folder, so a drive mapping, sound card entry or
  // machine description from outside must not reach it.
  game.unset = {"BLASTER", "KNUFFIX_MACHINE", "KNUFFIX_DRIVES"};
  RunResult played = e2e::Run((folder / "knuffix").string(), game);
  EXPECT_EQ(played.exitCode, 0) << played.out << played.err;
  EXPECT_NE(played.out.find("Lade Grafiken...\nStarte Knuffix...\n"), std::string::npos) << played.out;
  // Text screens are captured as .txt and graphics screens as .png, so the extension already tells
  // that the game has left text mode.
  EXPECT_TRUE(fs::exists(shots.path() / "intro.png")) << played.out;
  EXPECT_NE(played.out.find("Knuffix erfolgreich beendet."), std::string::npos) << played.out;
  EXPECT_TRUE(fs::exists(folder / "knuffix.cfg"));

  // The same object again, so the target folder now exists and holds the game and its knuffix.cfg.
  RunResult again = inst.Run(kAllOk);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(EndsWithTheHints(again));
  ExpectGameTree(folder);
}

TEST(InstallE2e, TheNewPathMakesOnlyItsLastFolder) {
  // The first two Enters reach the confirmation. Down and Enter there choose to type another path,
  // and the Enter after the text brings the confirmation back, where it is captured. The last
  // three accept it, the unpacking and the closing window.
  auto typed = [](const std::string& path) {
    return std::vector<std::string>{"key enter", "key enter", "key down", "key enter", "text \"" + path + "\"",
                                    "key enter", "capture confirm", "key enter", "key enter", "key enter"};
  };
  Installation with;
  fs::create_directory(with.c.path() / "SPIELE");
  // Two layers of escapes: the C++ literal puts doubled backslashes into the script, and the
  // script's quoted text halves them again, so \SPIELE\KNUFFIX is typed.
  RunResult r = with.Run(typed("\\\\SPIELE\\\\KNUFFIX"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(with.Capture("confirm").find("C:\\\\SPIELE\\KNUFFIX"), std::string::npos) << with.Capture("confirm");
  ExpectGameTree(with.c.path() / "SPIELE" / "KNUFFIX");

  Installation without;
  RunResult failed = without.Run(typed("SPIELE\\\\KNUFFIX\\\\"));
  // Failures that the installer reports itself also end with 0, so only the message tells them
  // from success.
  EXPECT_EQ(failed.exitCode, 0);
  EXPECT_NE(failed.out.find(kFailed + "\nZieldatei konnte nicht geöffnet werden.\n"), std::string::npos)
      << failed.out;
  EXPECT_FALSE(fs::exists(without.c.path() / "SPIELE"));
}

TEST(InstallE2e, EscAtEachChoiceCancelsButAtTheLastOkItEndsNormally) {
  struct Case {
    const char* choice;
    int enters;  // keys before the Esc
  };
  // The archive is copied between the confirmation and the unpacking, so only the case with three
  // Enters expects KNUARJ.EXE on C:.
  for (const Case& c : {Case{"welcome", 0}, Case{"drive", 1}, Case{"confirmation", 2}, Case{"unpack", 3}}) {
    Installation inst;
    std::vector<std::string> events(size_t(c.enters), "key enter");
    events.push_back("key esc");
    RunResult r = inst.Run(events);
    EXPECT_EQ(r.exitCode, 0) << c.choice;
    EXPECT_NE(r.out.find(kFailed + "\nAbbruch durch Anwender.\n"), std::string::npos) << c.choice << r.out;
    // Nothing already copied is removed.
    EXPECT_EQ(fs::exists(inst.c.path() / "KNUFFIX" / "KNUARJ.EXE"), c.enters == 3) << c.choice;
  }
  Installation inst;
  // The Esc falls on the closing window, when the game is already unpacked and nothing is left to
  // cancel.
  RunResult r = inst.Run({"key enter", "key enter", "key enter", "key enter", "key esc"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(EndsWithTheHints(r));
  ExpectGameTree(inst.c.path() / "KNUFFIX");
}

TEST(InstallE2e, AClosedWindowCancelsLikeEsc) {
  Installation inst;
  RunResult r = inst.Run({"key enter", "quit"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find(kFailed + "\nAbbruch durch Anwender.\n"), std::string::npos) << r.out;
}

TEST(InstallE2e, AMissingArchiveOrAnUnmappedDriveEndsWithItsMessage) {
  Installation missing;
  testing::TempDir empty;
  // The program itself still comes from kDist; only its current folder changes, and that is where
  // the archive is sought.
  missing.startIn = empty.str();
  RunResult r = missing.Run(kAllOk);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find(kFailed + "\nQuelldatei konnte nicht geöffnet werden.\n"), std::string::npos) << r.out;

  Installation unmapped;  // D: is chosen, and only C: exists
  RunResult d = unmapped.Run({"key enter", "key down", "key enter", "key enter", "key enter"});
  EXPECT_EQ(d.exitCode, 0);
  EXPECT_NE(d.out.find(kFailed + "\nZieldatei konnte nicht geöffnet werden.\n"), std::string::npos) << d.out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool AnyTemporaryLeft(const fs::path& folder) {
  // rfind with position 0 can match only at the start of the name, so this is a test for a prefix.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().rfind(".knuarj-", 0) == 0) return true;
  return false;
}

TEST(InstallE2e, OnAFullDiskAnUpdateKeepsTheOldInstallationAndTheArchiveForAnotherTry) {
  testing::SmallDisk disk(256u << 20);
  KNUFFIX_NEED_DISK(disk);
  Installation inst;
  const std::string drives = "C=" + disk.path().string();
  // Free space before and after the first installation gives what the game really takes on this
  // disk; the archive is deleted again by then and does not count.
  const uint64_t freeAtFirst = disk.FreeBytes();
  ASSERT_EQ(inst.Run(kAllOk, drives).exitCode, 0);
  const fs::path folder = disk.path() / "KNUFFIX";
  ExpectGameTree(folder);
  const uint64_t game = freeAtFirst - disk.FreeBytes();
  const std::string program = ReadFile(folder / "knuffix");

  // Room for the archive beside the game, but not for a second copy of the game.
  const uint64_t archive = fs::file_size(kDist / "KNUARJ.EXE");
  // With an archive of 40 MB and a game of 60 MB, say, 70 MB stay free: the archive fits, and the
  // 30 MB left are half of what unpacking needs.
  const uint64_t keepFree = archive + game / 2;
  // Also guards the unsigned subtraction that sets the filler's size.
  ASSERT_GT(disk.FreeBytes(), keepFree);
  {
    // The block around the stream closes it, so everything is on the disk before the installer
    // runs.
    std::ofstream filler(disk.path() / "filler", std::ios::binary);
    const std::string megabyte(1 << 20, 'f');
    for (uint64_t left = disk.FreeBytes() - keepFree; left > 0;) {
      // The last piece may be shorter: 2.5 MB left are written as 1, 1 and 0.5 MB.
      const uint64_t piece = std::min<uint64_t>(left, megabyte.size());
      filler.write(megabyte.data(), std::streamsize(piece));
      left -= piece;
    }
  }
  RunResult update = inst.Run(kAllOk, drives);
  EXPECT_EQ(update.exitCode, 0);
  EXPECT_NE(update.out.find(kFailed + "\nDie Daten konnten nicht entpackt werden.\n"), std::string::npos) << update.out;
  EXPECT_NE(update.err.find("KNUARJ: Zu wenig Platz im Zielordner"), std::string::npos) << update.err;
  EXPECT_FALSE(EndsWithTheHints(update));
  // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both binaries on a failure.
  EXPECT_TRUE(ReadFile(folder / "knuffix") == program) << "the old game is whole";
  EXPECT_TRUE(fs::exists(folder / "KNUARJ.EXE")) << "the archive stays for another try";
  EXPECT_FALSE(AnyTemporaryLeft(disk.path()));

  // With room again, installing again works.
  fs::remove(disk.path() / "filler");
  RunResult again = inst.Run(kAllOk, drives);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(EndsWithTheHints(again));
  ExpectGameTree(folder);
}

TEST(InstallE2e, ADiskTooSmallForTheArchiveEndsTheCopyAndLeavesNoPartOfIt) {
  testing::SmallDisk disk(fs::file_size(kDist / "KNUARJ.EXE") / 2);
  KNUFFIX_NEED_DISK(disk);
  Installation inst;
  RunResult r = inst.Run(kAllOk, "C=" + disk.path().string());
  // A write error during the copy ends the program with code 101, unlike the failures above that
  // end with 0.
  EXPECT_EQ(r.exitCode, 101);
  EXPECT_NE(r.out.find("Fehler beim Schreiben von C:\\KNUFFIX\\KNUARJ.EXE.\nRuntime error 101 at 0000:0000."),
            std::string::npos)
      << r.out.substr(r.out.size() > 300 ? r.out.size() - 300 : 0);
  // The new folder itself stays, but the half-written archive in it must be deleted.
  EXPECT_TRUE(fs::is_empty(disk.path() / "KNUFFIX"));
}

}  // namespace
}  // namespace knuffix::e2e
#endif
