// The converter: PNG pictures of every kind to PXF and back, matched onto
// a palette, libraries in both directions with their names and read by the
// game's archive reader, the rat position tables as text, its exit codes
// and messages, and that it replaces a file only whole and only when told.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "art/palette.h"
#include "converter.h"
#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "graphics/pxf_format.h"
#include "png_io.h"
#include "position_table.h"
#include "support/test_board.h"

namespace knuffix::pxfconv {
namespace {

namespace pxf = graphics::pxf;
using Bytes = std::vector<uint8_t>;

// A PNG of another kind than the converter writes, by libpng's simple API.
Bytes SimplePng(uint32_t w, uint32_t h, uint32_t format, const Bytes& samples) {
  // libpng's simple API is called twice with the same arguments. Given a null buffer it only
  // reports the size needed in `size`; the second call fills the buffer and sets `size` to the
  // bytes written, to which the vector is then cut. Row stride 0 means tightly packed rows, so
  // `samples` must hold exactly w × h pixels of the given format. The checks are EXPECT and not
  // ASSERT because an ASSERT can't return from a function with a result.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, samples.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// Runs the converter inside the test process on files in a directory of its own. GoogleTest builds
// a new fixture object for each TEST_F, so files with the same name in two tests don't meet, and
// an overwrite check sees only what its own test wrote.
class PxfconvTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
  void Put(const std::string& name, const Bytes& b) { dir.Write(name, std::string(b.begin(), b.end())); }
  Bytes Get(const std::string& name) {
    const std::string s = dir.Read(name);
    return Bytes(s.begin(), s.end());
  }
  // Turns the short names of a test into paths. An argument with a dot in it counts as a file, one
  // beginning with "out" as an output folder; commands and options such as "topxf" or "--force" go
  // through as they are. A new option containing a dot would be taken for a file here. The vector
  // is a copy, so the caller's argument list keeps its short names for messages.
  Outcome Run(std::vector<std::string> args) {
    for (std::string& a : args)
      if (a.find('.') != std::string::npos || a.starts_with("out")) a = Path(a);
    return RunConverter(args);
  }
  // A picture that can't be decoded is recorded as a failure but still returned, so the caller
  // goes on with whatever the decoder left in `image`.
  pxf::Image Pxf(const std::string& name) {
    pxf::Image image;
    EXPECT_EQ(pxf::DecodeFile(Get(name), image), pxf::FileStatus::Ok) << name;
    return image;
  }
  // An indexed picture whose palette values survive 8 -> 6 -> 8 bits.
  static IndexedImage Indexed(uint32_t w, uint32_t h) {
    IndexedImage img;
    img.width = w, img.height = h;
    // 7 and 256 have no common factor, so the indices don't repeat within 256 pixels: 0, 7, 14 and
    // so on, with pixel 37 wrapping round to 3. Swapped or shifted pixels therefore show up in a
    // comparison.
    for (uint32_t i = 0; i < w * h; ++i) img.pixels.push_back(uint8_t(i * 7 % 256));
    for (int k = 0; k < 256; ++k) {
      // Red holds the low six bits of k and blue the high six, so all 256 entries differ and none
      // can be merged with another. Entry 5 is (5, 58, 1). The widening below repeats the top bits
      // at the bottom: 58 becomes 232 | 3 = 235, and 63 becomes 255, the full 8-bit range.
      const uint8_t v[3] = {uint8_t(k % 64), uint8_t(63 - k % 64), uint8_t(k / 4)};
      for (int c = 0; c < 3; ++c) img.palette[size_t(k) * 3 + size_t(c)] = uint8_t(v[c] << 2 | v[c] >> 4);
    }
    return img;
  }

  testing::TempDir dir;
};

// The path for a PNG that already has a palette: indices must come through unchanged both ways,
// and the colours must survive the step down to 6 bits and back. The width of 33 is odd, so a row
// padded to an even length would shift the pixels after it.
TEST_F(PxfconvTest, AnIndexedPngGoesToPxfWithItsPaletteAndComesBackTheSame) {
  const IndexedImage img = Indexed(33, 7);
  Bytes png;
  std::string error;
  ASSERT_TRUE(WritePng(img, png, error)) << error;
  Put("in.png", png);
  ASSERT_EQ(Run({"topxf", "in.png", "a.pxf"}).code, 0);
  const pxf::Image pic = Pxf("a.pxf");
  EXPECT_EQ(pic.width, 33);
  EXPECT_EQ(pic.height, 7);
  EXPECT_EQ(pic.pixels, img.pixels);
  ASSERT_TRUE(pic.palette.has_value());
  // Entry 5 of Indexed() is red 5 and green 63 - 5 = 58, stored in the PNG as 20 and 235.
  EXPECT_EQ((*pic.palette)[3 * 5], 5);       // 6-bit values
  EXPECT_EQ((*pic.palette)[3 * 5 + 1], 58);

  ASSERT_EQ(Run({"topng", "a.pxf", "back.png"}).code, 0);
  IndexedImage back;
  ASSERT_TRUE(ReadPng(Get("back.png"), back, error)) << error;
  EXPECT_EQ(back.pixels, img.pixels);
  EXPECT_EQ(back.palette, img.palette);
}

// Without a palette in the PNG the converter makes one, giving each new colour the next free
// number. The 6-bit values are rounded, not shifted: 200 × 63 / 255 is 49.4, hence 49, where 200
// >> 2 would be 50; 8 gives 1.98, hence 2. With alpha, index 0 is kept for transparent pixels and
// stored as black, so the green seen first gets 1. Alpha 127 counts as transparent, 200 as opaque.
TEST_F(PxfconvTest, GreyRgbAndAlphaPngsAreNumberedByFirstAppearance) {
  struct Case {
    const char* what;
    uint32_t format;
    Bytes samples;  // 4 x 1 pixels
    Bytes indices;
    Bytes firstColours;  // 6-bit red, green, blue of the first indices
  };
  const Case cases[] = {
      {"RGB", PNG_FORMAT_RGB, {255, 0, 0, 0, 0, 255, 255, 0, 0, 8, 8, 8}, {0, 1, 0, 2}, {63, 0, 0, 0, 0, 63, 2, 2, 2}},
      {"grey", PNG_FORMAT_GRAY, {10, 200, 200, 10}, {0, 1, 1, 0}, {2, 2, 2, 49, 49, 49}},
      {"RGBA, transparent is 0",
       PNG_FORMAT_RGBA,
       {0, 255, 0, 255, 9, 9, 9, 0, 0, 255, 0, 200, 1, 2, 3, 127},
       {1, 0, 1, 0},
       {0, 0, 0, 0, 63, 0}},
  };
  for (const Case& c : cases) {
    Put("in.png", SimplePng(4, 1, c.format, c.samples));
    // The cases share one output file, so from the second on the run would be refused without
    // --force.
    ASSERT_EQ(Run({"--force", "topxf", "in.png", "a.pxf"}).code, 0) << c.what;
    const pxf::Image pic = Pxf("a.pxf");
    EXPECT_EQ(pic.pixels, c.indices) << c.what;
    // Only as many palette bytes as the case lists are compared; what the unused entries hold is
    // left open.
    EXPECT_EQ(Bytes(pic.palette->begin(), pic.palette->begin() + long(c.firstColours.size())), c.firstColours)
        << c.what;
  }
  // 257 colours are too many.
  Bytes many;
  // Red counts 0 to 255 and green is 0, until i = 256 gives (0, 1, 0), the 257th colour. Many of
  // these fall together in 6 bits, so the refusal shows that colours are counted at 8 bits, before
  // they are reduced.
  for (int i = 0; i < 257; ++i) many.insert(many.end(), {uint8_t(i), uint8_t(i >> 8), 0});
  Put("many.png", SimplePng(257, 1, PNG_FORMAT_RGB, many));
  const Outcome o = Run({"topxf", "many.png", "m.pxf"});
  EXPECT_EQ(o.code, exit_code::kNotAccepted);
  EXPECT_NE(o.message.find("256 Farben"), std::string::npos) << o.message;
}

// Covers PNG rows with several pixels in a byte, written by another program. Nine pixels of 2 bits
// take 18 bits, so the third byte of each row is only partly used, and the blue point at x = 8
// lies in it. Where the tool is not installed the test is skipped, not failed.
TEST_F(PxfconvTest, LowBitDepthPngsFromImageMagickKeepTheirIndices) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
  // Four colours in 2 bits per pixel.
  const std::string cmd = "convert -size 9x3 xc:black -fill red -draw 'point 1,0' -fill blue -draw 'point 8,2' "
                          "-fill white -draw 'point 4,1' -define png:bit-depth=2 PNG8:'" + Path("low.png") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(Run({"topxf", "low.png", "low.pxf"}).code, 0);
  const pxf::Image pic = Pxf("low.pxf");
  // Looks the colour up through the pixel's index, because the order in which the other program
  // numbers its colours is not fixed. The 9 is the picture's width.
  auto colour = [&](int x, int y) {
    const uint8_t* p = &(*pic.palette)[size_t(pic.pixels[size_t(y) * 9 + size_t(x)]) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(colour(0, 0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(colour(1, 0), (std::vector<int>{63, 0, 0}));
  EXPECT_EQ(colour(8, 2), (std::vector<int>{0, 0, 63}));
  EXPECT_EQ(colour(4, 1), (std::vector<int>{63, 63, 63}));
}

// Packs two PNGs, then opens the result with the game's own reader, so the writer is not merely
// checked against its own unpacker. The file is written as ratte.lib and opened as RATTE.LIB: the
// name must be found whatever its case.
TEST_F(PxfconvTest, LibrariesBothWaysAndTheGameReadsThem) {
  Bytes a, b;
  std::string error;
  ASSERT_TRUE(WritePng(Indexed(5, 4), a, error));
  ASSERT_TRUE(WritePng(Indexed(2, 9), b, error));
  Put("frame-one.png", a);
  Put("b.png", b);
  ASSERT_EQ(Run({"pack", "ratte.lib", "frame-one.png", "b.png"}).code, 0);

  // The game's archive and picture readers.
  auto board = testing::MakeBoard({}, dir.str());
  flatmem::FlatMemory flat(*board);
  flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 1024 * 1024);
  graphics::Graphics gfx(*board, flat);
  gfx.InitGraphics();
  gfx.SetGraphMode(0x13);
  archive::Archive lib(*board);
  lib.InitArchiveModule();
  ASSERT_TRUE(lib.OpenArchive("RATTE.LIB"));
  ASSERT_EQ(lib.ArchiveEntryCount(), 2);
  EXPECT_EQ(lib.directory[0].Name(), "frame-on.pxf");  // a DOS name: 8 characters and .pxf
  EXPECT_EQ(lib.directory[1].Name(), "b.pxf");
  uint32_t offset = 0, size = 0;
  // Entries are numbered from 0, so 1 is the second picture, which the size 2 × 9 confirms below.
  // The offset and size filled in here tell LoadPicture which part of the library to read.
  ASSERT_TRUE(lib.FindArchiveEntry(1, "", offset, size));
  graphics::Picture p;
  gfx.LoadPicture("RATTE.LIB", p, int32_t(offset), int32_t(size));
  ASSERT_EQ(gfx.graphError, 0);
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 9);

  // The PNG names come from the library's directory, not from the files that were packed:
  // frame-one.png comes back as frame-on.png.
  ASSERT_EQ(Run({"unpack", "ratte.lib", "out"}).code, 0);
  IndexedImage first, second;
  ASSERT_TRUE(ReadPng(Get("out/frame-on.png"), first, error));
  ASSERT_TRUE(ReadPng(Get("out/b.png"), second, error));
  EXPECT_EQ(first.pixels, Indexed(5, 4).pixels);
  EXPECT_EQ(second.pixels, Indexed(2, 9).pixels);
  EXPECT_EQ(second.palette, Indexed(2, 9).palette);
}

// Each kind of refusal has its own exit code and a message of a single line, and none of them may
// leave a file behind or touch an existing one. Output files are therefore looked at only after
// all the failing runs.
TEST_F(PxfconvTest, ExitCodesAndNoOverwritingUnlessForced) {
  Bytes png;
  std::string error;
  ASSERT_TRUE(WritePng(Indexed(3, 3), png, error));
  Put("ok.png", png);
  Put("taken.pxf", {1, 2, 3});
  Put("text.png", {'h', 'e', 'l', 'l', 'o'});
  Put("cut.png", Bytes(png.begin(), png.begin() + long(png.size() / 2)));
  Put("bad.pxf", {3, 'P', 'X', 'F', 9, 0, 9, 0, 1, 0, 0xFF, 1, 0});
  Put("bad.lib", {3, 0, 0});
  // Headers claiming 65,535 x 65,535 and 8,000 x 8,000 pixels, followed by
  // the small picture's data: refused before anything is allocated.
  auto claiming = [&](uint32_t w, uint32_t h) {
    // The fields sit at fixed places in a PNG: an 8-byte signature, 4 bytes of length, "IHDR" at
    // 12, width at 16, height at 20 and the check sum at 29. Numbers are stored high byte first,
    // so 8000 becomes 0, 0, 31, 64.
    Bytes b = png;
    for (int i = 0; i < 4; ++i) b[16 + size_t(i)] = uint8_t(w >> (24 - 8 * i)), b[20 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
    // The check sum covers the 4 letters and 13 bytes of data, 17 in all. It has to be made anew,
    // or the file would be refused as damaged before its size is judged.
    const uLong crc = crc32(0, b.data() + 12, 17);  // over "IHDR" and its data
    for (int i = 0; i < 4; ++i) b[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return b;
  };
  Put("huge.png", claiming(65535, 65535));
  Put("big.png", claiming(8000, 8000));
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{}, exit_code::kUsage},
      {{"topxf", "ok.png"}, exit_code::kUsage},
      {{"convert", "ok.png", "x.pxf"}, exit_code::kUsage},
      {{"topxf", "missing.png", "x.pxf"}, exit_code::kCannotRead},
      {{"topxf", "text.png", "x.pxf"}, exit_code::kNotAccepted},
      {{"topxf", "cut.png", "x.pxf"}, exit_code::kNotAccepted},
      {{"topxf", "huge.png", "x.pxf"}, exit_code::kNotAccepted},
      {{"topxf", "big.png", "x.pxf"}, exit_code::kNotAccepted},
      {{"topng", "bad.pxf", "x.png"}, exit_code::kNotAccepted},
      {{"unpack", "bad.lib", "out"}, exit_code::kNotAccepted},
      {{"topxf", "ok.png", "taken.pxf"}, exit_code::kExists},
      {{"topxf", "ok.png", "nofolder/x.pxf"}, exit_code::kCannotWrite},
  };
  // No run here is forced, so x.pxf must stay missing all the way through: had one case written
  // it, the next would stop with kExists instead of its own code.
  for (const Case& c : cases) {
    const Outcome o = Run(c.args);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(o.code, c.code) << line << o.message;
    EXPECT_FALSE(o.message.empty()) << line;
    EXPECT_EQ(o.message.find('\n'), std::string::npos) << line;
  }
  // The two sizes are refused for different reasons. 65535 is still allowed as a side, but 65535 ×
  // 65535 is far above 64 Mi = 67,108,864 pixels. 8000 × 8000 = 64,000,000 is below that limit, so
  // it is the length of the file that gives it away.
  EXPECT_EQ(Run({"topxf", "huge.png", "x.pxf"}).message,
            Path("huge.png") + ": das Bild ist zu groß (65535 × 65535 Pixel; höchstens 65535 je Seite und 64 Mi Pixel)");
  EXPECT_EQ(Run({"topxf", "big.png", "x.pxf"}).message,
            Path("big.png") + ": die Datei ist zu kurz für ein Bild von 8000 × 8000 Pixel");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.pxf"));  // no failed run left a file
  EXPECT_EQ(Get("taken.pxf"), (Bytes{1, 2, 3}));
  // The same arguments that ended in kExists above now succeed; -f is the short form of --force.
  // Width 3 shows that the new picture replaced the three bytes.
  ASSERT_EQ(Run({"-f", "topxf", "ok.png", "taken.pxf"}).code, 0);
  EXPECT_EQ(Pxf("taken.pxf").width, 3);
}

// A small palette of our own: entry k is given, the rest a far-off green.
pxf::Palette SmallPalette(const std::vector<std::array<uint8_t, 3>>& entries) {
  // Values are 6-bit, as PXF stores them. The filler is written to all 256 entries first and the
  // given ones over it, so `entries` may be shorter than the palette but not longer.
  pxf::Palette p;
  for (size_t k = 0; k < 256; ++k) p[k * 3] = 0, p[k * 3 + 1] = 63, p[k * 3 + 2] = 0;
  for (size_t k = 0; k < entries.size(); ++k)
    for (size_t c = 0; c < 3; ++c) p[k * 3 + c] = entries[k][c];
  return p;
}

// An indexed PNG with `colours` palette entries (8-bit) and tRNS values.
Bytes IndexedPng(uint32_t w, const Bytes& indices, const std::vector<std::array<uint8_t, 3>>& colours,
                 const Bytes& trns = {}) {
  // Like SimplePng, but the samples are indices and the colours go in a separate colour map. The
  // height follows from the number of indices, which must be a multiple of `w`. As soon as `trns`
  // has a value the map has four bytes an entry instead of three, and `format` must agree with
  // that, or libpng would read the entries out of step.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = uint32_t(indices.size() / w);
  image.format = trns.empty() ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = uint32_t(colours.size());
  Bytes map;
  for (size_t k = 0; k < colours.size(); ++k) {
    map.insert(map.end(), colours[k].begin(), colours[k].end());
    // A tRNS list may be shorter than the palette, and entries past its end are opaque: with three
    // colours and {0}, the alpha values are 0, 255, 255.
    if (!trns.empty()) map.push_back(k < trns.size() ? trns[k] : 255);
  }
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, map.data()));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), 0, map.data()));
  out.resize(size);
  return out;
}

