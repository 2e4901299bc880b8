// Resource loading: where every file of the data tree goes, and the lines
// each missing or damaged file ends the program with.
#include <gtest/gtest.h>

#include <functional>

#include "resource_tree.h"
#include "shell/knuffix.h"
#include "shell/resources_loader.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::shell::test {
namespace {

using Lines = std::vector<std::string>;

// Members are built in the order they are declared: the board needs the folder and the host, the
// game needs the board, and the loader works on the game's modules and fills `resources`. Moving
// loader above game or resources would hand it objects not yet built.
class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest()
      : board(testing::MakeBoard({}, dir.str(), {}, &host)),
        game(*board),
        loader(*board, game.flat, game.graphics, game.sound, game.archive, resources) {
    // The modules are set up by hand here instead of through Knuffix::Main. Sound is started too,
    // because the sample tests load through it, and the scratch buffer is in place before
    // LoadGraphics runs.
    game.flat.InitXms();
    game.graphics.InitGraphics();
    game.sound.InitSoundModule();
    game.archive.InitArchiveModule();
    game.flat.InitFlatMemory(Knuffix::kFlatPoolKb);
    EXPECT_TRUE(game.sound.InitSound(0x220, 5, 1));
    game.graphics.scratchBuffer = board->dos.GetMem(graphics::Graphics::kScratchSize);
  }

  // Runs `body` as the program would; true when it came back (no stop).
  bool Run(const std::function<void()>& body) {
    // Set only after body has run to its end, so a stop that leaves body early keeps it false. The
    // exit code alone would not show a failed load, since the tests below expect 0 for that as
    // well.
    bool returned = false;
    exitCode = testing::RunAsProgram(*board, [&] {
      body();
      returned = true;
    });
    return returned;
  }

  testing::TempDir dir;
  testing::RecordingHost host;
  std::unique_ptr<platform::Board> board;
  Knuffix game;
  Resources resources;
  ResourceLoader loader;
  int exitCode = -1;
};

TEST_F(ResourcesTest, ACompleteTreeFillsEveryTable) {
  WriteTree(dir);
  ASSERT_TRUE(Run([&] {
    loader.LoadSoundEffects();
    loader.LoadGraphics();
  }));
  EXPECT_TRUE(host.Lines().empty());
  for (const auto& s : resources.samples) EXPECT_GT(s.length, 0u);

  // Width = the slot in its library, height = the library.
  auto expectTable = [](std::span<const graphics::Picture> table, size_t from, size_t count, uint16_t height,
                        const char* what) {
    // Picture k of a library must land in slot from + k. With from = 20, picture 0 of koepfen.lib,
    // 1 wide and 6 high, belongs in slot 20 and picture 9 in slot 29.
    for (size_t k = 0; k < count; ++k) {
      EXPECT_EQ(table[from + k].width, k + 1) << what << " slot " << from + k;
      EXPECT_EQ(table[from + k].height, height) << what << " slot " << from + k;
    }
  };
  const Resources& r = resources;
  expectTable(r.optionPictures, 0, 30, 1, "option");
  expectTable(r.bgPictures, 0, 4, 2, "klopf");
  expectTable(r.ratPictures[0], 0, 20, 3, "ratte");
  expectTable(r.ratPictures[1], 0, 20, 4, "ratte2");
  expectTable(r.ratPictures[2], 0, 20, 5, "ratte3");
  // Slots 20 to 29 of the three sets come from a second library: koepfen.lib for set 2,
  // koepfen2.lib for both set 0 and set 1.
  expectTable(r.ratPictures[2], 20, 10, 6, "koepfen");
  expectTable(r.ratPictures[0], 20, 10, 7, "koepfen2");
  expectTable(r.ratPictures[1], 20, 10, 7, "koepfen2 in set 1");
  expectTable(r.hammerPictures, 0, 5, 8, "hammer");
  expectTable(r.scythePictures, 0, 10, 9, "sense");
  expectTable(r.digitPictures, 0, 11, 10, "zahlen");
  expectTable(r.bloodPictures, 0, 6, 11, "blut");
  EXPECT_EQ(r.ratPictures[1][25].data, r.ratPictures[0][25].data);  // shared, not loaded twice
  EXPECT_EQ(r.unusedHammerPicture.width, 3);
  EXPECT_EQ(r.cursorPicture.width, 4);
  EXPECT_EQ(r.chargeIcon.width, 5);

  // Offsets: x = base + k, y = -(base + k) in the files.
  auto expectOffsets = [](std::span<const PictureOffset> table, size_t from, size_t count, int base) {
    // The files hold x and y as signed 16-bit values, low byte first, in records of eight bytes.
    // For base 100, entry 0 has y = -100, stored as 9C FF; read without its sign it would be
    // 65436.
    for (size_t k = 0; k < count; ++k) {
      EXPECT_EQ(table[from + k].x, base + int(k)) << base << " entry " << from + k;
      EXPECT_EQ(table[from + k].y, -(base + int(k))) << base << " entry " << from + k;
    }
  };
  expectOffsets(r.ratOffsets[0], 0, 20, 100);
  expectOffsets(r.ratOffsets[1], 0, 20, 200);
  expectOffsets(r.ratOffsets[2], 0, 20, 300);
  // The offset tables follow the same split as the pictures: entry 25 of sets 0 and 1 is record 5
  // of koepfen2.dat, so x = 505 and y = -505.
  expectOffsets(r.ratOffsets[2], 20, 10, 400);
  expectOffsets(r.ratOffsets[0], 20, 10, 500);
  expectOffsets(r.ratOffsets[1], 20, 10, 500);

  // font1.fnt, 12 wide, takes slot 0 and versuch.fnt, 6 wide, takes slot 1. The title font must be
  // the current one when loading ends.
  EXPECT_EQ(r.titleFont, 0);
  EXPECT_EQ(r.textFont, 1);
  EXPECT_EQ(game.graphics.currentFont, r.titleFont);
  EXPECT_EQ(game.graphics.fontSlots[1].width, 6);
}

