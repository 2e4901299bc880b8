// LoadFont against damaged font files: the code follows from the header and
// the file's length, a loaded slot holds the file's glyph bytes, and a
// failure leaves conventional memory as it was.
#include <gtest/gtest.h>

#include <string>

#include "flatmem/flat_memory.h"
#include "graphics/font_format.h"
#include "graphics/graphics.h"
#include "mutator.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

namespace fnt = graphics::fnt;

// The graphError LoadFont should set for `file` (0: it loads).
uint8_t ExpectedFontError(const Bytes& file) {
  if (file.size() < fnt::kHeaderSize) return 2;
  const bool magic = file[0] == 4 && file[1] == 'F' && file[2] == 'O' && file[3] == 'N' && file[4] == 'T';
  const uint8_t width = file[5], height = file[6];
  if (!magic || width == 0 || width > fnt::kMaxWidth || height == 0 || height > fnt::kMaxHeight) return 3;
  if (file.size() - fnt::kHeaderSize < fnt::GlyphBytes(height)) return 2;
  return 0;
}

Bytes Font(uint8_t width, uint8_t height) {
  fnt::Font f{width, height, {}};
  for (size_t i = 0; i < size_t(fnt::kGlyphCount) * height; ++i) f.rows.push_back(uint16_t(i * 40503u));
  return fnt::EncodeFont(f);
}

TEST(FontFuzz, DamagedFontFiles) {
  testing::TempDir dir;
  auto board = testing::MakeBoard({}, dir.str());
  flatmem::FlatMemory flat(*board);
  graphics::Graphics gfx(*board, flat);
  gfx.InitGraphics();

  const std::vector<Bytes> seeds = {Font(8, 8), Font(15, 1), Font(1, 3)};
  const std::vector<Field> fields = {{0, 1}, {5, 1}, {6, 1}};
  Mutator m(0x464E);
  std::vector<Bytes> inputs;
  for (size_t n = 0; n < 40; ++n) inputs.push_back(Bytes(seeds[2].begin(), seeds[2].begin() + long(n)));
  inputs.push_back(Bytes(seeds[2].begin(), seeds[2].end() - 1));
  for (int i = 0; i < 1500; ++i) inputs.push_back(m.Mutate(seeds[size_t(i) % seeds.size()], fields));

  for (const Bytes& file : inputs) {
    dir.Write("F.FNT", std::string(file.begin(), file.end()));
    const uint32_t convBefore = board->dos.LargestFreeBlock();
    const uint8_t error = ExpectedFontError(file);
    gfx.graphError = 0;
    const uint8_t slot = gfx.LoadFont("F");
    ASSERT_EQ(gfx.graphError, error) << "file of " << file.size() << " bytes";
    if (error != 0) {
      ASSERT_EQ(slot, graphics::Graphics::kBuiltinFontSlot);
      ASSERT_EQ(board->dos.LargestFreeBlock(), convBefore) << "a failed load keeps memory";
      continue;
    }
    ASSERT_LT(slot, graphics::Graphics::kFontSlots);
    graphics::FontSlot& font = gfx.fontSlots[slot];
    ASSERT_EQ(font.width, file[5]);
    ASSERT_EQ(font.height, file[6]);
    Bytes glyphs(fnt::GlyphBytes(font.height));
    board->mem.ReadBlock(font.glyphs.Linear(), glyphs.data(), glyphs.size());
    ASSERT_TRUE(std::equal(glyphs.begin(), glyphs.end(), file.begin() + fnt::kHeaderSize));
    // Give the slot back so that every input finds one free.
    board->dos.FreeMem(font.glyphs);
    font = {};
  }
}

}  // namespace
}  // namespace knuffix::fuzz