TEST_F(PxfconvTest, PngsAreMatchedOntoTheGamesPaletteOrAGivenOne) {
  const pxf::Palette& game = mkdata::art::GamePalette();
  // Widens an entry from 6 to 8 bits per channel, the form in which a paint program would show it.
  auto gameColour = [&](size_t e) {
    return Bytes{uint8_t(game[e * 3] << 2 | game[e * 3] >> 4), uint8_t(game[e * 3 + 1] << 2 | game[e * 3 + 1] >> 4),
                 uint8_t(game[e * 3 + 2] << 2 | game[e * 3 + 2] >> 4)};
  };
  // Colours all taken from the game's palette, painted as RGB: they become
  // the game's entries, and the picture carries the game's palette.
  Bytes rgb;
  // Out of order and with 200 twice: numbering by first appearance would give 0, 1, 2, 0, so the
  // expected 200, 17, 225, 200 can only come from a match with the game's palette.
  for (size_t e : {200, 17, 225, 200}) {
    const Bytes c = gameColour(e);
    rgb.insert(rgb.end(), c.begin(), c.end());
  }
  Put("game.png", SimplePng(4, 1, PNG_FORMAT_RGB, rgb));
  ASSERT_EQ(Run({"topxf", "game.png", "game.pxf"}).code, 0);
  pxf::Image pic = Pxf("game.pxf");
  EXPECT_EQ(pic.pixels, (Bytes{200, 17, 225, 200}));
  EXPECT_EQ(*pic.palette, game);
  // With transparency: transparent pixels are 0, the others still the
  // game's entries.
  Bytes rgba = {0, 0, 0, 0};
  for (size_t e : {17, 200}) {
    const Bytes c = gameColour(e);
    rgba.insert(rgba.end(), c.begin(), c.end());
    rgba.push_back(255);
  }
  Put("game-alpha.png", SimplePng(3, 1, PNG_FORMAT_RGBA, rgba));
  ASSERT_EQ(Run({"topxf", "game-alpha.png", "alpha.pxf"}).code, 0);
  pic = Pxf("alpha.pxf");
  EXPECT_EQ(pic.pixels, (Bytes{0, 17, 200}));
  EXPECT_EQ(*pic.palette, game);

  // A palette of our own, taken from a PXF file and from a library (its
  // last picture with a palette).
  const pxf::Palette own = SmallPalette({{0, 0, 0}, {0, 0, 40}, {20, 20, 20}, {63, 0, 0}, {63, 0, 0}});
  pxf::Image holder{1, 1, {0}, own};
  Put("own.pxf", pxf::EncodeFile(holder));
  pxf::Image bare{1, 1, {0}, std::nullopt};
  // The picture without a palette comes last, so the reader has to pass over it and take the
  // palette of the one before.
  const auto library = archive::WriteArchive({{"a.pxf", pxf::EncodeFile(holder)}, {"b.pxf", pxf::EncodeFile(bare)}});
  Put("own.lib", *library);
  // (40, 40, 120) lies nearer the grey (80, 80, 80) than the blue (0, 0, 162)
  // by plain RGB distance, but the eye sees blue: the perceptual match
  // takes the blue. (255, 0, 0) is entry 3 exactly; an indexed pixel whose
  // own index holds its colour (4) keeps it. With transparency an opaque
  // black is not matched to entry 0, the transparent one.
  struct Case {
    const char* what;
    Bytes png;
    Bytes indices;
  };
  // In the indexed case, entry 7 is the bluish colour, but place 7 of the target palette is the
  // green filler, so the index can't stay and becomes 1. In the tRNS case, pixel 0 is an opaque
  // red and goes to 3, pixel 1 uses the transparent entry and becomes 0, and pixel 2 is an opaque
  // black that may not use 0 and lands on the dark grey, 2. The plain RGB black has no
  // transparency to keep clear of and does get 0.
  const Case cases[] = {
      {"RGB", SimplePng(4, 1, PNG_FORMAT_RGB, {40, 40, 120, 255, 0, 0, 78, 78, 84, 0, 0, 0}), {1, 3, 2, 0}},
      {"indexed",
       IndexedPng(3, {4, 4, 7}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {255, 0, 0}, {5, 5, 5}, {6, 6, 6}, {40, 40, 120}}),
       {4, 4, 1}},
      {"indexed with tRNS", IndexedPng(3, {0, 1, 2}, {{255, 0, 0}, {255, 0, 0}, {0, 0, 0}}, {255, 0, 255}), {3, 0, 2}},
  };
  for (const char* source : {"own.pxf", "own.lib"})
    for (const Case& c : cases) {
      Put("in.png", c.png);
      ASSERT_EQ(Run({"-f", "--palette", source, "topxf", "in.png", "out.pxf"}).code, 0) << c.what;
      pic = Pxf("out.pxf");
      EXPECT_EQ(pic.pixels, c.indices) << c.what << " onto " << source;
      EXPECT_EQ(*pic.palette, own) << c.what;
    }
  // A palette file without palette, or that is no picture at all.
  EXPECT_EQ(Run({"--palette", "own.lib", "topng", "own.pxf", "x.png"}).code, exit_code::kUsage);
  Put("bare.pxf", pxf::EncodeFile(bare));
  EXPECT_EQ(Run({"--palette", "bare.pxf", "topxf", "in.png", "x.pxf"}).code, exit_code::kNotAccepted);
  Put("junk.lib", {7, 7});
  EXPECT_EQ(Run({"--palette", "junk.lib", "topxf", "in.png", "x.pxf"}).code, exit_code::kNotAccepted);
}

