#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "graphics/builtin_font.h"
#include "graphics/font_format.h"
#include "graphics_fixture.h"

namespace knuffix::graphics::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BuiltinFont, TellingRowsAndBlankGlyphs) {
  const std::pair<int, Bytes> rows[] = {{1, {0x00, 0x36, 0x00, 0x3E, 0x1C, 0x00}},
                                        {'0', {0x00, 0x1C, 0x26, 0x2A, 0x32, 0x1C}},
                                        {'A', {0x00, 0x1C, 0x32, 0x3E, 0x32, 0x32}},
                                        {'a', {0x00, 0x00, 0x1C, 0x32, 0x32, 0x1E}}};
  for (const auto& [c, expected] : rows)
    EXPECT_EQ(Bytes(kBuiltinFont.begin() + c * 6, kBuiltinFont.begin() + c * 6 + 6), expected) << c;
  int blank = 0;
  for (int c = 0; c < 256; ++c) {
    bool empty = true;
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(kBuiltinFont[c * 6 + j] & 0xC0, 0) << c;
      empty = empty && kBuiltinFont[c * 6 + j] == 0;
    }
    if (empty) {
      ++blank;
      EXPECT_TRUE(c == 0 || c == 32 || c == 255) << c;
    }
  }
  EXPECT_EQ(blank, 3);
}

// Letters and digits tell apart at 1x: no two of them are equal or differ
// in fewer than three pixels (a/o/e/c, g/9/q, l/1/I, 0/O/D were one or two
// apart once), the umlauts included; an umlaut differs from its own letter
// by its two dots.
TEST(BuiltinFont, NoTwoLettersOrDigitsLookAlike) {
  std::string shown = "\x8E\x99\x9A\x84\x94\x81\xE1";  // ÄÖÜäöüß
  for (char c = 'A'; c <= 'Z'; ++c) shown += c;
  for (char c = 'a'; c <= 'z'; ++c) shown += c;
  for (char c = '0'; c <= '9'; ++c) shown += c;
  auto differing = [](unsigned char a, unsigned char b) {
    int n = 0;
    for (int j = 0; j < 6; ++j) n += std::popcount(unsigned(kBuiltinFont[a * 6 + j] ^ kBuiltinFont[b * 6 + j]));
    return n;
  };
  const std::pair<unsigned char, unsigned char> withDots[] = {
      {'A', 0x8E}, {'O', 0x99}, {'U', 0x9A}, {'a', 0x84}, {'o', 0x94}, {'u', 0x81}};
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t k = i + 1; k < shown.size(); ++k) {
      const unsigned char a = shown[i], b = shown[k];
      const bool ownUmlaut = std::any_of(std::begin(withDots), std::end(withDots), [&](auto p) {
        return (p.first == a && p.second == b) || (p.first == b && p.second == a);
      });
      EXPECT_GE(differing(a, b), ownUmlaut ? 2 : 3) << "glyphs " << int(a) << " and " << int(b);
    }
}

struct Folder {
  knuffix::testing::TempDir dir;
};

class FontTest : public Folder, public GraphicsTest {
 protected:
  FontTest() : GraphicsTest({}, dir.str()) {}
  void SetUp() override { SetUpScreen(); }

