// The installation sequence on a board with drive C: in a temporary folder
// and a small stand-in for the archive (a shell script named KNUARJ.EXE),
// checked on the text screen's cells and on the files left behind.
#include "installer/installer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "installer/screen_cells.h"
#include "platform/dos/cp437.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::installer {
namespace {

namespace fs = std::filesystem;
using testing::Cell;
using testing::CellAt;
using testing::kEsc;
using testing::Key;
using testing::kDown;
using testing::kEnter;
using testing::TextAt;

// Unpacks "the game": one file in the folder it runs in.
const std::string kStandInArchive = "#!/bin/sh\necho entpackt > README.DOC\n";

// Keeps the progress bar's rows each time its percentage has been written.
class ProgressHost : public knuffix::testing::RecordingHost {
 public:
  // A step is sampled when a text ending in '%' comes out, so the percentage has to be the last
  // thing the progress display writes; frame and blocks must be on the screen by then.
  void TextOutput(std::string_view text, uint8_t attribute) override {
    RecordingHost::TextOutput(text, attribute);
    if (board && !text.empty() && text.back() == '%') {
      std::vector<testing::Cell> row;
      // 57 cells: the frame at columns 12 and 68 with 55 cells of bar between them. In the stored
      // row, index 0 and 56 are the frame and index n is bar cell n.
      for (int column = 12; column <= 68; ++column) row.push_back(CellAt(*board, column, 14));
      bars.push_back(row);
      labels.push_back(TextAt(*board, 37, 13, 5));
    }
  }
  // Null until Rig has built the board, because the host has to exist first; output up to then is
  // passed on but not sampled.
  platform::Board* board = nullptr;
  // Grows in step with labels: entry i of both belongs to the same percentage.
  std::vector<std::vector<testing::Cell>> bars;
  std::vector<std::string> labels;
};

struct Rig {
  explicit Rig(platform::MachineConfig machine = {})
      : board(knuffix::testing::MakeBoard(machine, c.str(), {}, &host)), installer(*board) {
    host.board = board.get();
    installer.windows.InitTextWindows();
  }
  // The order of these members matters: the board is built from the folder and the host, the
  // installer from the board, and they are destroyed in reverse.
  knuffix::testing::TempDir c;
  ProgressHost host;
  std::unique_ptr<platform::Board> board;
  Installer installer;
  // Puts the keys on the virtual clock first, then runs the installer until the program ends, and
  // gives back its exit code.
  int Run(const std::vector<Key>& keys) {
    testing::FeedKeys(*board, keys);
    return knuffix::testing::RunAsProgram(*board, [&] { installer.Main(); });
  }
  // A row of the screen as UTF-8, without its trailing blanks.
  std::string Row(int row) {
    std::string text = TextAt(*board, 1, row, 80);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // goes and the row compares equal to "".
    text.erase(text.find_last_not_of(' ') + 1);
    // Converted after the reading, so that 80 counts cells and not UTF-8 bytes, and umlauts
    // compare with the literals in the tests.
    return platform::Utf8FromCp437(text);
  }
};

TEST(InstallerCopy, ProgressBarAfterEachPiece) {
  struct Case {
    size_t size;
    std::vector<std::string> labels;
    std::vector<int> fullCells;
  };
  // The label centred over the bar's 55 cells, from column 12 + (55 - length) / 2 on.
  const std::string kZero = "\xCD" "0%\xCD\xCD", kHalf = "\xCD" "50%\xCD", kWhole = "100%\xCD";
  // Half of 55 cells is 27.5, and 28 are expected full. "0%" and "50%" start at 12 + 26 = 38,
  // "100%" at 12 + 25 = 37, so the five cells read from column 37 begin with a frame line in the
  // first two. An empty source still draws its bar once.
  for (const Case& c : {Case{10240, {kZero, kHalf, kWhole}, {0, 28, 55}}, Case{0, {kZero}, {0}}}) {
    Rig s;
    const std::string bytes(c.size, 'k');
    s.c.Write("QUELLE.BIN", bytes);
    // Away from the bar and its label, so that finding the cursor here again shows it was put
    // back.
    s.board->crt.GotoXY(5, 7);
    s.installer.CopyFile("C:\\QUELLE.BIN", "C:\\ZIEL.BIN", false);
    EXPECT_EQ(s.c.Read("ZIEL.BIN"), bytes);
    // ASSERT, because the loop below takes the bars by the index of the expected labels.
    ASSERT_EQ(s.host.labels, c.labels) << c.size;
    for (size_t i = 0; i < c.labels.size(); ++i) {
      const auto& bar = s.host.bars[i];
      EXPECT_EQ(bar.front().character, boxchar::kVertical);
      EXPECT_EQ(bar.back().character, boxchar::kVertical);
      for (int cell = 1; cell <= 55; ++cell) {
        uint8_t expected = cell <= c.fullCells[i] ? boxchar::kFullBlock : boxchar::kLightShade;
        EXPECT_EQ(bar[size_t(cell)].character, expected) << c.size << " piece " << i << " cell " << cell;
        EXPECT_EQ(bar[size_t(cell)].attribute, 0x7F);
      }
    }
    EXPECT_EQ(s.board->crt.WhereX(), 5) << "cursor restored";
    EXPECT_EQ(s.board->crt.WhereY(), 7);
    EXPECT_EQ(s.board->crt.TextAttr(), 0x07);
  }
}

// True as third argument keeps what the target holds and puts the source behind it; with false the
// target ends up equal to the source.
TEST(InstallerCopy, AppendingAddsToTheEndOfTheTarget) {
  Rig s;
  s.c.Write("A.BIN", "Ende");
  s.c.Write("B.BIN", "Anfang-");
  s.installer.CopyFile("C:\\A.BIN", "C:\\B.BIN", true);
  EXPECT_EQ(s.c.Read("B.BIN"), "Anfang-Ende");
}

// The five Enters answer the welcome screen, drive C:, "Ja" to the folder, the unpacking and the
// final message. The script writes to a relative name, so README.DOC in KNUFFIX shows that the
// archive ran with the target as its current folder.
TEST(InstallerRun, AWholeInstallationEndsOnTheStartScreenWithTheHints) {
  Rig s;
  s.c.Write("KNUARJ.EXE", kStandInArchive);
  // The DOS screen the installer was started from, the cursor below it.
  s.board->crt.WriteLn("C:\\>install");
  // Row 1 holds the prompt and the cursor stands in row 2. The closing text starts there: a blank
  // row, the hints in rows 3 and 4, another blank row.
  const std::string before = s.Row(1);
  EXPECT_EQ(s.Run({kEnter, kEnter, kEnter, kEnter, kEnter}), 0);
  EXPECT_EQ(s.c.Read("KNUFFIX/README.DOC"), "entpackt\n");
  EXPECT_FALSE(fs::exists(s.c.path() / "KNUFFIX" / "KNUARJ.EXE"));
  EXPECT_EQ(s.Row(1), before);
  EXPECT_EQ(s.Row(2), "") << "an empty line at the saved cursor";
  EXPECT_EQ(s.Row(3), "\"knuffix\" [RETURN] tippen, um \"Knuffix\" zu starten,");
  EXPECT_EQ(s.Row(4), "\"readme\" [RETURN] tippen, um die README.DOC-Datei zu lesen.");
  EXPECT_EQ(s.Row(5), "");
  EXPECT_EQ(CellAt(*s.board, 1, 3).attribute, 0x07);
  EXPECT_EQ(s.board->bios.CursorShape(), 0x0607) << "the cursor shown again";
}

TEST(InstallerRun, TheWelcomeScreenStandsOnTheBackgroundInItsColours) {
  Rig s;
  s.c.Write("KNUARJ.EXE", kStandInArchive);
  struct Seen {
    int column, row;
    Cell cell;
  };
  // What the welcome screen shows while it waits for its "Ok!".
  const std::vector<std::pair<int, int>> where = {{1, 1},  {2, 1},  {77, 3}, {78, 1}, {79, 4}, {80, 4},
                                                  {1, 25}, {80, 25}, {10, 7}, {70, 15}, {71, 8},
                                                  {72, 16}, {12, 9}, {35, 18}, {36, 19}};
  std::vector<Seen> seen;
  std::string banner, titleLine, welcomeTitle;
  int cursorX = 0, cursorY = 0;
  uint16_t cursorShape = 0;
  // The cells are gathered in the callback, ahead of Esc, because the welcome screen is gone once
  // Main returns.
  testing::FeedKeys(*s.board, {kEsc}, [&](size_t) {
    for (auto [column, row] : where) seen.push_back({column, row, CellAt(*s.board, column, row)});
    banner = TextAt(*s.board, 28, 2, 22);
    titleLine = s.Row(25);
    welcomeTitle = TextAt(*s.board, 28, 7, 24);
    cursorX = s.board->crt.WhereX();
    cursorY = s.board->crt.WhereY();
    cursorShape = s.board->bios.CursorShape();
  });
  EXPECT_EQ(knuffix::testing::RunAsProgram(*s.board, [&] { s.installer.Main(); }), 0);
  // In the order of the positions above. The banner spans columns 2 to 77 and rows 1 to 3, so
  // (78,1) lies above its shadow and (80,4) right of it, while (79,4) keeps the background's
  // character and changes only its attribute.
  const std::vector<std::pair<uint8_t, uint8_t>> expected = {
      {0xB0, 0x71}, {boxchar::kTopLeft, 0x4F}, {boxchar::kBottomRight, 0x4F}, {0xB0, 0x71},
      {0xB0, 0x07},  // the banner's shadow, one row below and two columns right
      {0xB0, 0x71}, {' ', 0x1E}, {' ', 0x1E}, {boxchar::kTopLeft, 0x7F}, {boxchar::kBottomRight, 0x7F},
      {0xB0, 0x07}, {0xB0, 0x07}, {'D', 0x7F}, {boxchar::kTopLeft, 0x4F}, {'O', 0x1F}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].cell.character, expected[i].first) << seen[i].column << "," << seen[i].row;
    EXPECT_EQ(seen[i].cell.attribute, expected[i].second) << seen[i].column << "," << seen[i].row;
  }
  EXPECT_EQ(banner, "\"Knuffix\" Installation");
  EXPECT_EQ(welcomeTitle, " \"Knuffix\" Installation ");
  EXPECT_NE(titleLine.find("1.9"), std::string::npos) << titleLine;
  EXPECT_EQ(cursorX, 80);
  EXPECT_EQ(cursorY, 25);
  EXPECT_EQ(cursorShape, 0x2020) << "the cursor hidden";
  // Esc is a regular way out: the exit code is 0 and a message takes the place of the hints.
  EXPECT_EQ(s.Row(2), "Abbruch durch Anwender.");
}

