#include <string>
#include <vector>

#include "graphics/pxf_format.h"
#include "graphics_fixture.h"

namespace knuffix::graphics::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Folder {
  knuffix::testing::TempDir dir;
};

class PictureLoadTest : public Folder, public GraphicsTest {
 protected:
  PictureLoadTest() : GraphicsTest({}, dir.str()) {}
  void SetUp() override { SetUpScreen(); }

  void Write(const std::string& name, const Bytes& bytes) {
    dir.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  Bytes PixelsOfPicture(const Picture& p) {
    Bytes out(size_t(p.width) * p.height);
    board->mem.ReadBlock(p.data, out.data(), out.size());
    return out;
  }
  // Loads and expects the error with the pool as it was before.
  void ExpectFailure(const Bytes& file, uint8_t error, const char* what) {
    Write("BAD.PXF", file);
    const uint32_t pool = flat.LargestFlatBlock();
    Picture p;
    gfx.LoadPicture("BAD", p, 0, 0);
    EXPECT_EQ(gfx.TakeGraphError(), error) << what;
    EXPECT_EQ(flat.LargestFlatBlock(), pool) << what;
  }
};

Bytes Header(uint16_t w, uint16_t h, uint8_t compressed, uint8_t palette) {
  auto head = pxf::EncodeHeader({w, h, compressed, palette});
  return Bytes(head.begin(), head.end());
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(PictureLoadTest, LoadsPixelsAndPalette) {
  pxf::Image img{3, 2, {1, 0xFF, 0xFF, 0xFF, 0, 2}, pxf::Palette{}};
  for (int i = 0; i < 768; ++i) (*img.palette)[i] = uint8_t(i % 64);
  Write("PIC.PXF", pxf::EncodeFile(img));
  Picture p;
  gfx.LoadPicture("PIC", p, 0, 0);  // ".PXF" is added
  ASSERT_EQ(gfx.graphError, 0);
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(PixelsOfPicture(p), img.pixels);
  EXPECT_EQ(gfx.paletteArray, *img.palette);
  EXPECT_NE(board->vga.Dac(), *img.palette);  // the DAC is the caller's business
}

TEST_F(PictureLoadTest, SuccessLeavesAnEarlierErrorStanding) {
  // The start-up loads its single pictures in a row and reads graphError
  // once after all of them, so a good picture must not hide a failed one.
  Write("GOOD.PXF", pxf::EncodeFile({1, 1, {5}, std::nullopt}));
  Picture missing, good;
  gfx.LoadPicture("NONE", missing, 0, 0);
  gfx.LoadPicture("GOOD", good, 0, 0);
  EXPECT_EQ(good.width, 1);
  EXPECT_EQ(gfx.TakeGraphError(), 2);
}

TEST_F(PictureLoadTest, PicturesLargerThanOneReadChunk) {
  // Noise compresses to more than 65000 bytes, so the read buffer is refilled.
  pxf::Image img{400, 300, {}, std::nullopt};
  uint32_t seed = 1;
  for (int i = 0; i < 400 * 300; ++i) {
    seed = seed * 1103515245 + 12345;
    img.pixels.push_back(uint8_t(seed >> 16));
  }
  const Bytes file = pxf::EncodeFile(img);
  ASSERT_GT(file.size(), 65000u + 10u);
  Write("BIG.PXF", file);
  Picture p;
  gfx.LoadPicture("BIG.PXF", p, 0, 0);
  ASSERT_EQ(gfx.graphError, 0);
  EXPECT_EQ(PixelsOfPicture(p), img.pixels);
}

TEST_F(PictureLoadTest, HeaderErrors) {
  {
    Picture p;
    gfx.LoadPicture("NONE", p, 0, 0);
    EXPECT_EQ(gfx.TakeGraphError(), 2);
  }
  const Bytes run = {0xFF, 1, 4};
  ExpectFailure(Bytes{3, 'P', 'X', 'F', 2, 0, 1, 0, 1}, 2, "shorter than the header");
  ExpectFailure(Header(2, 2, 0, 0) + Bytes{1, 1, 1, 1}, 3, "raw pixels");
  ExpectFailure(Bytes{3, 'P', 'X', 'f', 2, 0, 2, 0, 1, 0} + run, 3, "magic letters");
  ExpectFailure(Bytes{4, 'P', 'X', 'F', 2, 0, 2, 0, 1, 0} + run, 3, "magic length");
  ExpectFailure(Header(0, 2, 1, 0) + run, 3, "width 0");
  ExpectFailure(Header(2, 0, 1, 0) + run, 3, "height 0");
  ExpectFailure(Header(65535, 65535, 1, 0) + run, 1, "more than the pool holds");
  ExpectFailure(Header(2, 2, 1, 1) + Bytes(700, 0), 2, "palette cut short");
}

TEST_F(PictureLoadTest, MalformedPixelDataIsRejectedAndFreed) {
  ExpectFailure(Header(2, 2, 1, 0) + Bytes{0xFF, 1, 0, 1, 1, 1, 1}, 3, "run count 0");
  ExpectFailure(Header(2, 2, 1, 0) + Bytes{1, 0xFF, 1, 4}, 3, "run past the last pixel");
  ExpectFailure(Header(2, 2, 1, 0) + Bytes{1, 2, 3}, 2, "data ends early");
  ExpectFailure(Header(2, 2, 1, 0) + Bytes{1, 2, 0xFF, 3}, 2, "data ends inside a run");
}

TEST_F(PictureLoadTest, RangeOfALargerFileEndsAtTheEntry) {
  const Bytes good = pxf::EncodeFile({2, 2, {5, 6, 7, 8}, std::nullopt});
  // An entry whose stream misses its last pixel, followed by bytes that
  // would complete it if the loader read past the entry.
  const Bytes cut = Header(2, 2, 1, 0) + Bytes{5, 6, 7};
  const Bytes file = Bytes{9, 9, 9} + good + cut + Bytes{8, 8, 8, 8};
  Write("LIB.LIB", file);

  Picture p;
  gfx.LoadPicture("LIB.LIB", p, 3, int32_t(good.size()));
  ASSERT_EQ(gfx.TakeGraphError(), 0);
  EXPECT_EQ(PixelsOfPicture(p), (Bytes{5, 6, 7, 8}));

  const uint32_t pool = flat.LargestFlatBlock();
  Picture q;
  gfx.LoadPicture("LIB.LIB", q, int32_t(3 + good.size()), int32_t(cut.size()));
  EXPECT_EQ(gfx.TakeGraphError(), 2);
  EXPECT_EQ(flat.LargestFlatBlock(), pool);

  // An entry too small for even the header is not read beyond its end.
  gfx.LoadPicture("LIB.LIB", q, 3, 9);
  EXPECT_EQ(gfx.TakeGraphError(), 2);
  // Without a size the rest of the file counts: the same cut entry loads.
  gfx.LoadPicture("LIB.LIB", q, int32_t(3 + good.size()), 0);
  EXPECT_EQ(gfx.TakeGraphError(), 0);
  EXPECT_EQ(PixelsOfPicture(q), (Bytes{5, 6, 7, 8}));

  // A range reaching past the end of the file (a damaged directory record)
  // is refused, although the picture at its start is complete; so are the
  // negative values that offsets and sizes past 2 GB turn into.
  const uint32_t pool2 = flat.LargestFlatBlock();
  for (auto [offset, size] : {std::pair{3, int32_t(file.size())}, {-1, int32_t(good.size())}, {3, -5}}) {
    Picture r;
    gfx.LoadPicture("LIB.LIB", r, offset, size);
    EXPECT_EQ(gfx.TakeGraphError(), 2) << offset << " " << size;
    EXPECT_EQ(flat.LargestFlatBlock(), pool2);
  }
}

}  // namespace
}  // namespace knuffix::graphics::test
