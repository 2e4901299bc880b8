// PCX import: the header test, the run-length data with padded scan lines,
// damaged data, and files written by ImageMagick at test time.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "editor/pcx_format.h"
#include "editor_fixture.h"

namespace knuffix::editor::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a PCX file in memory. The defaults describe the 8-bit, one-plane form the loader accepts,
// so a test sets only the fields it is about; xMax and yMax must still be raised above 0.
struct PcxFile {
  uint8_t manufacturer = 10, version = 5, encoding = 1, bitsPerPixel = 8, planes = 1;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t bytesPerLine = 0;  // 0: the width
  Bytes data;                 // encoded pixel data
  Bytes palette = Bytes(768, 0);

  // Layout: 128 header bytes, the encoded data, the marker byte 12, then 768 palette bytes.
  // Without data that makes 897 bytes. Header bytes not set here stay 0.
  Bytes Bytes_() const {
    Bytes f(128, 0);
    f[0] = manufacturer, f[1] = version, f[2] = encoding, f[3] = bitsPerPixel;
    // Words are stored low byte first.
    auto word = [&](size_t at, uint16_t v) { f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8); };
    word(4, uint16_t(xMin)), word(6, uint16_t(yMin)), word(8, uint16_t(xMax)), word(10, uint16_t(yMax));
    f[65] = planes;
    // Both limits belong to the picture: columns 10 to 109 give 100 bytes per line.
    word(66, bytesPerLine ? bytesPerLine : uint16_t(xMax - xMin + 1));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(12);
    f.insert(f.end(), palette.begin(), palette.end());
    return f;
  }
};

class PcxTest : public EditorGraphicsTest {
 protected:
  void SetUp() override { OpenScreen(); }
  // Returns the error of the load. Nothing here resets gfxError, so a 0 after an earlier failure
  // has to come from the graphics module itself.
  uint8_t Load(const Bytes& file, EditorPicture& p) {
    dir.Write("BILD.PCX", std::string(file.begin(), file.end()));
    // Frees the previous picture, so that its memory is returned and a refused file leaves a size
    // of 0 x 0.
    gfx.DisposePicture(p);
    gfx.LoadPcx("BILD.PCX", p);
    return gfx.gfxError;
  }
  Bytes PixelsOf(const EditorPicture& p) { return Bytes(gfx.Pixels(p).begin(), gfx.Pixels(p).end()); }
};

// Each row changes a valid 320 x 200 header in the way its name says. The size comes from both
// limits, so -10 to 9 is 20 wide. A maximum of 0 is refused although 0 to 0 would be one pixel.
TEST_F(PcxTest, TheHeaderTable) {
  struct Case {
    const char* what;
    void (*change)(PcxFile&);
    uint8_t error;
    uint16_t width, height;
  };
  const Case cases[] = {
      {"320 x 200", [](PcxFile&) {}, 0, 320, 200},
      {"Xmin 10", [](PcxFile& f) { f.xMin = 10, f.xMax = 109, f.yMax = 49; }, 0, 100, 50},
      {"negative Xmin", [](PcxFile& f) { f.xMin = -10, f.xMax = 9, f.yMax = 9; }, 0, 20, 10},
      {"Xmax 320", [](PcxFile& f) { f.xMax = 320; }, 3, 0, 0},
      {"Ymax 200", [](PcxFile& f) { f.yMax = 200; }, 3, 0, 0},
      {"Xmax 0", [](PcxFile& f) { f.xMax = 0; }, 3, 0, 0},
      {"Ymax 0", [](PcxFile& f) { f.yMax = 0; }, 3, 0, 0},
      {"version 3", [](PcxFile& f) { f.version = 3; }, 3, 0, 0},
      {"4 bits per pixel", [](PcxFile& f) { f.bitsPerPixel = 4; }, 3, 0, 0},
      {"manufacturer 0", [](PcxFile& f) { f.manufacturer = 0; }, 3, 0, 0},
      {"encoding 0", [](PcxFile& f) { f.encoding = 0; }, 3, 0, 0},
      {"three planes", [](PcxFile& f) { f.planes = 3; }, 3, 0, 0},
      {"Xmin above Xmax", [](PcxFile& f) { f.xMin = 20, f.xMax = 10; }, 3, 0, 0},
      {"Ymin above Ymax", [](PcxFile& f) { f.yMin = 20, f.yMax = 10; }, 3, 0, 0},
  };
  for (const Case& c : cases) {
    PcxFile f;
    f.xMax = 319, f.yMax = 199;
    // A single pixel of data is enough, since the rest of the picture is filled with colour 0.
    f.data = {0xC1, 7};
    c.change(f);
    EditorPicture p;
    EXPECT_EQ(Load(f.Bytes_(), p), c.error) << c.what;
    EXPECT_EQ(p.width, c.width) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
  }
}

