// The generated GRAPHICS folder as the game reads it: every library through
// the archive reader and the game's picture loader, the single pictures,
// the rat position tables and the fonts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "art/art.h"
#include "art/graphics.h"
#include "graphics/graphics_fixture.h"

namespace knuffix::mkdata::art {
namespace {

// Writes the whole GRAPHICS folder into a temporary directory for each test and reads it back,
// mostly through the game's own archive, picture and font code. SetUp generates the files first,
// and the tests then compare what the loaders return with freshly generated images, offsets and
// fonts. The position tables and the repeat-run check read raw bytes from the host disk instead.
// Expected data comes from calling the generator functions again, so these comparisons rely on
// those functions returning the same result each time.
struct Folder {
  knuffix::testing::TempDir dir;
};

// Folder has to stay the first base: bases are built in the order listed, and GraphicsTest is
// given the directory's path in its constructor.
class GeneratedGraphicsTest : public Folder, public graphics::test::GraphicsTest {
 protected:
  GeneratedGraphicsTest() : GraphicsTest({}, dir.str()), archive(*board) {}
  void SetUp() override {
    // A fatal failure here keeps the test body from running against a half-written folder.
    ASSERT_TRUE(WriteGraphics(dir.path()));
    SetUpScreen();
    archive.InitArchiveModule();
  }

  std::vector<uint8_t> PixelsOf(const graphics::Picture& p) {
    std::vector<uint8_t> out(size_t(p.width) * p.height);
    board->mem.ReadBlock(p.data, out.data(), out.size());
    return out;
  }

  // Loads a picture as the game does and compares it with the image it was
  // made from, pixel for pixel, and the palette it brings.
  void ExpectLoads(const std::string& name, int32_t offset, int32_t size, const Image& expected) {
    // Cleared so that the palette check below proves this picture brought its own colours, not
    // that an earlier load left them behind.
    gfx.paletteArray.fill(0);
    graphics::Picture p;
    gfx.LoadPicture(name, p, offset, size);
    ASSERT_EQ(gfx.TakeGraphError(), 0) << name << " at " << offset;
    EXPECT_EQ(p.width, expected.width) << name;
    EXPECT_EQ(p.height, expected.height) << name;
    EXPECT_TRUE(PixelsOf(p) == expected.pixels) << name << " at " << offset;
    EXPECT_EQ(gfx.paletteArray, GamePalette()) << name;
  }

  void ExpectLibrary(const std::string& name, const std::vector<Image>& pictures) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(archive.OpenArchive("GRAPHICS\\" + name + ".lib"));
    // Fatal, because the loop pairs entry i with pictures[i] and needs equal counts.
    ASSERT_EQ(archive.ArchiveEntryCount(), pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
      uint32_t offset = 0, size = 0;
      ASSERT_TRUE(archive.FindArchiveEntry(int16_t(i), "", offset, size));
      ExpectLoads("GRAPHICS\\" + name + ".lib", int32_t(offset), int32_t(size), pictures[i]);
    }
  }