// Index 0 has to be the transparent one in the PXF. If the PNG's transparent entry is already 0,
// nothing moves, but its colour becomes black in place of (1, 200, 3). If it is entry 1, the
// picture is renumbered: the first opaque colour met gets 1, the next 2, and pixels 0, 1, 2, 1
// turn into 1, 0, 2, 0.
TEST_F(PxfconvTest, TransparencyOfIndexedPngsBecomesColourZero) {
  struct Case {
    const char* what;
    Bytes png;
    Bytes indices;
  };
  // Colours of no palette of the game, so they keep their own.
  const Case cases[] = {
      {"entry 0 transparent: the indices stay",
       IndexedPng(3, {0, 1, 2}, {{1, 200, 3}, {5, 100, 7}, {9, 150, 11}}, {0}), {0, 1, 2}},
      {"another entry transparent: renumbered, it is 0",
       IndexedPng(4, {0, 1, 2, 1}, {{1, 200, 3}, {5, 100, 7}, {9, 150, 11}}, {255, 0, 255}), {1, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    Put("in.png", c.png);
    ASSERT_EQ(Run({"-f", "topxf", "in.png", "out.pxf"}).code, 0) << c.what;
    const pxf::Image pic = Pxf("out.pxf");
    EXPECT_EQ(pic.pixels, c.indices) << c.what;
    EXPECT_EQ(Bytes(pic.palette->begin(), pic.palette->begin() + 3), (Bytes{0, 0, 0})) << c.what;
  }
}

TEST_F(PxfconvTest, UnpackEditPackKeepsNamesAndOrderAndTakesPxfFiles) {
  // Twelve pictures, so that name order (ratte10 before ratte2) is not the
  // library's order.
  std::vector<archive::ArchiveItem> items;
  for (int i = 0; i < 12; ++i) {
    // Each picture has its own width, i + 1, and is filled with its own number, so two that
    // changed places would make the libraries differ.
    pxf::Image image{uint16_t(i + 1), 2, Bytes(size_t(i + 1) * 2, uint8_t(i)), mkdata::art::GamePalette()};
    items.push_back({"ratte" + std::to_string(i) + ".pxf", pxf::EncodeFile(image)});
  }
  const Bytes library = *archive::WriteArchive(items);
  Put("ratte.lib", library);
  for (const char* format : {"png", "pxf"}) {
    const std::string folder = std::string("out-") + format;
    std::vector<std::string> args = {"unpack", "ratte.lib", folder};
    // Options are put in front of the command.
    if (format == std::string("pxf")) args.insert(args.begin(), "--pxf");
    ASSERT_EQ(Run(args).code, 0) << format;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / folder / ("ratte10." + std::string(format))));
    ASSERT_EQ(Run({"-f", "pack", "again.lib", folder}).code, 0) << format;
    // Compared byte for byte, which covers names, order, palettes and pixel encoding at once.
    // Packing a folder must follow the list that unpack wrote into it, inhalt.txt, since sorting
    // by name would change the order. -f is needed because the second round writes again.lib anew.
    EXPECT_EQ(Get("again.lib"), library) << format;
  }
  // A picture changed in PNG and one given as PXF, in the list's place.
  IndexedImage changed;
  std::string error;
  ASSERT_TRUE(ReadPng(Get("out-png/ratte3.png"), changed, error));
  // Only the indices change; the palette read from the PNG is written back with them, so colour 9
  // is still the game's entry 9 when the picture is matched.
  changed.pixels.assign(changed.pixels.size(), 9);
  Bytes png;
  ASSERT_TRUE(WritePng(changed, png, error));
  Put("out-png/ratte3.png", png);
  // Both kinds of input may stand in one call. The folder is dropped from the entry's name and the
  // ending becomes .pxf for either.
  ASSERT_EQ(Run({"-f", "pack", "mixed.lib", "out-pxf/ratte0.pxf", "out-png/ratte3.png"}).code, 0);
  auto board = testing::MakeBoard({}, dir.str());
  archive::Archive reader(*board);
  reader.InitArchiveModule();
  ASSERT_TRUE(reader.OpenArchive("MIXED.LIB"));
  ASSERT_EQ(reader.ArchiveEntryCount(), 2);
  EXPECT_EQ(reader.directory[0].Name(), "ratte0.pxf");
  EXPECT_EQ(reader.directory[1].Name(), "ratte3.pxf");
  const Bytes mixed = Get("mixed.lib");
  pxf::Image third;
  ASSERT_EQ(pxf::DecodeFile(std::span(mixed).subspan(reader.directory[1].offset, reader.directory[1].size), third),
            pxf::FileStatus::Ok);
  // Eight bytes of value 9, not the two bytes 8 and 9: ratte3 is 4 pixels wide and 2 high.
  EXPECT_EQ(third.pixels, Bytes(8, 9));
  // A list naming a missing file refuses the whole pack.
  dir.Write("out-png/inhalt.txt", "ratte0.png\nweg.png\n");
  EXPECT_EQ(Run({"pack", "none.lib", "out-png"}).code, exit_code::kCannotRead);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.lib"));
}

