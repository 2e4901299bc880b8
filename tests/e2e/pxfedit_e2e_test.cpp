// The picture editor run as the real program, headless, with scripts: its
// commands and dialogs as the screen captures show them, the files it
// writes as the game's reader and the converter read them, its ways out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/run.h"
#include "flatmem/flat_memory.h"
#include "graphics/builtin_font.h"
#include "graphics/graphics.h"
#include "graphics/pxf_format.h"
#include "hosts/png_decode.h"
#include "platform/dos/cp437.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace pxf = graphics::pxf;
using platform::operator""_cp;
using testing::DecodedPng;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Screen places of the editor: the buttons' middles, a view cell, a swatch.
constexpr const char* kNew = "30 7";
constexpr const char* kLoad = "85 7";
constexpr const char* kSave = "140 7";
std::string Cell(int i, int j) { return std::to_string(5 * i + 3) + " " + std::to_string(5 * j + 23); }
std::string Swatch(int k) { return std::to_string(4 * (k % 64) + 2) + " " + std::to_string(6 * (k / 64) + 178); }

// A script from lines of "event", each at `step` ms after the one before.
std::string Script(const std::vector<std::string>& events, int step = 100) {
  std::string s;
  int ms = 100;
  for (const std::string& e : events) {
    s += std::to_string(ms) + " " + e + "\n";
    ms += step;
  }
  return s;
}

// A left click at a place: move, press, release (one event each).
std::vector<std::string> Click(const std::string& where) {
  return {"move " + where, "press left", "release left"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> kQuit = {"key esc", "key j"};

class PxfeditE2e : public ::testing::Test {
 protected:
  RunResult Run(const std::string& script, std::map<std::string, std::string> env = {}) {
    env.emplace("KNUFFIX_CAPTURE", (dir.path() / "cap").string());
    env.emplace("KNUFFIX_DRIVES", "C=" + dir.str());
    env.emplace("KNUFFIX_LIMIT", "120");
    env["KNUFFIX_INPUT"] = dir.Write("script.txt", script).string();
    RunOptions o;
    if (!env.count("KNUFFIX_MACHINE")) o.unset = {"KNUFFIX_MACHINE"};
    o.env = std::move(env);
    o.cwd = dir.str();
    return e2e::Run(KNUFFIX_PXFEDIT_BIN, o);
  }
  DecodedPng Capture(const std::string& name) {
    DecodedPng png = testing::DecodePng((dir.path() / "cap" / (name + ".png")).string());
    EXPECT_TRUE(png.ok) << name;
    return png;
  }
  Bytes File(const std::string& name) {
    const std::string s = dir.Read(name);
    return Bytes(s.begin(), s.end());
  }
  // The 6-bit DAC colour a captured pixel shows.
  static uint32_t Dac(const DecodedPng& png, int x, int y) {
    const uint32_t rgb = png.At(uint32_t(x), uint32_t(y));
    return ((rgb >> 18) & 63) << 16 | ((rgb >> 10) & 63) << 8 | ((rgb >> 2) & 63);
  }
  static uint32_t Entry(const std::array<uint8_t, 768>& palette, int k) {
    return uint32_t(palette[size_t(k) * 3]) << 16 | uint32_t(palette[size_t(k) * 3 + 1]) << 8 |
           palette[size_t(k) * 3 + 2];
  }
  // True when `text` (code page 437) stands at (x, y) in the built-in font,
  // its set bits in DAC colour `ink`, its clear bits in another colour.
  static bool ShowsText(const DecodedPng& png, int x, int y, const std::string& text, uint32_t ink) {
    for (size_t i = 0; i < text.size(); ++i)
      for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column) {
          const bool set = graphics::kBuiltinFont[size_t(uint8_t(text[i])) * 6 + size_t(row)] & (0x20 >> column);
          if ((Dac(png, x + int(i) * 6 + column, y + row) == ink) != set) return false;
        }
    return true;
  }
  // A message box's text, centred on the screen, black on the box.
  static bool ShowsMessage(const DecodedPng& png, const std::string& text) {
    return ShowsText(png, (319 - 6 * int(text.size())) / 2, 96, text, 0);
  }

  testing::TempDir dir;
  const std::array<uint8_t, 768>& vgaPalette = platform::Vga::DefaultPalette();
};

TEST_F(PxfeditE2e, NewPaintSaveAndTheGameAndTheConverterReadItBack) {
  // A 5 x 1 picture with colours 40, 0, 200, 0, 255 (0xFF, stored as a run).
  const auto script = Script(Click(kNew) + std::vector<std::string>{"text \"5\"", "key enter", "text \"1\"",
                                                                    "key enter", "key n"} +
                             Click(Swatch(40)) + Click(Cell(0, 0)) + Click(Swatch(200)) + Click(Cell(2, 0)) +
                             Click(Swatch(255)) + Click(Cell(4, 0)) +
                             std::vector<std::string>{"move 300 100", "capture painted"} +
                             Click(kSave) + std::vector<std::string>{"text \"x\"", "key enter", "capture saved"} +
                             kQuit);
  const RunResult r = Run(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.Lines(), Lines{"Danke!"});

  const DecodedPng painted = Capture("painted");
  const int colours[] = {40, 0, 200, 0, 255};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Dac(painted, 5 * i + 3, 23), Entry(vgaPalette, colours[i])) << i;
  EXPECT_EQ(Dac(painted, 5 * 5 + 3, 23), 0u);  // beyond the picture
  EXPECT_TRUE(ShowsText(painted, 280, 174, "255", Entry(vgaPalette, 31)));

  // The game's reader, on a board of its own.
  ASSERT_TRUE(std::filesystem::exists(dir.path() / "x.PXF"));
  auto board = testing::MakeBoard({}, dir.str());
  flatmem::FlatMemory flat(*board);
  flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 1024 * 1024);
  graphics::Graphics game(*board, flat);
  game.InitGraphics();
  game.SetGraphMode(0x13);
  graphics::Picture p;
  game.LoadPicture("X.PXF", p, 0, 0);
  ASSERT_EQ(game.graphError, 0);
  ASSERT_EQ(p.width, 5);
  ASSERT_EQ(p.height, 1);
  Bytes pixels(5);
  board->mem.ReadBlock(p.data, pixels.data(), 5);
  EXPECT_EQ(pixels, (Bytes{40, 0, 200, 0, 255}));
  EXPECT_EQ(game.paletteArray, vgaPalette);  // the display's palette, read back when saving