  // A font whose glyph c has one row: bit 14 (column 0) and column `c % 9`.
  void WriteFont(const std::string& name, uint8_t width, uint8_t height) {
    fnt::Font f{width, height, {}};
    for (int c = 0; c < fnt::kGlyphCount; ++c)
      for (int j = 0; j < height; ++j) f.rows.push_back(j == 0 ? uint16_t(0x4000 | (0x4000 >> (c % 9))) : 0);
    auto bytes = fnt::EncodeFont(f);
    dir.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  void WriteRaw(const std::string& name, const Bytes& bytes) {
    dir.Write(name, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(FontTest, BuiltInTextIsDrawnPixelByPixel) {
  gfx.DrawTextBuiltIn(0, 0, "A", 9);
  std::set<Point> expected;
  const uint8_t rows[] = {0x00, 0x1C, 0x32, 0x3E, 0x32, 0x32};
  for (int j = 0; j < 6; ++j)
    for (int k = 0; k < 6; ++k)
      if (rows[j] & (0x20 >> k)) expected.insert({k, j});
  EXPECT_TRUE(expected.count({1, 1}) && expected.count({0, 2}) && expected.count({4, 2}));
  EXPECT_EQ(PixelsOf(9), expected);
  // The current font is the built-in one until a loaded font is selected.
  gfx.ClearFrame(0);
  gfx.DrawText(6, 0, "A", 9);
  std::set<Point> shifted;
  for (auto [x, y] : expected) shifted.insert({x + 6, y});
  EXPECT_EQ(PixelsOf(9), shifted);
}

TEST_F(FontTest, SlotsFillInOrderAndRunOut) {
  WriteFont("F.FNT", 8, 3);
  EXPECT_EQ(gfx.LoadFont("F"), 0);  // ".fnt" is added
  EXPECT_EQ(gfx.LoadFont("F.FNT"), 1);
  for (int i = 2; i < 16; ++i) ASSERT_EQ(gfx.LoadFont("F.FNT"), i);
  EXPECT_EQ(gfx.graphError, 0);
  EXPECT_EQ(gfx.currentFont, 255);
  EXPECT_EQ(gfx.LoadFont("MISSING"), 255);  // no slot: no file is even looked for
  EXPECT_EQ(gfx.TakeGraphError(), 1);
}

TEST_F(FontTest, BadFontFilesLeaveTheSlotFree) {
  WriteFont("OK.FNT", 4, 2);
  const auto good = dir.Read("OK.FNT");
  Bytes head(good.begin(), good.begin() + 7);
  Bytes glyphs(good.begin() + 7, good.end());
  auto with = [&](int at, uint8_t v) {
    Bytes b = head;
    b[at] = v;
    return b + glyphs;
  };
  struct Case {
    const char* what;
    Bytes file;
    uint8_t error;
  };
  const Case cases[] = {
      {"magic length", with(0, 5), 3},
      {"magic case", with(2, 'o'), 3},
      {"width 0", with(5, 0), 3},
      {"height 0", with(6, 0), 3},
      {"width 16", with(5, 16), 3},
      {"height 129", with(6, 129), 3},
      {"header cut", Bytes(head.begin(), head.begin() + 6), 2},
      {"one glyph byte short", head + Bytes(glyphs.begin(), glyphs.end() - 1), 2},
  };
  const uint32_t conv = board->dos.LargestFreeBlock();
  for (const auto& c : cases) {
    WriteRaw("BAD.FNT", c.file);
    EXPECT_EQ(gfx.LoadFont("BAD"), 255) << c.what;
    EXPECT_EQ(gfx.TakeGraphError(), c.error) << c.what;
    EXPECT_EQ(gfx.fontSlots[0].height, 0) << c.what;
    EXPECT_EQ(board->dos.LargestFreeBlock(), conv) << c.what;
  }
  EXPECT_EQ(gfx.LoadFont("OK"), 0);
}

TEST_F(FontTest, SelectFontTakesOnlyLoadedSlots) {
  WriteFont("F.FNT", 8, 3);
  gfx.SelectFont(0);
  EXPECT_EQ(gfx.currentFont, 255);
  ASSERT_EQ(gfx.LoadFont("F"), 0);
  gfx.SelectFont(16);
  gfx.SelectFont(1);
  EXPECT_EQ(gfx.currentFont, 255);
  gfx.SelectFont(0);
  EXPECT_EQ(gfx.currentFont, 0);
  gfx.SelectFont(255);  // no way back to the built-in font
  EXPECT_EQ(gfx.currentFont, 0);
}

TEST_F(FontTest, LoadedFontWidthAdvanceAndOverhang) {
  WriteFont("F.FNT", 8, 3);
  ASSERT_EQ(gfx.LoadFont("F"), 0);
  gfx.SelectFont(0);
  EXPECT_EQ(gfx.TextWidth("ABC"), 24);
  EXPECT_EQ(gfx.TextHeight("ABC"), 3);
  EXPECT_EQ(gfx.TextHeight(""), 0);
  // Glyph c sets column 0 and column c % 9 of its first row: 'A' (65) column
  // 2, 'B' column 3, 'C' column 4; glyph 8 sets column 8, the next cell's first.
  gfx.DrawText(10, 5, "ABC", 4);
  EXPECT_EQ(PixelsOf(4), (std::set<Point>{{10, 5}, {12, 5}, {18, 5}, {21, 5}, {26, 5}, {30, 5}}));
  gfx.ClearFrame(0);
  gfx.DrawText(0, 0, std::string(1, char(8)), 4);
  EXPECT_EQ(PixelsOf(4), (std::set<Point>{{0, 0}, {8, 0}}));
  // Code 255 has no glyph: it advances and draws nothing.
  gfx.ClearFrame(0);
  gfx.DrawText(0, 0, std::string("\xFF") + "A", 4);
  EXPECT_EQ(PixelsOf(4), (std::set<Point>{{8, 0}, {10, 0}}));
}

TEST_F(FontTest, TextIsCutAtTheClipWindow) {
  gfx.SetClipWindow(0, 0, 9, 50);
  gfx.DrawTextBuiltIn(0, 0, "AA", 9);  // the second A spans columns 6..11
  for (auto [x, y] : PixelsOf(9)) EXPECT_LE(x, 9);
  EXPECT_EQ(Pixel(6, 2), 9);
  EXPECT_EQ(Pixel(10, 2), 0);  // column 4 of the second A lies outside
}

}  // namespace
}  // namespace knuffix::graphics::test