// A library's names are not used as file names unchecked. One that can't be used is replaced by
// "bild" and the entry's position counted from 0, so entries 0, 2 and 3 become bild000, bild002
// and bild003, with one warning each. A.PXF counts as a repeat of a.pxf because case is ignored,
// which also keeps the two apart on file systems that don't distinguish it.
TEST_F(PxfconvTest, UnpackNamesFilesSafelyAndSaysWhenALibraryIsEmpty) {
  const Bytes picture = pxf::EncodeFile({1, 1, {5}, std::nullopt});
  // Names that would leave the folder, repeat, or are empty.
  Put("odd.lib", *archive::WriteArchive({{"../x.pxf", picture}, {"a.pxf", picture}, {"A.PXF", picture}, {"", picture}}));
  const Outcome o = Run({"unpack", "odd.lib", "out"});
  ASSERT_EQ(o.code, 0) << o.message;
  EXPECT_EQ(o.warnings.size(), 3u);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "out")) names.push_back(e.path().filename());
  // A directory is listed in no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "bild000.png", "bild002.png", "bild003.png", "inhalt.txt"}));
  // The place where "../x" would have ended up, one level above the output folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));

  Put("empty.lib", {0});
  const Outcome empty = Run({"unpack", "empty.lib", "nothing"});
  EXPECT_EQ(empty.code, 0);
  ASSERT_EQ(empty.warnings.size(), 1u);
  EXPECT_NE(empty.warnings[0].find("leere Bibliothek"), std::string::npos) << empty.warnings[0];
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nothing"));
}