#ifdef KNUFFIX_PXFCONV_BIN
  // The converter turns it into an indexed PNG with the same indices.
  const std::string png = (dir.path() / "x.png").string();
  const std::string command = std::string(KNUFFIX_PXFCONV_BIN) + " topng '" + (dir.path() / "x.PXF").string() + "' '" + png + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const DecodedPng back = testing::DecodePng(png);
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.width, 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Dac(back, i, 0), Entry(vgaPalette, colours[i])) << i;
#endif
}

TEST_F(PxfeditE2e, LoadingAGamePictureShowsItWithItsPalette) {
  // The hammer of the game tree the build writes (96 x 48, its own palette).
  const std::string source = std::string(KNUFFIX_GAME_DIR) + "/GRAPHICS/ham20000.pxf";
  std::ifstream in(source, std::ios::binary);
  ASSERT_TRUE(in) << source;
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pxf::Image img;
  ASSERT_EQ(pxf::DecodeFile(file, img, pxf::FlagRule::OnlyOne), pxf::FileStatus::Ok);
  ASSERT_TRUE(img.palette.has_value());
  ASSERT_GE(img.width, 55);
  ASSERT_GE(img.height, 25);
  dir.Write("GRAPHICS/HAM20000.PXF", std::string(file.begin(), file.end()));

  const RunResult r = Run(Script(Click(kLoad) + std::vector<std::string>{"text \"graphics\\\\ham20000\"", "key enter",
                                                                        "move 300 100", "capture loaded"} +
                                 kQuit));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const DecodedPng shot = Capture("loaded");
  for (int j = 0; j < 25; ++j)
    for (int i = 0; i < 55; ++i)
      ASSERT_EQ(Dac(shot, 5 * i + 3, 5 * j + 23), Entry(*img.palette, img.pixels[size_t(j) * img.width + size_t(i)]))
          << i << "," << j;
}