TEST_F(PcxTest, FileSizesAndThePalette) {
  PcxFile f;
  f.xMax = 9, f.yMax = 9;
  // The file has 8 bits per component, the table 6, so values are divided by 4: 4 becomes 1, 255
  // becomes 63, 130 becomes 32. Bytes 0 and 767 check both ends of the palette.
  f.palette[0] = 0, f.palette[1] = 4, f.palette[2] = 255, f.palette[767] = 130;
  EditorPicture p;
  ASSERT_EQ(Load(f.Bytes_(), p), 0);  // no data at all: every pixel 0
  EXPECT_EQ(PixelsOf(p), Bytes(100, 0));
  EXPECT_EQ(gfx.paletteTable[0], 0);
  EXPECT_EQ(gfx.paletteTable[1], 1);
  EXPECT_EQ(gfx.paletteTable[2], 63);
  EXPECT_EQ(gfx.paletteTable[767], 32);
  EXPECT_EQ(board->vga.Dac(), platform::Vga::DefaultPalette());  // nothing sent to the display

  Bytes shortFile = f.Bytes_();
  shortFile.pop_back();  // 896 bytes
  EXPECT_EQ(Load(shortFile, p), 3);
  // The bytes are 10, so the manufacturer byte is right and only the length of 100 is wrong.
  EXPECT_EQ(Load(Bytes(100, 10), p), 3);  // shorter than the header
  // The largest encoded data accepted is 65535 bytes; one more is refused. The picture needs just
  // 100 pixels, so the surplus is dropped in the accepted case.
  f.data.assign(65535, 1);
  EXPECT_EQ(Load(f.Bytes_(), p), 0);
  f.data.push_back(1);
  EXPECT_EQ(Load(f.Bytes_(), p), 3);
  // Called directly, since Load would write a file first; a missing file gives error 2, not the 3
  // of a bad one.
  gfx.LoadPcx("NONE.PCX", p);
  EXPECT_EQ(gfx.gfxError, 2);
}