  // Reads past the game's file layer. A file that cannot be opened gives an empty vector, not an
  // error.
  std::vector<uint8_t> HostFile(const std::string& name) {
    std::ifstream in(dir.path() / "GRAPHICS" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  archive::Archive archive;
};

TEST_F(GeneratedGraphicsTest, EveryPictureLoadsThroughTheGamesReaderWithoutLoss) {
  ExpectLibrary("option", OptionTiles());
  ExpectLibrary("klopf", FieldBackgrounds());
  ExpectLibrary("ratte", RatPictures(0).pictures);
  ExpectLibrary("ratte2", RatPictures(1).pictures);
  ExpectLibrary("ratte3", RatPictures(2).pictures);
  ExpectLibrary("koepfen", BeheadingPictures(2).pictures);
  ExpectLibrary("koepfen2", BeheadingPictures(0).pictures);
  ExpectLibrary("hammer", HammerSwing());
  ExpectLibrary("sense", ScytheMan());
  ExpectLibrary("zahlen", Digits());
  ExpectLibrary("blut", BloodMarks());
  ExpectLoads("GRAPHICS\\ham10000.pxf", 0, 0, HammerPortrait());
  ExpectLoads("GRAPHICS\\ham20000.pxf", 0, 0, CursorHammer());
  ExpectLoads("GRAPHICS\\sense.pxf", 0, 0, ChargeIcon());
}

TEST_F(GeneratedGraphicsTest, LibrariesHoldTheCountsTheTablesExpect) {
  // The counts are written out because ExpectLibrary takes its count from the generator, and so
  // would accept a library that grew or shrank along with it.
  const struct {
    const char* name;
    size_t count;
  } libraries[] = {{"option", 30}, {"klopf", 4},   {"ratte", 20},  {"ratte2", 20},
                   {"ratte3", 20}, {"koepfen", 10}, {"koepfen2", 10}, {"hammer", 5},
                   {"sense", 10},  {"zahlen", 11}, {"blut", 6}};
  for (const auto& l : libraries) {
    ASSERT_TRUE(archive.OpenArchive(std::string("GRAPHICS\\") + l.name + ".lib")) << l.name;
    EXPECT_EQ(archive.ArchiveEntryCount(), l.count) << l.name;
  }
  for (const Image& tile : OptionTiles()) EXPECT_TRUE(tile.width == 256 && tile.height == 256);
  for (const Image& field : FieldBackgrounds()) EXPECT_TRUE(field.width == 320 && field.height == 200);
}

TEST_F(GeneratedGraphicsTest, OffsetTablesHoldEachPicturesPosition) {
  const struct {
    const char* file;
    SpriteSet set;
  } tables[] = {{"ratte.dat", RatPictures(0)},
                {"ratte2.dat", RatPictures(1)},
                {"ratte3.dat", RatPictures(2)},
                {"koepfen.dat", BeheadingPictures(2)},
                {"koepfen2.dat", BeheadingPictures(0)}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.file);
    const std::vector<uint8_t> bytes = HostFile(t.file);
    // One record takes 8 bytes, so 20 offsets need 160. The check is fatal because the loop
    // indexes by that size.
    ASSERT_EQ(bytes.size(), t.set.offsets.size() * 8);
    for (size_t k = 0; k < t.set.offsets.size(); ++k) {
      // x is a signed 16-bit value, low byte first: bytes FE FF give 0xFFFE, which the cast turns
      // into -2. y follows in the next two bytes.
      EXPECT_EQ(int16_t(bytes[8 * k] | bytes[8 * k + 1] << 8), t.set.offsets[k].x) << k;
      EXPECT_EQ(int16_t(bytes[8 * k + 2] | bytes[8 * k + 3] << 8), t.set.offsets[k].y) << k;
    }
  }
}

TEST_F(GeneratedGraphicsTest, BothFontsLoadIntoTheirSlots) {
  // The load order matters: the first font is expected in slot 0 and the second in slot 1, where
  // the checks below look.
  EXPECT_EQ(gfx.LoadFont("GRAPHICS\\font1"), 0);
  EXPECT_EQ(gfx.LoadFont("GRAPHICS\\versuch"), 1);
  EXPECT_EQ(gfx.TakeGraphError(), 0);
  EXPECT_LE(gfx.fontSlots[0].width, 15);
  EXPECT_EQ(gfx.fontSlots[1].height, TextFont().height);
}

TEST_F(GeneratedGraphicsTest, TheSameBytesOnEveryRun) {
  knuffix::testing::TempDir again;
  ASSERT_TRUE(WriteGraphics(again.path()));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "GRAPHICS")) {
    const std::string name = entry.path().filename().string();
    std::ifstream in(again.path() / "GRAPHICS" / name, std::ios::binary);
    const std::vector<uint8_t> second{std::istreambuf_iterator<char>(in), {}};
    // A file absent from the second folder reads as empty, and so differs from any first copy that
    // has content.
    EXPECT_TRUE(HostFile(name) == second) << name;
    ++files;
  }
  // Also keeps the loop from passing on an empty folder.
  EXPECT_EQ(files, 21u);  // 11 libraries, 3 pictures, 5 tables, 2 fonts
}

}  // namespace
}  // namespace knuffix::mkdata::art
