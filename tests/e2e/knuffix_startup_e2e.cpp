// The game's text-mode start-up and shutdown, run as the real program in a
// copy of the game tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/run.h"
#include "e2e/startup_tree.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

using Lines = std::vector<std::string>;

// The explicit length is needed: without it the string would end at the first zero byte, after two
// characters.
const std::string kDefaults("\x3F\x46\x00\x04\x00\x4B\x00\x00\x00", 9);

// Both lines are padded with blanks to 79 columns: 33 + 12 + 34 and 22 + 35 + 22. The trailing
// blanks are part of the comparison.
Lines Banner() {
  return {std::string(33, ' ') + "Knuffix v1.2" + std::string(34, ' '),
          std::string(22, ' ') + "Das Rattenklopfen der Orvan-Studios" + std::string(22, ' ')};
}

// Lets an expected output be written as a sum of blocks in the order they are printed. The left
// side is a copy, so the shared constants stay unchanged.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Expected although Knuffix() removes BLASTER from the environment: with none given, the game
// still reports an entry with these values.
const Lines kCardFromBlaster = {"Suche SoundBlaster-Karte...", "   SET BLASTER Eintrag gefunden.",
                                "   Port:220h, IRQ:5, DMA:1", "   Versuche, Soundblaster zu initialisieren...",
                                "   Erfolgreich!", "Lade Soundeffekte..."};
const Lines kStarted = {"Lade Grafiken...", "Starte Knuffix..."};

// Ends with "Danke!", which the tests below take as the sign of a complete shutdown.
const Lines kClosing = ClosingText();

const char* kNotFound = "   Konfigurationsdatei nicht gefunden. Verwende Standardeinstellungen.";
const Lines kSaved = {"Schreibe knuffix.cfg...", "   knuffix.cfg erfolgreich gesichert."};

// Runs the game in the given folder, which needs CopyGameData first unless the run stops before
// the graphics are loaded.
RunResult Knuffix(const testing::TempDir& dir, std::vector<std::string> args = {},
                  std::map<std::string, std::string> env = {}) {
  RunOptions o;
  o.args = std::move(args);
  o.env = std::move(env);
  // Set after the caller's variables are taken over, so each run gets the quit request, whatever
  // env holds.
  o.env["KNUFFIX_INPUT"] = QuitScript();
  o.unset = {"BLASTER"};
  o.cwd = dir.str();
  return Run(KNUFFIX_KNUFFIX_BIN, o);
}

TEST(KnuffixStartUp, WithoutSettingsTheDefaultsAndAFreshSettingsFile) {
  testing::TempDir dir;
  CopyGameData(dir);
  RunResult first = Knuffix(dir);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.Lines(), (Banner() + Lines{"Initialisiere Flat-Mode...", "Lade knuffix.cfg...", kNotFound} +
                            kCardFromBlaster + kStarted + kSaved + kClosing));
  EXPECT_EQ(dir.Read("knuffix.cfg"), kDefaults);

  // The first run has left its knuffix.cfg, so the only difference now is that the "nicht
  // gefunden" line is gone. The file is written again with the same bytes.
  RunResult second = Knuffix(dir);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.Lines(), (Banner() + Lines{"Initialisiere Flat-Mode...", "Lade knuffix.cfg..."} +
                             kCardFromBlaster + kStarted + kSaved + kClosing));
  EXPECT_EQ(dir.Read("knuffix.cfg"), kDefaults);
}

TEST(KnuffixStartUp, HelpInAnyCaseStopsAfterTheHelpText) {
  const Lines help = {"",
                      "Parameter:  Funktion:",
                      std::string(77, '-'),
                      "   detect - Soundkarte hardwareseitig erkennen, SET BLASTER nicht",
                      "            verwenden",
                      "  nosound - Soundkarte nicht verwenden (falls der Rechner beim Start abstürtzt,",
                      "            diese Option versuchen)",
                      "     help - Diesen Hilfetext anzeigen"};
  // The three cases cover lower, mixed and upper case, and help as the first and as the second
  // word. Only the first element names its type, from which the list's type is deduced. No game
  // data is copied, as the help comes before any is needed.
  for (std::vector<std::string> args : {std::vector<std::string>{"help"}, {"HeLp", "detect"}, {"nosound", "HELP"}}) {
    testing::TempDir dir;
    RunResult r = Knuffix(dir, args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.Lines(), Banner() + help) << args[0];
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "knuffix.cfg"));
  }
  // A prefix character makes it an unknown word, which is ignored.
  for (const char* word : {"/help", "-help"}) {
    testing::TempDir dir;
    CopyGameData(dir);
    RunResult r = Knuffix(dir, {word});
    EXPECT_EQ(r.exitCode, 0);
    // Reaching the last line of the shutdown proves that the word did not stop the game.
    EXPECT_EQ(r.Lines().back(), "Danke!") << word;
  }
}

// --help and -h print the usage text of our own and --version the version,
// before anything starts; the game's own words stay its own.
TEST(KnuffixStartUp, DashedHelpAndVersionAnswerBeforeAnythingStarts) {
  for (const char* program : {KNUFFIX_KNUFFIX_BIN, KNUFFIX_PXFEDIT_BIN}) {
    const std::string name = std::filesystem::path(program).filename().string();
    // Empty for each program's first word, which stores its text; the second word's output must
    // then be the same.
    std::string usage;
    for (const char* word : {"--help", "-h"}) {
      testing::TempDir dir;
      RunOptions o;
      o.args = {word};
      o.cwd = dir.str();
      RunResult r = e2e::Run(program, o);
      EXPECT_EQ(r.exitCode, 0) << name << " " << word;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.rfind("Aufruf: " + name, 0), 0u) << r.out;
      for (const char* part : {"--version", "KNUFFIX_HOST=sdl|terminal|headless", "KNUFFIX_SCALE=fill|integer",
                               "KNUFFIX_FULLSCREEN=1", "knuffix.cfg", "$XDG_CONFIG_HOME/knuffix/window"})
        EXPECT_NE(r.out.find(part), std::string::npos) << name << " lacks " << part;
      // Compares two truths, so the word must be in the game's usage and must be missing from the
      // editor's.
      EXPECT_EQ(r.out.find("nosound") != std::string::npos, name == "knuffix") << r.out;
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << name;
      if (!usage.empty()) {
        EXPECT_EQ(r.out, usage);
      }
      usage = r.out;
    }
    RunOptions o;
    o.args = {"--version"};
    RunResult v = e2e::Run(program, o);
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.out, name + " 1.2\n");
  }
}

