// The converter: PNG pictures of every kind to PXF and back, libraries in
// both directions and read by the game's archive reader, its exit codes,
// and that it never overwrites unless told.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "converter.h"
#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "graphics/pxf_format.h"
#include "png_io.h"
#include "support/test_board.h"

namespace knuffix::pxfconv {
namespace {

namespace pxf = graphics::pxf;
using Bytes = std::vector<uint8_t>;

// A PNG of another kind than the converter writes, by libpng's simple API.
Bytes SimplePng(uint32_t w, uint32_t h, uint32_t format, const Bytes& samples) {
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

class PxfconvTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
  void Put(const std::string& name, const Bytes& b) { dir.Write(name, std::string(b.begin(), b.end())); }
  Bytes Get(const std::string& name) {
    const std::string s = dir.Read(name);
    return Bytes(s.begin(), s.end());
  }
  Outcome Run(std::vector<std::string> args) {
    for (std::string& a : args)
      if (a.find('.') != std::string::npos || a.starts_with("out")) a = Path(a);
    return RunConverter(args);
  }
  pxf::Image Pxf(const std::string& name) {
    pxf::Image image;
    EXPECT_EQ(pxf::DecodeFile(Get(name), image), pxf::FileStatus::Ok) << name;
    return image;
  }
  // An indexed picture whose palette values survive 8 -> 6 -> 8 bits.
  static IndexedImage Indexed(uint32_t w, uint32_t h) {
    IndexedImage img;
    img.width = w, img.height = h;
    for (uint32_t i = 0; i < w * h; ++i) img.pixels.push_back(uint8_t(i * 7 % 256));
    for (int k = 0; k < 256; ++k) {
      const uint8_t v[3] = {uint8_t(k % 64), uint8_t(63 - k % 64), uint8_t(k / 4)};
      for (int c = 0; c < 3; ++c) img.palette[size_t(k) * 3 + size_t(c)] = uint8_t(v[c] << 2 | v[c] >> 4);
    }
    return img;
  }

  testing::TempDir dir;
};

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
  EXPECT_EQ((*pic.palette)[3 * 5], 5);       // 6-bit values
  EXPECT_EQ((*pic.palette)[3 * 5 + 1], 58);

  ASSERT_EQ(Run({"topng", "a.pxf", "back.png"}).code, 0);
  IndexedImage back;
  ASSERT_TRUE(ReadPng(Get("back.png"), back, error)) << error;
  EXPECT_EQ(back.pixels, img.pixels);
  EXPECT_EQ(back.palette, img.palette);
}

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
    ASSERT_EQ(Run({"--force", "topxf", "in.png", "a.pxf"}).code, 0) << c.what;
    const pxf::Image pic = Pxf("a.pxf");
    EXPECT_EQ(pic.pixels, c.indices) << c.what;
    EXPECT_EQ(Bytes(pic.palette->begin(), pic.palette->begin() + long(c.firstColours.size())), c.firstColours)
        << c.what;
  }
  // 257 colours are too many.
  Bytes many;
  for (int i = 0; i < 257; ++i) many.insert(many.end(), {uint8_t(i), uint8_t(i >> 8), 0});
  Put("many.png", SimplePng(257, 1, PNG_FORMAT_RGB, many));
  const Outcome o = Run({"topxf", "many.png", "m.pxf"});
  EXPECT_EQ(o.code, exit_code::kNotAccepted);
  EXPECT_NE(o.message.find("256 colours"), std::string::npos) << o.message;
}

TEST_F(PxfconvTest, LowBitDepthPngsFromImageMagickKeepTheirIndices) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
  // Four colours in 2 bits per pixel.
  const std::string cmd = "convert -size 9x3 xc:black -fill red -draw 'point 1,0' -fill blue -draw 'point 8,2' "
                          "-fill white -draw 'point 4,1' -define png:bit-depth=2 PNG8:'" + Path("low.png") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(Run({"topxf", "low.png", "low.pxf"}).code, 0);
  const pxf::Image pic = Pxf("low.pxf");
  auto colour = [&](int x, int y) {
    const uint8_t* p = &(*pic.palette)[size_t(pic.pixels[size_t(y) * 9 + size_t(x)]) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(colour(0, 0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(colour(1, 0), (std::vector<int>{63, 0, 0}));
  EXPECT_EQ(colour(8, 2), (std::vector<int>{0, 0, 63}));
  EXPECT_EQ(colour(4, 1), (std::vector<int>{63, 63, 63}));
}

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
  EXPECT_EQ(lib.directory[0].Name(), "FRAME-ONE.PN");  // cut to 12 characters
  uint32_t offset = 0, size = 0;
  ASSERT_TRUE(lib.FindArchiveEntry(1, "", offset, size));
  graphics::Picture p;
  gfx.LoadPicture("RATTE.LIB", p, int32_t(offset), int32_t(size));
  ASSERT_EQ(gfx.graphError, 0);
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 9);

  ASSERT_EQ(Run({"unpack", "ratte.lib", "out"}).code, 0);
  IndexedImage first, second;
  ASSERT_TRUE(ReadPng(Get("out000.png"), first, error));
  ASSERT_TRUE(ReadPng(Get("out001.png"), second, error));
  EXPECT_EQ(first.pixels, Indexed(5, 4).pixels);
  EXPECT_EQ(second.pixels, Indexed(2, 9).pixels);
  EXPECT_EQ(second.palette, Indexed(2, 9).palette);
}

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
    Bytes b = png;
    for (int i = 0; i < 4; ++i) b[16 + size_t(i)] = uint8_t(w >> (24 - 8 * i)), b[20 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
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
  for (const Case& c : cases) {
    const Outcome o = Run(c.args);
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(o.code, c.code) << line << o.message;
    EXPECT_FALSE(o.message.empty()) << line;
    EXPECT_EQ(o.message.find('\n'), std::string::npos) << line;
  }
  EXPECT_EQ(Run({"topxf", "huge.png", "x.pxf"}).message, Path("huge.png") + ": the picture is too large");
  EXPECT_EQ(Run({"topxf", "big.png", "x.pxf"}).message, Path("big.png") + ": the file is too short for its picture");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.pxf"));  // no failed run left a file
  EXPECT_EQ(Get("taken.pxf"), (Bytes{1, 2, 3}));
  ASSERT_EQ(Run({"-f", "topxf", "ok.png", "taken.pxf"}).code, 0);
  EXPECT_EQ(Pxf("taken.pxf").width, 3);
}

}  // namespace
}  // namespace knuffix::pxfconv