TEST(InstallerRun, ANewPathGetsItsLeadingAndTrailingBackslash) {
  struct Case {
    std::string typed;
    bool spielePresent;
    bool installed;
  };
  for (const Case& c : {Case{"\\SPIELE\\KNUFFIX", true, true}, Case{"SPIELE\\KNUFFIX\\", true, true},
                        Case{"\\SPIELE\\KNUFFIX", false, false}, Case{"SPIELE\\KNUFFIX\\", false, false}}) {
    Rig s;
    s.c.Write("KNUARJ.EXE", kStandInArchive);
    if (c.spielePresent) fs::create_directory(s.c.path() / "SPIELE");
    std::vector<Key> keys = {kEnter, kEnter, kDown, kEnter};  // welcome, C:, "Nein"
    for (Key k : testing::Typed(c.typed)) keys.push_back(k);
    // Fed in every case; where the target cannot be opened the run ends before the last ones are
    // needed.
    keys.insert(keys.end(), {kEnter, kEnter, kEnter, kEnter});  // the line, "Ja", unpack, final
    EXPECT_EQ(s.Run(keys), 0);
    EXPECT_EQ(s.installer.targetDir, "C:\\SPIELE\\KNUFFIX\\") << c.typed;
    EXPECT_EQ(fs::exists(s.c.path() / "SPIELE" / "KNUFFIX" / "README.DOC"), c.installed) << c.typed;
    if (!c.installed) {
      EXPECT_EQ(s.Row(1), "Ein Fehler ist aufgetreten. Bitte führen Sie INSTALL erneut aus !");
      EXPECT_EQ(CellAt(*s.board, 1, 1).attribute, 0x4F);
      EXPECT_EQ(s.Row(2), "Zieldatei konnte nicht geöffnet werden.");
    }
  }
}