// Each case describes a machine through KNUFFIX_MACHINE and expects the whole output, so a line
// too many after the stop fails as well. Even the runs that stop early end with 0.
TEST(KnuffixStartUp, MachinesThatLackSomethingStopWithTheirMessage) {
  const std::string need = "Es werden mind. 5500 KB freier XMS-Speicher benötigt.";
  const Lines flat = {"Initialisiere Flat-Mode..."};
  struct Case {
    const char* machine;
    Lines expected;
  };
  // The order of the checks shows in the blocks: too little conventional memory is reported before
  // the flat mode is started, so conv=100 has no such line, while the XMS and V86 messages come
  // after it.
  std::vector<Case> cases = {
      {"xms=none", Banner() + flat +
                       Lines{"HIMEM.SYS  nicht gefunden.",
                             "Stellen Sie sicher, daß HIMEM.SYS in ihre CONFIG.SYS eingebunden ist."}},
      {"xmsver=0x0150", Banner() + flat +
                            Lines{"HIMEM.SYS  nicht gefunden.",
                                  "Stellen Sie sicher, daß HIMEM.SYS in ihre CONFIG.SYS eingebunden ist."}},
      {"v86=1", Banner() + flat +
                    Lines{"Der Prozessor befindet sich schon im V86-Modus.",
                          "Bitte starten Sie das System OHNE Speicher-Manager (z.B. EMM386.EXE)!",
                          "HIMEM.SYS wird allerdings benötigt."}},
      {"xms=5000", Banner() + flat + Lines{"Nicht genügend Speicher.", need, ""}},
      {"conv=100", Banner() + Lines{"Nicht genügend konventioneller Speicher.", "Es fehlen 29 KB Speicher.",
                                    "Entfernen Sie überflüssige TSR-Programme aus den Startdateien."}},
      {"conv=128",
       Banner() + flat + Lines{"Lade knuffix.cfg...", kNotFound} + kCardFromBlaster + kStarted + kSaved + kClosing},
      // Back in text mode without the saved screen or the settings.
      {"mouse=0", Banner() + flat + Lines{"Lade knuffix.cfg...", kNotFound} + kCardFromBlaster + kStarted +
                      Lines{"Um Knuffix spielen zu können, wird eine Microsoft-Kompatible Maus benötigt!"}},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    CopyGameData(dir);
    RunResult r = Knuffix(dir, {}, {{"KNUFFIX_MACHINE", c.machine}});
    EXPECT_EQ(r.exitCode, 0) << c.machine;
    EXPECT_EQ(r.Lines(), c.expected) << c.machine;
    // The settings are written on the way out, so the file exists exactly in those cases whose
    // output ends with the complete shutdown.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "knuffix.cfg"), c.expected.back() == "Danke!") << c.machine;
  }
}

TEST(KnuffixStartUp, ShortOrUnwritableSettingsFiles) {
  // Zero and five bytes of the nine: a file that is too short counts as not found, and the
  // shutdown replaces it with the full defaults.
  for (const std::string& content : {std::string(), kDefaults.substr(0, 5)}) {
    testing::TempDir dir;
    CopyGameData(dir);
    dir.Write("knuffix.cfg", content);
    RunResult r = Knuffix(dir);
    EXPECT_EQ(r.Lines()[4], kNotFound) << content.size();
    EXPECT_EQ(dir.Read("knuffix.cfg"), kDefaults);
  }
  // A folder named knuffix.cfg can be neither read nor replaced, even by root.
  testing::TempDir dir;
  CopyGameData(dir);
  std::filesystem::create_directory(dir.path() / "knuffix.cfg");
  RunResult r = Knuffix(dir);
  EXPECT_EQ(r.exitCode, 0);
  Lines lines = r.Lines();
  EXPECT_EQ(lines[4], kNotFound);
  auto failed = std::find(lines.begin(), lines.end(), "   Konnte knuffix.cfg nicht sichern. Schreibfehler.");
  // Must be an ASSERT: the lines below read the neighbours of this position, which do not exist
  // around end().
  ASSERT_NE(failed, lines.end());
  EXPECT_EQ(*(failed - 1), "Schreibe knuffix.cfg...");
  // The failed write does not break off the shutdown; the closing text follows directly.
  EXPECT_EQ(*(failed + 1), "Knuffix erfolgreich beendet.");
}

TEST(KnuffixStartUp, AReadOnlyFolderReportsTheWriteError) {
  testing::TempDir dir;
  CopyGameData(dir);
  // Done after the copying, which needs to write. Without the write right no new knuffix.cfg can
  // be made, while reading and entering the folder remain possible for the game data.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  RunResult r = Knuffix(dir);
  EXPECT_EQ(r.exitCode, 0);
  Lines lines = r.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "   Konnte knuffix.cfg nicht sichern. Schreibfehler."),
            lines.end());
}

}  // namespace
}  // namespace knuffix::e2e