TEST_F(PxfconvTest, PositionTablesGoToTextAndBackCheckedLineByLine) {
  // Holds both ends of the signed 16-bit range, -32768 and 32767, so a value read as unsigned or
  // cut short would show.
  const std::vector<Position> table = {{143, 137}, {-94, -5}, {0, 32767}, {-32768, 12}};
  Put("ratte.dat", WritePositionTable(table));
  ASSERT_EQ(Run({"dat2txt", "ratte.dat", "ratte.txt"}).code, 0);
  const std::string text = dir.Read("ratte.txt");
  EXPECT_NE(text.find("     1    -94     -5\n"), std::string::npos) << text;
  // Edited by hand: a comment, spaces, CR LF line ends.
  dir.Write("edited.txt", text + "# one more\r\n  4   7 -8  # the last\r\n");
  const Outcome back = Run({"txt2dat", "edited.txt", "ratte2.dat"});
  ASSERT_EQ(back.code, 0) << back.message;
  std::vector<Position> read;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(ReadPositionTable(Get("ratte2.dat"), read, error, warnings));
  ASSERT_EQ(read.size(), 5u);
  EXPECT_EQ(read[1].x, -94);
  EXPECT_EQ(read[3].x, -32768);
  EXPECT_EQ(read[4].y, -8);
  const Bytes written = Get("ratte2.dat");
  // A record takes 8 bytes: x and y as 16-bit numbers, low byte first, then four unused bytes
  // written as 0.
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), (Bytes{143, 0, 137, 0, 0, 0, 0, 0}));
  // The game reads 20 records of a ratte table: fewer are written, with a warning.
  ASSERT_EQ(back.warnings.size(), 1u);
  EXPECT_NE(back.warnings[0].find("20"), std::string::npos);

  struct Case {
    std::string text;
    std::string message;  // expected in the refusal
  };
  const Case cases[] = {
      {"0 1 2\n2 3 4\n", "Zeile 2: Bild 1 erwartet, 2 gefunden"},
      {"0 1\n", "Zeile 1: erwartet sind drei Zahlen"},
      {"# x\n\n0 1 2 3\n", "Zeile 3: erwartet sind drei Zahlen"},
      {"0 1 zwei\n", "Zeile 1: „0 1 zwei“ sind nicht drei ganze Zahlen"},
      {"0 1.5 2\n", "Zeile 1:"},
      {"0 32768 0\n", "Zeile 1: x und y liegen zwischen -32768 und 32767"},
      {"# nichts\n", "keine Einträge"},
  };
  for (const Case& c : cases) {
    dir.Write("bad.txt", c.text);
    const Outcome o = Run({"txt2dat", "bad.txt", "bad.dat"});
    EXPECT_EQ(o.code, exit_code::kNotAccepted) << c.text;
    EXPECT_NE(o.message.find(c.message), std::string::npos) << o.message;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.dat"));
  // 13 bytes are one record of 8 and a rest of 5, so the length alone is reason to refuse.
  Put("short.dat", Bytes(13, 0));
  EXPECT_EQ(Run({"dat2txt", "short.dat", "short.txt"}).code, exit_code::kNotAccepted);
  Put("used.dat", {1, 0, 2, 0, 9, 0, 0, 0});
  const Outcome used = Run({"dat2txt", "used.dat", "used.txt"});
  EXPECT_EQ(used.code, 0);
  EXPECT_EQ(used.warnings.size(), 1u);  // the unused bytes are not 0 and are dropped
}

