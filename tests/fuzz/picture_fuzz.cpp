// LoadPicture against damaged PXF files, alone and as a byte range of a
// larger file: the answer is the one the pure decoder gives, a good load
// holds exactly the decoded pixels, and a failed one leaves the pool whole.
#include <gtest/gtest.h>

#include <string>

#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "mutator.h"
#include "pxf_oracle.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

namespace pxf = graphics::pxf;

class PictureFuzz : public ::testing::Test {
 protected:
  static constexpr uint32_t kPoolBytes = 1024 * 1024;

  PictureFuzz() : board(testing::MakeBoard({}, dir.str())), flat(*board), gfx(*board, flat) {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + kPoolBytes);
    gfx.InitGraphics();
    gfx.SetGraphMode(0x13);  // the read buffer comes with the mode
  }

  // Loads `file` placed between `before` and `after` (offset and size name
  // the range when `before` is not empty) and checks the outcome.
  void Check(const Bytes& file, const Bytes& before = {}, const Bytes& after = {}) {
    Bytes whole = before;
    whole.insert(whole.end(), file.begin(), file.end());
    whole.insert(whole.end(), after.begin(), after.end());
    dir.Write("F.PXF", std::string(whole.begin(), whole.end()));

    const uint32_t freeBefore = flat.freeBytes;
    pxf::Image expected;
    const uint8_t error = ExpectedPictureError(file, flat.LargestFlatBlock(), expected);
    graphics::Picture p;
    gfx.graphError = 0;
    gfx.paletteArray.fill(0xEE);
    if (before.empty())
      gfx.LoadPicture("F", p, 0, 0);
    else
      gfx.LoadPicture("F.PXF", p, int32_t(before.size()), int32_t(file.size()));
    ASSERT_EQ(gfx.graphError, error) << "file of " << file.size() << " bytes";
    if (error != 0) {
      ASSERT_EQ(flat.freeBytes, freeBefore) << "a failed load keeps pool memory";
      return;
    }
    ASSERT_EQ(p.width, expected.width);
    ASSERT_EQ(p.height, expected.height);
    Bytes pixels(expected.pixels.size());
    board->mem.ReadBlock(p.data, pixels.data(), pixels.size());
    ASSERT_EQ(pixels, expected.pixels);
    if (expected.palette) {
      ASSERT_EQ(gfx.paletteArray, *expected.palette);
    }
    flat.FreeFlat(p.data);
    ASSERT_EQ(flat.freeBytes, freeBefore);
  }

  testing::TempDir dir;
  std::unique_ptr<platform::Board> board;
  flatmem::FlatMemory flat;
  graphics::Graphics gfx;
};

// Valid pictures from the project's writer: with palette and 0xFF pixels,
// noise that hardly compresses, long runs, a single pixel.
std::vector<Bytes> Seeds() {
  pxf::Image small{7, 5, {}, pxf::Palette{}};
  for (int i = 0; i < 35; ++i) small.pixels.push_back(i % 6 == 0 ? 0xFF : uint8_t(i / 4));
  for (size_t i = 0; i < pxf::kPaletteSize; ++i) (*small.palette)[i] = uint8_t(i % 64);
  pxf::Image noise{40, 30, {}, std::nullopt};
  uint32_t s = 7;
  for (int i = 0; i < 1200; ++i) noise.pixels.push_back(uint8_t((s = s * 1103515245 + 12345) >> 16));
  pxf::Image runs{300, 2, std::vector<uint8_t>(600, 9), std::nullopt};
  pxf::Image one{1, 1, {0xFF}, std::nullopt};
  return {pxf::EncodeFile(small), pxf::EncodeFile(noise), pxf::EncodeFile(runs), pxf::EncodeFile(one)};
}

const std::vector<Field> kHeaderFields = {{0, 1}, {4, 2}, {6, 2}, {8, 1}, {9, 1}};

TEST_F(PictureFuzz, EveryCutOfAPicture) {
  for (const Bytes& seed : Seeds()) {
    if (seed.size() > 1000) continue;
    for (size_t n = 0; n <= seed.size(); ++n) Check(Bytes(seed.begin(), seed.begin() + long(n)));
  }
}

TEST_F(PictureFuzz, DamagedFiles) {
  Mutator m(0x5046);
  const auto seeds = Seeds();
  for (int i = 0; i < 2500; ++i) {
    Check(m.Mutate(seeds[size_t(i) % seeds.size()], kHeaderFields));
    if (HasFatalFailure()) return;
  }
}

TEST_F(PictureFuzz, DamagedEntriesNeverReadPastTheirRange) {
  // The bytes around an entry are a good picture, so reading beyond the
  // range would often turn a cut entry into a good load.
  Mutator m(0x4C49);
  const auto seeds = Seeds();
  for (int i = 0; i < 1000; ++i) {
    const Bytes& seed = seeds[size_t(i) % seeds.size()];
    const Bytes prefix(1 + m.Below(20), 0xFF);
    const Bytes entry = m.Mutate(seed, kHeaderFields);
    if (entry.empty()) continue;  // size 0 means "to the end of the file", no range
    Check(entry, prefix, seed);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace knuffix::fuzz