TEST(InstallerRun, FailuresWhileCopyingOrDeletingNameWhatFailedAndKeepWhatIsThere) {
  using Fault = platform::FileFault;
  // Two pieces and a little more, so a fault can strike after the first.
  const std::string archive = kStandInArchive + "# " + std::string(6000, '-') + "\n";
  // The archive is 37 + 2 + 6000 + 1 = 6040 bytes long, so faults at 5120 and at 6000 both strike
  // before its end. The dashes stand behind a '#', so the shell skips them when the archive does
  // run.
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    std::string extraScript;
    // The program's exit code, which is also the number in the runtime error line.
    int code;
    std::string line;
    bool copyFails;  // then the copy's part is gone and the archive already there is kept
  };
  const Case cases[] = {
      {"read", {{Fault::Kind::kRead, 5120, "KNUARJ.EXE"}}, "", Installer::kDiskReadError,
       "Fehler beim Lesen von C:\\KNUARJ.EXE.", true},
      {"write", {{Fault::Kind::kWrite, 5120, ""}}, "", Installer::kDiskWriteError,
       "Fehler beim Schreiben von C:\\KNUFFIX\\KNUARJ.EXE.", true},
      {"full disk", {{Fault::Kind::kFull, 6000, ""}}, "", Installer::kDiskWriteError,
       "Fehler beim Schreiben von C:\\KNUFFIX\\KNUARJ.EXE.", true},
      // The archive takes itself away, so the deletion finds nothing.
      {"delete", {}, "rm KNUARJ.EXE\n", 2, "KNUARJ.EXE konnte nicht gelöscht werden.", false},
  };
  for (const Case& c : cases) {
    platform::MachineConfig machine;
    // Has to be set before the board is built from this configuration.
    machine.fileFaults = c.faults;
    Rig s(machine);
    s.c.Write("KNUARJ.EXE", archive + c.extraScript);
    if (c.copyFails) s.c.Write("KNUFFIX/KNUARJ.EXE", "vom letzten Mal");
    EXPECT_EQ(s.Run({kEnter, kEnter, kEnter, kEnter, kEnter}), c.code) << c.what;
    EXPECT_EQ(s.Row(1), c.line) << c.what;
    EXPECT_EQ(s.Row(2), "Runtime error " + std::to_string(c.code) + " at 0000:0000.") << c.what;
    if (c.copyFails) {
      EXPECT_EQ(s.c.Read("KNUFFIX/KNUARJ.EXE"), "vom letzten Mal") << c.what;
      // Counting the entries finds a partial copy under whatever name it was given: only the old
      // archive may be there.
      EXPECT_EQ(std::distance(fs::directory_iterator(s.c.path() / "KNUFFIX"), {}), 1) << c.what;
    } else {
      EXPECT_EQ(s.c.Read("KNUFFIX/README.DOC"), "entpackt\n") << "the unpacked game stays";
    }
  }
}