TEST_F(PxfconvTest, AFailedReplaceLeavesTheOldFileWholeAndNoTemporaryBehind) {
  Bytes png;
  std::string error;
  ASSERT_TRUE(WritePng(Indexed(200, 200), png, error));
  Put("big.png", png);
  Put("old.lib", {1, 2, 3});
  // The child may write files of at most 100 bytes, as a nearly full disk
  // would let it: the new library cannot be written whole.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default the signal for exceeding the limit ends the process. Once it is ignored, the
    // write fails with an error instead, and the converter gets to clean up and report it.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit leaves without running destructors or exit handlers, so the child neither removes the
    // directory the parent still needs nor goes on with the test program. The exit code is all
    // that reaches the parent.
    _exit(Run({"--force", "pack", "old.lib", "big.png"}).code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Tells a normal end from death by a signal; only then does WEXITSTATUS mean anything.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), exit_code::kCannotWrite);
  EXPECT_EQ(Get("old.lib"), (Bytes{1, 2, 3}));
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);  // big.png and old.lib: the temporary file is gone
  // Without the limit it replaces the old file.
  ASSERT_EQ(Run({"--force", "pack", "old.lib", "big.png"}).code, 0);
  // The finished library is larger than the child's 100 bytes, so the failure above did come from
  // the limit.
  EXPECT_GT(Get("old.lib").size(), 100u);
}