// Picture 2 of a library replaced, or the library file itself changed.
std::string LibraryWith(const LibrarySpec& lib, const Bytes& picture2) {
  // Keeps the number of pictures, so only the one at index 2 differs from a good library. An empty
  // picture2 gives an entry without data.
  std::vector<archive::ArchiveItem> items;
  for (int k = 0; k < lib.pictures; ++k)
    items.push_back({"P", k == 2 ? picture2 : Picture(uint16_t(k + 1), lib.height)});
  return Str(*archive::WriteArchive(items));
}

// The reference points into the static list and so stays valid. A name not in the list throws,
// which fails the test instead of damaging the wrong library.
const LibrarySpec& Lib(const std::string& file) {
  for (const auto& l : Libraries())
    if (l.file == file) return l;
  throw std::invalid_argument(file);
}

// Each row changes one file of an otherwise complete tree, so the printed lines can be traced to
// that file.
TEST_F(ResourcesTest, EachMissingOrDamagedFileStopsWithItsLines) {
  Bytes raw = Picture(2, 2);
  raw[8] = 0;  // not compressed: the game refuses it
  std::string outside = Str(Library(Lib("zahlen.lib")));
  // The directory entries close the file at 21 bytes each. With 11 of them, entry 0 starts 231
  // bytes before the end, and offset 6 falls within its size field.
  outside[outside.size() - 11 * 21 + 6] = 0x10;  // entry 0's size reaches past the end of the file
  std::string cutDirectory = Str(Library(Lib("option.lib")));
  cutDirectory[0] = char(200);  // a directory longer than the file
  Bytes shortTable = OffsetTable(20, 200);
  // This leaves 156 of 160 bytes: record 19 still has its x and y, which fill the first four
  // bytes, but lacks its last four. The load must fail all the same.
  shortTable.resize(19 * 8 + 4);
  Bytes damagedPicture = Picture(5, 5);
  damagedPicture[1] = 'Q';

  struct Case {
    std::string path;
    std::optional<std::string> contents;
    Lines lines;
  };
  const std::string noLib = "Fehler beim Laden von GRAPHICS\\";
  // For a library the first line names the file and the second gives a status. That status reads
  // "Kein Fehler." when the library is missing or its directory is cut, and gives a reason when a
  // picture inside it fails. Offset tables print one line with their name; single pictures and
  // fonts share a line without one.
  const Case cases[] = {
      {"GRAPHICS/klopf.lib", std::nullopt, {noLib + "klopf.lib!", "Kein Fehler."}},
      {"GRAPHICS/hammer.lib", std::nullopt, {noLib + "hammer.lib!", "Kein Fehler."}},
      {"GRAPHICS/option.lib", cutDirectory, {noLib + "option.lib!", "Kein Fehler."}},
      {"GRAPHICS/klopf.lib", LibraryWith(Lib("klopf.lib"), raw), {noLib + "klopf.lib!", "Falsches Format."}},
      {"GRAPHICS/blut.lib", LibraryWith(Lib("blut.lib"), {}), {noLib + "blut.lib!", "Falsches Format."}},
      {"GRAPHICS/zahlen.lib", outside, {noLib + "zahlen.lib!", "Lesefehler von Disk/Platte."}},
      {"GRAPHICS/ratte2.dat", Str(shortTable), {noLib + "ratte2.dat!"}},
      {"GRAPHICS/koepfen.dat", std::nullopt, {noLib + "koepfen.dat!"}},
      {"GRAPHICS/ham10000.pxf", std::nullopt, {"Fehler beim Lesen der Daten-Dateien!"}},
      {"GRAPHICS/sense.pxf", Str(damagedPicture), {"Fehler beim Lesen der Daten-Dateien!"}},
      {"GRAPHICS/versuch.fnt", std::nullopt, {"Fehler beim Lesen der Daten-Dateien!"}},
      {"GRAPHICS/font1.fnt", "\x04" "FONT", {"Fehler beim Lesen der Daten-Dateien!"}},
  };
  // A stop releases the extended memory, so each case gets its own board and game rather than
  // reusing the fixture's. Sound is not started, since only LoadGraphics runs.
  for (const auto& c : cases) {
    testing::TempDir caseDir;
    testing::RecordingHost caseHost;
    auto caseBoard = testing::MakeBoard({}, caseDir.str(), {}, &caseHost);
    Knuffix g(*caseBoard);
    Resources res;
    ResourceLoader l(*caseBoard, g.flat, g.graphics, g.sound, g.archive, res);
    g.flat.InitXms();
    g.graphics.InitGraphics();
    g.flat.InitFlatMemory(Knuffix::kFlatPoolKb);
    g.graphics.scratchBuffer = caseBoard->dos.GetMem(graphics::Graphics::kScratchSize);
    WriteTree(caseDir, {{c.path, c.contents}});
    bool returned = false;
    const int code = testing::RunAsProgram(*caseBoard, [&] {
      l.LoadGraphics();
      returned = true;
    });
    EXPECT_FALSE(returned) << c.path;
    // A failed load also ends with exit code 0; the printed lines are what tells it apart.
    EXPECT_EQ(code, 0) << c.path;
    EXPECT_EQ(caseHost.Lines(), c.lines) << c.path;
    EXPECT_FALSE(g.flat.blockHeld) << c.path << ": the extended memory is released";
  }
}