TEST(InstallerCopy, ALinkUnderTheDestinationsNameIsReplacedNotWrittenThrough) {
  Rig s;
  s.c.Write("KNUARJ.EXE", "neu");
  // Both its text and its execute right are checked later, since a copy made through the link
  // could change either.
  const fs::path outside = s.c.Write("DRAUSSEN/opfer", "bleibt");
  fs::create_directory(s.c.path() / "KNUFFIX");
  fs::create_symlink(outside, s.c.path() / "KNUFFIX" / "KNUARJ.EXE");
  // Opening the existing name for writing would follow the link and overwrite opfer, so the name
  // has to receive a file of its own.
  s.installer.CopyFile("C:\\KNUARJ.EXE", "C:\\KNUFFIX\\KNUARJ.EXE", false);
  EXPECT_EQ(s.c.Read("DRAUSSEN/opfer"), "bleibt");
  EXPECT_NE(access(outside.c_str(), X_OK), 0) << "the link's target is not made a program";
  EXPECT_FALSE(fs::is_symlink(s.c.path() / "KNUFFIX" / "KNUARJ.EXE"));
  EXPECT_EQ(s.c.Read("KNUFFIX/KNUARJ.EXE"), "neu");
  EXPECT_EQ(access((s.c.path() / "KNUFFIX" / "KNUARJ.EXE").c_str(), X_OK), 0) << "a program DOS can run";
  EXPECT_EQ(std::distance(fs::directory_iterator(s.c.path() / "KNUFFIX"), {}), 1);
}