// A byte from 0xC0 up is a marker whose low six bits count the repeats of the next byte: 0xC5, 7
// is five pixels of 7, while 0xBF is still a plain pixel. A colour of 200 is itself in the marker
// range and so needs 0xC1 before it. With 4 bytes per line and a width of 3, 0xC8 covers two whole
// lines and the fourth pixel of each is dropped.
TEST_F(PcxTest, RunsPaddedLinesAndDataThatEndsEarlyOrBadly) {
  struct Case {
    const char* what;
    uint16_t width, height, bytesPerLine;
    Bytes data;
    Bytes pixels;
  };
  const Case cases[] = {
      {"a run of five and a plain byte", 3, 2, 3, {0xC5, 7, 0xBF}, {7, 7, 7, 7, 7, 0xBF}},
      {"a pixel of 200 is a run of one", 2, 1, 2, {0xC1, 200, 9}, {200, 9}},
      {"surplus pixels are dropped", 2, 1, 2, {0xC9, 3, 4, 4}, {3, 3}},
      {"padding after each odd line", 3, 2, 4, {1, 2, 3, 0, 4, 5, 6, 0}, {1, 2, 3, 4, 5, 6}},
      {"a run across the padding", 3, 2, 4, {0xC8, 6}, {6, 6, 6, 6, 6, 6}},
      {"bytes per line below the width: one stream", 3, 2, 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      {"data ends early: colour 0", 3, 2, 3, {0xC4, 8}, {8, 8, 8, 8, 0, 0}},
      {"a run of count 0 ends the picture", 3, 1, 3, {1, 0xC0, 2, 3}, {1, 0, 0}},
      {"a marker without its value ends it", 3, 1, 3, {1, 2, 0xC2}, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    PcxFile f;
    // Minimum coordinates of 1, so a picture one row high passes the header test.
    f.xMin = f.yMin = 1;
    // With the minimum at 1, the maximum equals the size: a width of 3 is columns 1 to 3.
    f.xMax = int16_t(c.width), f.yMax = int16_t(c.height), f.bytesPerLine = c.bytesPerLine;
    f.data = c.data;
    EditorPicture p;
    ASSERT_EQ(Load(f.Bytes_(), p), 0) << c.what;
    EXPECT_EQ(PixelsOf(p), c.pixels) << c.what;
  }
}

// Files from a paint program nobody here wrote: ImageMagick's convert
// turns a PPM picture of known colours into PCX; every pixel must come
// back with its colour (as 6-bit DAC values).
class ImageMagickPcx : public PcxTest {
 protected:
  struct Rgb {
    uint8_t r, g, b;
  };
  static bool HaveConvert() { return std::system("convert -version >/dev/null 2>&1") == 0; }
  // Writes the colours as a binary PPM, has convert turn it into PCX and loads that. An ASSERT
  // that fails here ends only this call, not the test that made it.
  void Check(int width, int height, Rgb (*colourAt)(int x, int y)) {
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb c = colourAt(x, y);
        ppm += char(c.r), ppm += char(c.g), ppm += char(c.b);
      }
    const auto source = dir.Write("source.ppm", ppm);
    const std::string target = (dir.path() / "IM.PCX").string();
    // The palette type asks for indexed colour, and the PCX: prefix fixes the format whatever the
    // file name says.
    const std::string command = "convert '" + source.string() + "' -type palette 'PCX:" + target + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EditorPicture p;
    gfx.LoadPcx("IM.PCX", p);
    ASSERT_EQ(gfx.gfxError, 0);
    ASSERT_EQ(p.width, width);
    ASSERT_EQ(p.height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Rgb c = colourAt(x, y);
        // The converter may number the colours as it likes, so the index is looked up in the
        // palette and the colours are compared, not the indices.
        const uint8_t* shown = &gfx.paletteTable[size_t(gfx.GetDot(p, uint16_t(x), uint16_t(y))) * 3];
        // Wrong pixels are counted, so a bad import gives one failure instead of up to 64000.
        if (shown[0] != c.r >> 2 || shown[1] != c.g >> 2 || shown[2] != c.b >> 2) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << width << " x " << height;
  }
};

TEST_F(ImageMagickPcx, OddWidthAndAWholeScreenImportWithTheirColours) {
  if (!HaveConvert()) GTEST_SKIP() << "ImageMagick's convert is not installed (./test.sh installs it)";
  // 200 colours in a pattern that changes every pixel, 37 pixels wide.
  Check(37, 23, [](int x, int y) {
    const int k = (x * 7 + y * 3) % 200;
    // The blue part 255 - k differs for each k, so there are 200 distinct colours, which fit a
    // palette of 256.
    return Rgb{uint8_t(k * 5 % 256), uint8_t((k * 3 + 40) % 256), uint8_t(255 - k)};
  });
  // A screen of 48 colours in blocks, so the encoded data fits 64 KB.
  Check(320, 200, [](int x, int y) {
    // Blocks are 8 pixels wide and neighbours differ, so a line is 40 runs of two bytes, about
    // 16000 bytes for the screen.
    const int k = (x / 8 + (y / 5) * 3) % 48;
    return Rgb{uint8_t(k * 5), uint8_t(255 - k * 4), uint8_t(k * 16 % 256)};
  });
}

}  // namespace
}  // namespace knuffix::editor::test
