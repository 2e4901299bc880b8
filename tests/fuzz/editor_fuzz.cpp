// The editor's readers against damaged files: LoadEditorPicture agrees with
// the pure decoder, LoadPcx keeps to its header, and a failed load of
// either leaves conventional memory as it was. The converter's PNG and
// library readers take damaged files without harm.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive_writer.h"
#include "editor/editor_graphics.h"
#include "editor/pcx_format.h"
#include "editor_oracle.h"
#include "library_reader.h"
#include "mutator.h"
#include "png_io.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

namespace pxf = graphics::pxf;
namespace pcx = editor::pcx;

// Gives each test a board on its own temporary folder and an opened editor screen. The two Check
// methods write a file there, load it and compare the largest free block before and after. A
// failed ASSERT only leaves the Check method, so callers ask HasFatalFailure to stop at the first
// bad input.
class EditorFuzz : public ::testing::Test {
 protected:
  EditorFuzz() : board(testing::MakeBoard({}, dir.str())), gfx(*board) {
    gfx.InitEditorGraphics();
    gfx.OpenScreen();
  }

  void CheckPxf(const Bytes& file) {
    dir.Write("F.PXF", std::string(file.begin(), file.end()));
    // Taken before the load for two uses: the oracle needs it to predict error 1 for pictures too
    // large for memory, and the last line compares against it.
    const uint32_t freeBefore = board->dos.LargestFreeBlock();
    pxf::Image expected;
    const uint8_t error = ExpectedEditorPictureError(file, freeBefore, expected);
    // Overwrites the palette of the previous input, so a load that skips its palette cannot match
    // by leftovers. The seed's palette values stay below 64, far from 0xEE.
    gfx.paletteTable.fill(0xEE);
    editor::EditorPicture p;
    gfx.LoadEditorPicture("F", p, 0);
    ASSERT_EQ(gfx.gfxError, error) << "file of " << file.size() << " bytes";
    if (error == 0) {
      ASSERT_EQ(p.width, expected.width);
      ASSERT_EQ(p.height, expected.height);
      const auto pixels = gfx.Pixels(p);
      ASSERT_EQ(Bytes(pixels.begin(), pixels.end()), expected.pixels);
      // The oracle gives no palette for a picture of width or height 0, even when its flag is 1,
      // so the table is not compared then.
      if (expected.palette) {
        ASSERT_EQ(gfx.paletteTable, *expected.palette);
      }
      // Must come before the final check, which expects the picture's memory to be free again.
      gfx.DisposePicture(p);
    }
    ASSERT_EQ(board->dos.LargestFreeBlock(), freeBefore);
  }

  // No decoder predicts the result here, so a refusal is only checked for its code and for memory;
  // a success must agree with the file's own header.
  void CheckPcx(const Bytes& file) {
    dir.Write("F.PCX", std::string(file.begin(), file.end()));
    const uint32_t freeBefore = board->dos.LargestFreeBlock();
    editor::EditorPicture p;
    gfx.LoadPcx("F.PCX", p);
    const uint8_t error = gfx.gfxError;
    ASSERT_TRUE(error == 0 || error == 1 || error == 3) << int(error);
    if (error == 0) {
      // Has to precede ParseHeader, whose span covers kHeaderSize bytes whether or not the file
      // holds them.
      ASSERT_GE(file.size(), pcx::kHeaderSize + pcx::kTrailerSize);
      const pcx::Header h = pcx::ParseHeader(std::span<const uint8_t, pcx::kHeaderSize>(file.data(), pcx::kHeaderSize));
      ASSERT_TRUE(pcx::Accepted(h));
      ASSERT_EQ(p.width, h.Width());
      ASSERT_EQ(p.height, h.Height());
      gfx.DisposePicture(p);
    }
    ASSERT_EQ(board->dos.LargestFreeBlock(), freeBefore);
  }

  // Declaration order counts: the board is built from dir, and gfx from the board. Destruction
  // runs in reverse.
  testing::TempDir dir;
  std::unique_ptr<platform::Board> board;
  editor::EditorGraphics gfx;
};

std::vector<Bytes> PxfSeeds() {
  pxf::Image small{7, 5, {}, pxf::Palette{}};
  for (int i = 0; i < 35; ++i) small.pixels.push_back(i % 6 == 0 ? 0xFF : uint8_t(i / 4));
  for (size_t i = 0; i < pxf::kPaletteSize; ++i) (*small.palette)[i] = uint8_t(i % 64);
  pxf::Image runs{300, 2, std::vector<uint8_t>(600, 9), std::nullopt};
  // Written by hand, not by EncodeFile: 3 x 2 pixels, bytes 8 and 9 zero, then six pixel bytes.
  Bytes raw = {3, 'P', 'X', 'F', 3, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6};
  return {pxf::EncodeFile(small), pxf::EncodeFile(runs), raw};
}