TEST_F(ResourcesTest, AMissingOrDamagedSampleStopsAfterTheWholeSeries) {
  // One round runs without aua1.voc, the other with a five-byte file in its place. Both must end
  // in the same single line.
  for (const std::optional<std::string>& contents : {std::optional<std::string>{}, std::optional<std::string>("short")}) {
    WriteTree(dir, {{"SOUNDS/aua1.voc", contents}});
    // Clears the lengths left by the round before, so the check of the last sample below can only
    // pass on a load from this round.
    resources = {};
    EXPECT_FALSE(Run([&] { loader.LoadSoundEffects(); }));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(host.Lines(), Lines{"Fehler beim Laden der Soundeffekte!"});
    EXPECT_GT(resources.samples[Resources::kSampleCount - 1].length, 0u) << "the loads after the failed one ran";
    EXPECT_FALSE(game.flat.blockHeld);
    // Host and game serve both rounds: the old output must go, and the stop has released the flat
    // memory, so the pool is set up again.
    host.stream.clear();
    game.flat.InitFlatMemory(Knuffix::kFlatPoolKb);
  }
}

TEST_F(ResourcesTest, LibrariesOfAnySize) {
  // Loaded below as "EMPTY" and "MANY": with ".lib" added, the loader must find these upper-case
  // names, as DOS ignores case.
  dir.Write("EMPTY.LIB", Str(*archive::WriteArchive({})));
  dir.Write("MANY.LIB", Str(Library({"", 9, 3})));
  dir.Write("GRAPHICS.D/klopf", Str(Library({"", 2, 4})));  // a dot anywhere: no ".lib" added
  dir.Write("GRAPHICS.D/ratte", Str(OffsetTable(2, 7)));
  std::array<graphics::Picture, 6> table{};
  std::array<PictureOffset, 3> offsets{};
  ASSERT_TRUE(Run([&] {
    loader.LoadPictureLibrary("EMPTY", table, 0);
    // Checked before the later loads, because klopf then fills slots 0 and 1.
    EXPECT_EQ(table[0].width, 0) << "an empty library loads nothing";
    loader.LoadPictureLibrary("MANY", std::span(table).first(5), 2);  // room for 3 of the 9
    loader.LoadPictureLibrary("GRAPHICS.D\\klopf", std::span(table).first(2), 0);
    loader.LoadOffsetTable("GRAPHICS.D\\ratte", offsets, 1, 2);
  }));
  EXPECT_TRUE(host.Lines().empty());
  EXPECT_EQ(game.graphics.graphError, 0);
  EXPECT_EQ(table[0].height, 4);
  EXPECT_EQ(table[1].width, 2);
  // Pictures 0 to 2 of MANY, 1 to 3 wide, went into slots 2 to 4, so slot k is k - 1 wide: slot 4
  // holds picture 2, which is 3 wide.
  for (int k = 2; k < 5; ++k) EXPECT_EQ(table[size_t(k)].width, k - 1) << k;
  EXPECT_EQ(table[5].width, 0) << "nothing past the room given";
  // The load started at entry 1 with two records, (7, -7) and (8, -8), so entry 0 stays zero.
  EXPECT_EQ(offsets[0].x, 0);
  EXPECT_EQ(offsets[1].x, 7);
  EXPECT_EQ(offsets[2].y, -8);
}

}  // namespace
}  // namespace knuffix::shell::test
