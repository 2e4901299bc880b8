// The editor's PXF writer and reader: what the writer produces is what the
// game's reader reads, and the reader's answers to damaged files.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "graphics/pxf_format.h"

namespace knuffix::editor::test {
namespace {

namespace pxf = graphics::pxf;
using Bytes = std::vector<uint8_t>;

class PxfFilesTest : public EditorGraphicsTest {
 protected:
  void Write(const std::string& name, const Bytes& bytes) { dir.Write(name, std::string(bytes.begin(), bytes.end())); }
  Bytes Read(const std::string& name) {
    const std::string s = dir.Read(name);
    return Bytes(s.begin(), s.end());
  }
  EditorPicture Picture(uint16_t w, uint16_t h, const Bytes& pixels) {
    EditorPicture p;
    gfx.NewPicture(w, h, p);
    std::copy(pixels.begin(), pixels.end(), gfx.Pixels(p).begin());
    return p;
  }
  Bytes PixelsOf(const EditorPicture& p) { return Bytes(gfx.Pixels(p).begin(), gfx.Pixels(p).end()); }
};

TEST_F(PxfFilesTest, WhatTheEditorSavesTheGameReadsWithTheDisplayedPalette) {
  OpenScreen();
  // Runs, 0xFF pixels and single pixels; the last pixel on its own.
  Bytes pixels;
  for (int i = 0; i < 40 * 30; ++i) pixels.push_back(uint8_t(i % 11 == 0 ? 0xFF : (i / 37) % 5));
  const EditorPicture p = Picture(40, 30, pixels);
  gfx.SetColour(1, 63, 0, 7);
  gfx.paletteTable.fill(0);  // the writer reads the palette from the display
  gfx.SavePicture("bild", p, true, true);
  ASSERT_EQ(gfx.gfxError, 0);
  const Bytes file = Read("bild.pxf");
  ASSERT_GT(file.size(), 778u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 10), (Bytes{3, 'P', 'X', 'F', 40, 0, 30, 0, 1, 1}));
  EXPECT_EQ(Bytes(file.begin() + 778, file.end()), pxf::EncodeRuns(pixels));

  // The game's own loader, on a board of its own over the same folder.
  auto game = knuffix::testing::MakeBoard({}, dir.str());
  flatmem::FlatMemory flat(*game);
  flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 1024 * 1024);
  graphics::Graphics g(*game, flat);
  g.InitGraphics();
  g.SetGraphMode(0x13);
  graphics::Picture loaded;
  g.LoadPicture("BILD.PXF", loaded, 0, 0);
  ASSERT_EQ(g.graphError, 0);
  ASSERT_EQ(loaded.width, 40);
  ASSERT_EQ(loaded.height, 30);
  Bytes back(pixels.size());
  game->mem.ReadBlock(loaded.data, back.data(), back.size());
  EXPECT_EQ(back, pixels);
  EXPECT_EQ(g.paletteArray, board->vga.Dac());
  EXPECT_EQ(g.paletteArray[3], 63);

  // And the editor's reader gives the same.
  EditorPicture again;
  gfx.paletteTable.fill(0);
  gfx.LoadEditorPicture("BILD.PXF", again, 0);
  ASSERT_EQ(gfx.gfxError, 0);
  EXPECT_EQ(PixelsOf(again), pixels);
  EXPECT_EQ(gfx.paletteTable, board->vga.Dac());
}