// A small 8-bit PCX picture: odd width, lines padded to an even length.
Bytes PcxSeed() {
  Bytes f(pcx::kHeaderSize, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
  f[8] = 4, f[10] = 2;  // Xmax 4, Ymax 2: 5 x 3
  f[65] = 1, f[66] = 6;
  // Top bits 11 mark a run whose length is the low six bits. 0xC3, 7 gives three 7s, then come 1,
  // 200 and the padding 0: six bytes for five pixels. 200 is 0xC8 and would itself read as a run,
  // so it needs 0xC1 before it. The other lines are six 2s and six plain bytes.
  const Bytes data = {0xC3, 7, 1, 0xC1, 200, 0, 0xC6, 2, 9, 8, 7, 6, 5, 0};
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(12);
  for (int i = 0; i < 768; ++i) f.push_back(uint8_t(i));
  return f;
}

const std::vector<Field> kPxfFields = {{0, 1}, {4, 2}, {6, 2}, {8, 1}, {9, 1}};
// Besides the window's corners these cover the bytes at 65 and 66, which give the planes and the
// bytes per line.
const std::vector<Field> kPcxFields = {{1, 1}, {3, 1}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {65, 1}, {66, 2}};

TEST_F(EditorFuzz, DamagedPxfFilesThroughTheEditorsReader) {
  // Every fifth cut, and every cut around the end of the header.
  for (const Bytes& seed : PxfSeeds())
    for (size_t n = 0; n <= std::min<size_t>(seed.size(), 800); n += n < 12 ? 1 : 5) {
      CheckPxf(Bytes(seed.begin(), seed.begin() + long(n)));
      if (HasFatalFailure()) return;
    }
  Mutator m(0x9E3);
  const auto seeds = PxfSeeds();
  for (int i = 0; i < 600; ++i) {
    CheckPxf(m.Mutate(seeds[size_t(i) % seeds.size()], kPxfFields));
    if (HasFatalFailure()) return;
  }
}

TEST_F(EditorFuzz, DamagedPcxFiles) {
  const Bytes seed = PcxSeed();
  for (size_t n = 0; n <= seed.size(); n += 13) {
    CheckPcx(Bytes(seed.begin(), seed.begin() + long(n)));
    if (HasFatalFailure()) return;
  }
  Mutator m(0x9C5);
  for (int i = 0; i < 600; ++i) {
    CheckPcx(m.Mutate(seed, kPcxFields));
    if (HasFatalFailure()) return;
  }
}

// Works on bytes in memory, without board or files. Readers may accept or refuse damaged input;
// only what they accept is checked for consistency.
TEST(ConverterFuzz, DamagedPngsAndLibraries) {
  pxfconv::IndexedImage img;
  img.width = 9, img.height = 4;
  for (int i = 0; i < 36; ++i) img.pixels.push_back(uint8_t(i * 5));
  Bytes png;
  std::string error;
  ASSERT_TRUE(pxfconv::WritePng(img, png, error));
  Mutator m(0x504E);
  for (int i = 0; i < 3000; ++i) {
    const Bytes damaged = m.Mutate(png);
    pxfconv::IndexedImage out;
    if (pxfconv::ReadPng(damaged, out, error)) {
      ASSERT_EQ(out.pixels.size(), size_t(out.width) * out.height);
      // With a colour count of 0 there is no limit to hold the pixels to.
      for (uint8_t p : out.pixels) ASSERT_TRUE(out.colours == 0 || p < out.colours);
    }
  }

  const auto library = archive::WriteArchive({{"A.PXF", Bytes(30, 1)}, {"B.PXF", Bytes(5, 2)}});
  ASSERT_TRUE(library.has_value());
  // Two directory records of 21 bytes end the library, so they start 42 and 21 bytes before its
  // end. Each opens with a four-byte offset and a four-byte size; field 0 is the entry count.
  const std::vector<Field> fields = {{0, 1}, {library->size() - 42, 4}, {library->size() - 38, 4},
                                     {library->size() - 21, 4}, {library->size() - 17, 4}};
  for (int i = 0; i < 3000; ++i) {
    const Bytes damaged = m.Mutate(*library, fields);
    std::vector<pxfconv::LibraryEntry> entries;
    if (pxfconv::ReadLibrary(damaged, entries, error)) {
      // Summed in 64 bits: an offset of 0xFFFFFFFF, which the mutator does write, plus a size of 2
      // would wrap to 1 in 32 bits and pass.
      for (const auto& e : entries) ASSERT_LE(uint64_t(e.offset) + e.size, damaged.size());
    }
  }
}

}  // namespace
}  // namespace knuffix::fuzz