TEST_F(PxfconvTest, MessagesAreItsOwnAndLargePicturesAreWarnedOf) {
  Bytes png;
  std::string error;
  ASSERT_TRUE(WritePng(Indexed(3, 3), png, error));
  // Header fields and data damaged in ways libpng would name in its words.
  auto patched = [&](size_t at, uint8_t value, bool fixCrc) {
    Bytes b = png;
    b[at] = value;
    if (fixCrc) {
      const uLong crc = crc32(0, b.data() + 12, 17);
      for (int i = 0; i < 4; ++i) b[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    }
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    std::string message;
  };
  // Byte 24 is the bit depth and 19 the low byte of the width, whose other bytes are already 0 for
  // a width of 3. Twelve bytes are the signature and a chunk length, without the chunk's name. The
  // last 30 bytes are the closing chunk, 12 long, and the end of the image data before it.
  const Case cases[] = {
      {"bit depth 3", patched(24, 3, true), "beschädigtes PNG-Bild: unbekannte Farbart oder Farbtiefe"},
      {"width 0", patched(19, 0, true), "beschädigtes PNG-Bild: Breite oder Höhe 0"},
      {"header's check sum wrong", patched(29, uint8_t(png[29] ^ 1), false), "beschädigtes PNG-Bild"},
      {"no header", Bytes(png.begin(), png.begin() + 12), "beschädigtes PNG-Bild: der Bildkopf fehlt"},
      {"cut short", Bytes(png.begin(), png.end() - 30), "die Datei endet vor dem Ende des Bildes"},
  };
  for (const Case& c : cases) {
    Put("in.png", c.file);
    const Outcome o = Run({"topxf", "in.png", "x.pxf"});
    EXPECT_EQ(o.code, exit_code::kNotAccepted) << c.what;
    // The whole message is compared, not a part of it, so any wording of libpng's added to it
    // would fail the test.
    EXPECT_EQ(o.message, Path("in.png") + ": " + c.message) << c.what;
  }

  // One pixel wider than the 320 of graphics mode 0x13. The picture is still converted with code
  // 0, by both commands, and the warning gives its size. The 256 × 256 picture at the end brings
  // no warning, although it is higher than that mode's 200 lines.
  ASSERT_TRUE(WritePng(Indexed(321, 10), png, error));
  Put("wide.png", png);
  for (const char* command : {"topxf", "pack"}) {
    const Outcome o = std::string(command) == "pack" ? Run({"-f", "pack", "wide.lib", "wide.png"})
                                                     : Run({"-f", "topxf", "wide.png", "wide.pxf"});
    EXPECT_EQ(o.code, 0) << command;
    ASSERT_EQ(o.warnings.size(), 1u) << command;
    EXPECT_NE(o.warnings[0].find("321 × 10 Pixel"), std::string::npos) << o.warnings[0];
  }
  ASSERT_TRUE(WritePng(Indexed(256, 256), png, error));  // the menu tile's size
  Put("tile.png", png);
  EXPECT_TRUE(Run({"topxf", "tile.png", "tile.pxf"}).warnings.empty());
}

}  // namespace
}  // namespace knuffix::pxfconv