TEST_F(PxfeditE2e, SizesOutsideOneByOneTo320x200AreRefusedWithTheirMessages) {
  auto sized = [](const char* w, const char* h, const char* name) {
    return Click(kNew) + std::vector<std::string>{std::string("text \"") + w + "\"", "key enter",
                                                  std::string("text \"") + h + "\"", "key enter",
                                                  std::string("capture ") + name, "key space"};
  };
  const RunResult r = Run(Script(sized("0", "5", "zero") + sized("abc", "5", "abc") + sized("321", "10", "wide") +
                                 sized("99999", "5", "huge") + sized("-99999", "5", "negative") +
                                 Click(Cell(0, 0)) + std::vector<std::string>{"capture after"} + kQuit));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string minimum = "Die Mindestgröße ist 1x1!"_cp, maximum = "Die Maximalgröße ist 320x200!"_cp;
  EXPECT_TRUE(ShowsMessage(Capture("zero"), minimum));
  EXPECT_TRUE(ShowsMessage(Capture("abc"), minimum));
  EXPECT_TRUE(ShowsMessage(Capture("wide"), maximum));
  EXPECT_TRUE(ShowsMessage(Capture("huge"), maximum));
  EXPECT_TRUE(ShowsMessage(Capture("negative"), minimum));
  // The picture is still the 32 x 20 one of the start: its grid ends at column 31.
  const DecodedPng after = Capture("after");
  EXPECT_EQ(Dac(after, 5 * 31 + 6, 26), Entry(vgaPalette, 31));
  EXPECT_EQ(Dac(after, 5 * 32 + 6, 26), 0u);
}

TEST_F(PxfeditE2e, AnswerNToTheModifiedPictureQuestionChangesNothing) {
  const RunResult r = Run(Script(Click(Swatch(7)) + Click(Cell(1, 1)) + Click(kNew) +
                                 std::vector<std::string>{"capture question", "key n"} + Click(kLoad) +
                                 std::vector<std::string>{"key N"} + Click(kSave) +
                                 std::vector<std::string>{"text \"y\"", "key enter"} + kQuit));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(ShowsMessage(Capture("question"), "Alle Daten gehen verloren. Weiter? [J/N]"));
  pxf::Image saved;
  ASSERT_EQ(pxf::DecodeFile(File("y.PXF"), saved), pxf::FileStatus::Ok);
  EXPECT_EQ(saved.width, 32);
  EXPECT_EQ(saved.height, 20);
  Bytes expected(640, 0);
  expected[33] = 7;
  EXPECT_EQ(saved.pixels, expected);
}