TEST(InstallerCopy, CtrlCOrAClosedWindowStopsTheCopyBetweenTwoPiecesAndRemovesItsPart) {
  // Long enough for the copy to be still under way when the interruption comes.
  const std::string archive(200 * Installer::kCopyPiece, 'k');
  struct Case {
    const char* how;
    std::function<void(platform::Board&)> interrupt;
  };
  const Case cases[] = {
      {"window closed", [](platform::Board& b) { b.RequestQuit(); }},
      {"Ctrl+C", [](platform::Board& b) { b.RequestSignalExit(128 + SIGINT); }},
  };
  for (const Case& c : cases) {
    Rig s;
    s.c.Write("KNUARJ.EXE", archive);
    s.c.Write("KNUFFIX/KNUARJ.EXE", "vom letzten Mal");
    // The third Enter ("Ja") starts the copy; a few pieces later the user interrupts.
    testing::FeedKeys(*s.board, {kEnter, kEnter, kEnter}, [&](size_t key) {
      // Index 2 is the third key. With 1'000'000 units to the millisecond this is 0.2 ms later,
      // after the Enter has started the copy. The references stay valid because the run ends
      // within the same pass of the loop.
      if (key == 2) s.board->sched.At(s.board->Now() + 200'000, [&] { c.interrupt(*s.board); });
    });
    // Both ways end with 0, even though Ctrl+C asks for 128 + SIGINT.
    EXPECT_EQ(knuffix::testing::RunAsProgram(*s.board, [&] { s.installer.Main(); }), 0) << c.how;
    EXPECT_EQ(s.Row(2), "Abbruch durch Anwender.") << c.how;
    ASSERT_FALSE(s.host.labels.empty());
    EXPECT_NE(s.host.labels.back(), "100%\xCD") << c.how << ": stopped on the way";
    // Compared inside EXPECT_TRUE, so that a failure does not print a text of up to 200 pieces.
    EXPECT_TRUE(s.c.Read("KNUFFIX/KNUARJ.EXE") == "vom letzten Mal") << c.how;
    EXPECT_EQ(std::distance(fs::directory_iterator(s.c.path() / "KNUFFIX"), {}), 1) << c.how;
  }
}

TEST(InstallerRun, AnArchiveDosCannotRunEndsWithItsErrorNumber) {
  Rig s;
  // Neither a script nor a program, so starting it fails. 11 is the DOS number for a wrong format;
  // it becomes the exit code and stands in the message, and the copied archive is kept.
  s.c.Write("KNUARJ.EXE", std::string("\x7F" "kein Programm", 14));
  EXPECT_EQ(s.Run({kEnter, kEnter, kEnter, kEnter, kEnter}), 11);
  EXPECT_EQ(s.Row(1), "Dos error #11");
  EXPECT_TRUE(fs::exists(s.c.path() / "KNUFFIX" / "KNUARJ.EXE"));
}

TEST(InstallerRun, AnArchiveThatEndsInFailureIsReportedAndKept) {
  // Damaged, refused, no room, and a kill: what the archive says on ending.
  for (const char* ending : {"exit 2", "exit 3", "exit 1", "kill -TERM $$"}) {
    Rig s;
    const std::string archive = kStandInArchive + ending + "\n";
    s.c.Write("KNUARJ.EXE", archive);
    bool finishedShown = false;
    // Looks at row 10 ahead of each key, since a success message would no longer be on the screen
    // after the run.
    testing::FeedKeys(*s.board, {kEnter, kEnter, kEnter, kEnter, kEnter}, [&](size_t) {
      if (s.Row(10).find("erfolgreich installiert") != std::string::npos) finishedShown = true;
    });
    EXPECT_EQ(knuffix::testing::RunAsProgram(*s.board, [&] { s.installer.Main(); }), 0) << ending;
    EXPECT_EQ(s.Row(1), "Ein Fehler ist aufgetreten. Bitte führen Sie INSTALL erneut aus !") << ending;
    EXPECT_EQ(CellAt(*s.board, 1, 1).attribute, 0x4F);
    EXPECT_EQ(s.Row(2), "Die Daten konnten nicht entpackt werden.") << ending;
    EXPECT_FALSE(finishedShown) << ending;
    EXPECT_EQ(s.c.Read("KNUFFIX/KNUARJ.EXE"), archive) << ending << ": kept for another try";
  }
}

TEST(InstallerRun, AnEmptyPathInstallsIntoTheRootOfTheDriveNotTheFolderStartedFrom) {
  Rig s;
  s.c.Write("QUELLE/KNUARJ.EXE", kStandInArchive);
  // The archive is taken from the current folder, while the target must not depend on it: an empty
  // path read as a relative one would unpack into QUELLE.
  ASSERT_EQ(s.board->dos.ChangeDirectory("C:\\QUELLE"), platform::doserr::kOk);
  // Welcome, C:, "Nein", an empty line, "Ja", unpack, final.
  EXPECT_EQ(s.Run({kEnter, kEnter, kDown, kEnter, kEnter, kEnter, kEnter, kEnter}), 0);
  EXPECT_EQ(s.installer.targetDir, "C:\\");
  EXPECT_EQ(s.c.Read("README.DOC"), "entpackt\n");
  EXPECT_FALSE(fs::exists(s.c.path() / "KNUARJ.EXE")) << "the copy is unpacked and deleted";
  EXPECT_EQ(s.c.Read("QUELLE/KNUARJ.EXE"), kStandInArchive) << "the distribution keeps its archive";
  EXPECT_FALSE(fs::exists(s.c.path() / "QUELLE" / "README.DOC"));
  // Nothing was written before the start, so the saved cursor is in row 1 and the first hint in
  // row 2.
  EXPECT_EQ(s.Row(2), "\"knuffix\" [RETURN] tippen, um \"Knuffix\" zu starten,");
}

TEST(InstallerCursor, ShapeByTheVideoModeAndHiddenOff) {
  for (bool mono : {false, true}) {
    platform::MachineConfig machine;
    machine.mono = mono;
    Rig s(machine);
    s.installer.SetCursorVisible(true);
    EXPECT_EQ(s.board->bios.CursorShape(), mono ? 0x0C0D : 0x0607) << mono;
    s.installer.SetCursorVisible(false);
    EXPECT_EQ(s.board->bios.CursorShape(), 0x2020) << mono;
  }
}

}  // namespace
}  // namespace knuffix::installer