TEST_F(PxfFilesTest, TheReaderTakesRawDataAnOffsetAndVeryLongStreams) {
  OpenScreen();
  // Raw pixels behind 3 bytes of something else, no palette.
  Write("RAW.PXF", Bytes{9, 9, 9, 3, 'P', 'X', 'F', 2, 0, 2, 0, 0, 0, 1, 2, 3, 4});
  gfx.paletteTable.fill(5);
  EditorPicture p;
  gfx.LoadEditorPicture("raw", p, 3);
  ASSERT_EQ(gfx.gfxError, 0);
  EXPECT_EQ(PixelsOf(p), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(gfx.paletteTable[0], 5);  // no palette in the file: the table stays
  gfx.DisposePicture(p);

  // A 0xFF pixel between others takes three bytes: 128,000 bytes of stream
  // for this 320 x 200 picture, twice the work buffer.
  Bytes pixels(64000);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 2 ? 0xFF : 1;
  const EditorPicture wide = Picture(320, 200, pixels);
  gfx.SavePicture("STREAM.PXF", wide, true, false);
  ASSERT_GT(Read("STREAM.PXF").size(), 128000u);
  gfx.LoadEditorPicture("STREAM.PXF", p, 0);
  ASSERT_EQ(gfx.gfxError, 0);
  EXPECT_EQ(PixelsOf(p), pixels);
}

TEST_F(PxfFilesTest, DamagedFilesAreRefusedAndLeaveNothingBehind) {
  OpenScreen();
  pxf::Image img{4, 2, {1, 1, 1, 1, 2, 2, 2, 3}, pxf::Palette{}};
  img.palette->fill(7);
  const Bytes good = pxf::EncodeFile(img);
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
  Bytes badMagic = good;
  badMagic[0] = 4;
  Bytes zeroRun = good;
  zeroRun.resize(781);
  zeroRun[778] = 0xFF, zeroRun[779] = 1, zeroRun[780] = 0;
  Bytes huge = cut(10);
  huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
  struct Case {
    const char* what;
    Bytes file;
    uint8_t error;
  };
  const Case cases[] = {
      {"bad magic", badMagic, 3},
      {"header cut", cut(6), 3},
      {"palette cut", cut(500), 3},
      {"stream cut", cut(good.size() - 1), 3},
      {"run of 0", zeroRun, 3},
      {"65,535 x 65,535", huge, 1},
  };
  const uint32_t freeBefore = board->dos.LargestFreeBlock();
  for (const Case& c : cases) {
    Write("BAD.PXF", c.file);
    gfx.paletteTable.fill(0);
    EditorPicture p;
    gfx.LoadEditorPicture("BAD.PXF", p, 0);
    EXPECT_EQ(gfx.gfxError, c.error) << c.what;
    EXPECT_TRUE(p.pixels.IsNull()) << c.what;
    EXPECT_EQ(gfx.paletteTable[0], 0) << c.what;  // a failed load brings no palette
    EXPECT_EQ(board->dos.LargestFreeBlock(), freeBefore) << c.what;
  }
  EditorPicture p;
  gfx.LoadEditorPicture("NONE.PXF", p, 0);
  EXPECT_EQ(gfx.gfxError, 2);
  gfx.SavePicture("NOFOLDER\\X.PXF", p, true, true);
  EXPECT_EQ(gfx.gfxError, 2);
}


// A picture replaces its file only through a new file of a name nobody can
// know, never through a link planted under a name of the picture's own; a
// picture kept behind a link (a folder of one's own pictures) goes into
// the file the link points to, the link staying; a write-protected picture
// is kept and the save fails.
TEST_F(PxfFilesTest, SavingNeverWritesThroughAPlantedLinkAndKeepsLinksAndProtectedFiles) {
  namespace fs = std::filesystem;
  const EditorPicture p = Picture(2, 2, {1, 2, 3, 4});
  knuffix::testing::TempDir elsewhere;
  const fs::path victim = elsewhere.Write("victim", "not a picture");
  fs::create_symlink(victim, dir.path() / "BILD.$$$");
  fs::create_symlink(victim, dir.path() / "BILD.TMP");
  gfx.SavePicture("bild", p, false, false);
  EXPECT_EQ(gfx.gfxError, 0);
  EXPECT_EQ(elsewhere.Read("victim"), "not a picture");
  EXPECT_EQ(Read("bild.pxf"), (Bytes{3, 'P', 'X', 'F', 2, 0, 2, 0, 0, 0, 1, 2, 3, 4}));

  const fs::path kept = elsewhere.Write("mine.pxf", "old");
  fs::create_symlink(kept, dir.path() / "MINE.PXF");
  gfx.SavePicture("mine", p, false, false);
  EXPECT_EQ(gfx.gfxError, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "MINE.PXF"));
  EXPECT_EQ(elsewhere.Read("mine.pxf").size(), 14u);

  dir.Write("RO.PXF", "old");
  fs::permissions(dir.path() / "RO.PXF", fs::perms::owner_read | fs::perms::group_read);
  gfx.SavePicture("ro", p, false, false);
  EXPECT_EQ(gfx.gfxError, gfx_error::kCannotOpen);
  EXPECT_EQ(dir.Read("RO.PXF"), "old");

  // No new file is left behind, here or beside the linked picture.
  auto names = [](const fs::path& folder) {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(folder)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  };
  EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"BILD.$$$", "BILD.TMP", "MINE.PXF", "RO.PXF", "bild.pxf"}));
  EXPECT_EQ(names(elsewhere.path()), (std::vector<std::string>{"mine.pxf", "victim"}));
}

}  // namespace
}  // namespace knuffix::editor::test