TEST_F(PxfeditE2e, EscAndAWindowCloseAskBeforeTheEditorEnds) {
  const RunResult r = Run(Script({"key esc", "capture asked", "key n", "capture goes-on", "quit", "capture closing",
                                  "key N", "capture still", "quit", "key j"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.Lines(), Lines{"Danke!"});
  for (const char* shot : {"asked", "closing"}) EXPECT_TRUE(ShowsMessage(Capture(shot), "Beenden? [J/N]:")) << shot;
  for (const char* shot : {"goes-on", "still"}) {
    const DecodedPng png = Capture(shot);
    EXPECT_FALSE(ShowsMessage(png, "Beenden? [J/N]:")) << shot;
    EXPECT_TRUE(ShowsText(png, 21, 4, "Neu", 0)) << shot;  // the editor's screen is back
  }
}

TEST_F(PxfeditE2e, HomeTogglesTheGrid) {
  const RunResult r = Run(Script(std::vector<std::string>{"capture on", "key home", "capture off", "key home", "capture on-again"} + kQuit));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const uint32_t white = Entry(vgaPalette, 31);
  EXPECT_EQ(Dac(Capture("on"), 6, 26), white);
  EXPECT_EQ(Dac(Capture("off"), 6, 26), 0u);
  EXPECT_TRUE(ShowsText(Capture("off"), 35, 156, "Gitter aus", 0));
  EXPECT_EQ(Dac(Capture("on-again"), 6, 26), white);
}

// Clicks whose press and release come in the same millisecond: a swatch
// and a cell paint the cell; the grid button switches once per click.
TEST_F(PxfeditE2e, ClicksShorterThanAFrameActOnce) {
  auto quick = [](int ms, const std::string& where) {
    const std::string t = std::to_string(ms);
    return t + " move " + where + "\n" + t + " press left\n" + t + " release left\n";
  };
  const RunResult r = Run(quick(100, Swatch(40)) + quick(200, Cell(4, 3)) + "300 move 300 100\n350 capture painted\n" +
                          quick(400, "50 156") + "450 move 300 100\n500 capture off\n" + quick(600, "50 156") +
                          "650 move 300 100\n700 capture on\n800 key esc\n900 key j\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const uint32_t white = Entry(vgaPalette, 31);
  EXPECT_EQ(Dac(Capture("painted"), 5 * 4 + 3, 5 * 3 + 23), Entry(vgaPalette, 40));
  EXPECT_EQ(Dac(Capture("off"), 6, 26), 0u);
  EXPECT_TRUE(ShowsText(Capture("off"), 35, 156, "Gitter aus", 0));
  EXPECT_EQ(Dac(Capture("on"), 6, 26), white);
}

TEST_F(PxfeditE2e, BothButtonsOnTheUpArrowScrollElevenRowsAPass) {
  // 55 x 200 pixels, row r in colour r, with a palette that tells all 200 apart.
  pxf::Image img{55, 200, {}, pxf::Palette{}};
  for (int y = 0; y < 200; ++y) img.pixels.insert(img.pixels.end(), 55, uint8_t(y));
  for (int k = 0; k < 256; ++k) (*img.palette)[size_t(k) * 3] = uint8_t(k % 64), (*img.palette)[size_t(k) * 3 + 1] = uint8_t(k / 64);
  const Bytes file = pxf::EncodeFile(img);
  dir.Write("ROWS.PXF", std::string(file.begin(), file.end()));
  // Right button held on the down arrow to the bottom, then both on the up
  // arrow; captures 7 frames (100 ms) apart while both are held.
  const std::string script = Script(Click(kLoad) + std::vector<std::string>{"text \"rows\"", "key enter"}) +
                             "1000 move 289 137\n1010 press right\n1500 release right\n1600 capture bottom\n"
                             "1700 move 289 30\n1705 press left\n1705 press right\n1737 capture first\n"
                             "1837 capture second\n1900 release left\n1900 release right\n2000 key esc\n2100 key j\n";
  const RunResult r = Run(script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto topRow = [&](const char* shot) {
    const uint32_t c = Dac(Capture(shot), 3, 23);
    return int(((c >> 8) & 63) * 64 + (c >> 16));
  };
  EXPECT_EQ(topRow("bottom"), 175);
  EXPECT_EQ(topRow("first") - topRow("second"), 77);
}

TEST_F(PxfeditE2e, WithoutMouseOrScreenMemoryItSaysWhatIsMissing) {
  struct Case {
    const char* machine;
    const char* line;
  };
  for (Case c : {Case{"mouse=0", "pxfedit braucht einen Maustreiber für eine Microsoft-kompatible Maus."},
                 Case{"conv=126", "pxfedit braucht 127 KB freien konventionellen Speicher für den Bildschirm."}}) {
    const RunResult r = Run("", {{"KNUFFIX_MACHINE", c.machine}});
    EXPECT_EQ(r.exitCode, 0) << c.machine << r.err;
    EXPECT_EQ(r.Lines(), Lines{c.line}) << c.machine;
  }
}

}  // namespace
}  // namespace knuffix::e2e
