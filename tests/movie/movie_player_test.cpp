// The movie player on a board: the palette goes to the DAC, frames land in
// the destination at (x, y) with 16-bit offset wrapping, the end marker and
// damaged files give the described flags, and nothing outside the movie's
// rectangle is ever written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "movie/movie_player.h"
#include "support/test_board.h"

namespace knuffix::movie {
namespace {

using Bytes = std::vector<uint8_t>;

// One frame exactly as stored, with nothing encoded or checked. The file's size field has 16 bits,
// so data may hold at most 65,535 bytes.
struct RawFrame {
  uint8_t type;
  Bytes data;
};

// A file written byte for byte, so that tests can damage any part of it.
Bytes MovieBytes(uint16_t width, uint16_t height, const vd2::Palette& palette,
                 const std::vector<RawFrame>& frames, bool endMarker = true) {
  // Sizes are stored low byte first: a width of 320 (0x0140) becomes 0x40, 0x01.
  Bytes b = {'V', 'D', '2', uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
  b.insert(b.end(), palette.begin(), palette.end());
  for (const auto& f : frames) {
    b.insert(b.end(), {f.type, uint8_t(f.data.size()), uint8_t(f.data.size() >> 8)});
    b.insert(b.end(), f.data.begin(), f.data.end());
  }
  // A size of zero is what marks the end, so a frame with empty data in the list would end the
  // movie there.
  if (endMarker) b.insert(b.end(), {1, 0, 0});  // the type byte of the marker is ignored
  return b;
}

vd2::Palette TestPalette() {
  vd2::Palette p{};
  // The modulo keeps each value within the DAC's six bits, 0 to 63, and the factor 7 makes
  // neighbours differ: entry 9 gives 63, entry 10 gives 70 − 64 = 6.
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t((i * 7) % 64);
  return p;
}

class MoviePlayerTest : public ::testing::Test {
 protected:
  MoviePlayerTest() : board(knuffix::testing::MakeBoard({}, dir.str())), player(*board) {
    player.InitMovieModule();
    board->vga.SetBiosMode(0x13);
  }

  void Write(const std::string& name, const Bytes& bytes) {
    dir.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  Bytes Read(uint32_t linear, size_t count) const {
    Bytes b(count);
    board->mem.ReadBlock(linear, b.data(), count);
    return b;
  }
  Bytes Screen() const { return Read(platform::Memory::kGraphicsWindow, 320 * 200); }

  // The order of these three matters: the board is built on the directory's path and the player on
  // the board, and they are destroyed in reverse.
  knuffix::testing::TempDir dir;
  std::unique_ptr<platform::Board> board;
  MoviePlayer player;
};

TEST_F(MoviePlayerTest, PlaysEveryFrameBelowTheTopOfTheScreenUntilTheEndMarker) {
  std::vector<Bytes> pictures(3, Bytes(320 * 180));
  // 251 does not divide the row width, so each row starts 69 values further on than the one above
  // and a picture shifted by a row would not match.
  for (size_t i = 0; i < pictures[0].size(); ++i) pictures[0][i] = uint8_t(i % 251);
  pictures[1] = pictures[0];
  // 0xFE and 0xFF are also the skip and run codes of run-length frames. Using them as colours here
  // and in the last picture shows that pixels are not mistaken for codes.
  for (size_t i = 5000; i < 9000; ++i) pictures[1][i] = 0xFE;
  pictures[2] = Bytes(320 * 180, 0xFF);
  Write("MOVIE/INTRO.VD2", *vd2::EncodeMovie(320, 180, TestPalette(), pictures));
  board->mem.Fill(platform::Memory::kGraphicsWindow, 0x33, 320 * 200);
  const uint32_t freeBefore = board->dos.LargestFreeBlock();

  player.OpenMovie("MOVIE\\intro.vd2", MoviePlayer::kVgaMemory, 320, 0, 20);
  EXPECT_FALSE(player.movieError);
  EXPECT_EQ(board->vga.Dac(), TestPalette());
  EXPECT_LE(board->dos.LargestFreeBlock(), freeBefore - MoviePlayer::kFrameBufferSize);
  for (size_t n = 0; n < pictures.size(); ++n) {
    SCOPED_TRACE(n);
    // OpenMovie has already drawn the first frame, so the loop asks for a new one from the second
    // round on.
    if (n > 0) player.ShowNextFrame();
    EXPECT_FALSE(player.movieEnded);
    const Bytes screen = Screen();
    EXPECT_EQ(Bytes(screen.begin(), screen.begin() + 320 * 20), Bytes(320 * 20, 0x33));
    EXPECT_EQ(Bytes(screen.begin() + 320 * 20, screen.end()), pictures[n]);
  }
  player.ShowNextFrame();
  EXPECT_TRUE(player.movieEnded);
  EXPECT_FALSE(player.movieError);
  EXPECT_TRUE(player.fileOpen) << "an ended movie stays open until CloseMovie";
  player.ShowNextFrame();  // past the end: nothing more happens
  EXPECT_EQ(Read(platform::Memory::kGraphicsWindow + 320 * 20, 320 * 180), pictures[2]);

  // The movie opened before still holds its file and frame buffer. Reopening has to give them
  // back, or the free memory checked below would not return to freeBefore.
  player.OpenMovie("MOVIE\\intro.vd2", MoviePlayer::kVgaMemory, 320, 0, 20);  // again, without a close
  player.CloseMovie();
  EXPECT_TRUE(player.movieEnded);
  EXPECT_FALSE(player.fileOpen);
  EXPECT_EQ(board->dos.LargestFreeBlock(), freeBefore);
}

TEST_F(MoviePlayerTest, AFileOfOnlyTheHeaderSetsThePaletteAndEndsAtOnce) {
  Write("EMPTY.VD2", MovieBytes(320, 180, TestPalette(), {}));
  const Bytes before = Screen();
  player.OpenMovie("EMPTY.VD2", MoviePlayer::kVgaMemory, 320, 0, 20);
  EXPECT_EQ(board->vga.Dac(), TestPalette());
  EXPECT_TRUE(player.movieEnded);
  EXPECT_FALSE(player.movieError);
  EXPECT_EQ(Screen(), before);
}

// A 5 x 3 movie at (2, 1) of an 8 x 5 destination in conventional memory.
TEST_F(MoviePlayerTest, FramesOfEveryKindKeepToTheirRectangle) {
  const Bytes raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The steps build on each other, since pixels a frame does not touch keep the previous picture.
  // In the second, 0xFE 3 skips three pixels, 0xFF 9 4 writes four nines across the row's end,
  // 0x0A is a plain pixel, and the last skip keeps the rest. In the last, the run writes four
  // sixes and the lone 0xFF, lacking its colour and count, draws nothing. The 65,535-byte frame
  // also shows that unused data is passed over, or the frame after it would be misread.
  const struct {
    const char* name;
    RawFrame frame;
    Bytes rectangle;  // what the 15 pixels show afterwards
  } steps[] = {
      {"raw", {0, raw}, raw},
      {"skips keep the previous frame, a run goes on in the next row",
       {1, {0xFE, 3, 0xFF, 9, 4, 0x0A, 0xFE, 0}},
       {1, 2, 3, 9, 9, 9, 9, 10, 9, 10, 11, 12, 13, 14, 15}},
      {"a run of 256 fills the rest, codes behind it are ignored", {1, {0xFF, 7, 0, 0xFF, 1, 5, 2}},
       Bytes(15, 7)},
      {"another type draws nothing", {2, {1, 2, 3}}, Bytes(15, 7)},
      {"raw data shorter than the rectangle", {0, {4, 4}}, {4, 4, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
      {"raw data longer than the rectangle", {0, Bytes(65535, 3)}, Bytes(15, 3)},
      {"run-length codes that end early", {1, {0xFF, 6, 4, 0xFF}}, {6, 6, 6, 6, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
  };
  std::vector<RawFrame> frames;
  for (const auto& s : steps) frames.push_back(s.frame);
  Write("EDGES.VD2", MovieBytes(5, 3, TestPalette(), frames));

  const FarPtr block = board->dos.GetMem(64);
  ASSERT_FALSE(block.IsNull());
  // The 0xAA bytes around the rectangle stand guard: a pixel written outside it changes one of
  // them.
  board->mem.Fill(block.Linear(), 0xAA, 64);
  player.OpenMovie("EDGES.VD2", block, 8, 2, 1);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (&s != &steps[0]) player.ShowNextFrame();
    Bytes expected(64, 0xAA);
    // Pixel 7, for example, is in row 1, column 2 of the movie and lands at (1 + 1) × 8 + 2 + 2 =
    // 20.
    for (int i = 0; i < 15; ++i) expected[(1 + i / 5) * 8 + 2 + i % 5] = s.rectangle[i];
    EXPECT_EQ(Read(block.Linear(), 64), expected);
    EXPECT_FALSE(player.movieEnded);
  }
  player.ShowNextFrame();
  EXPECT_TRUE(player.movieEnded);
  EXPECT_FALSE(player.movieError);
}

TEST_F(MoviePlayerTest, TheDestinationOffsetWrapsWithinItsSegment) {
  const struct {
    uint16_t offset, lineWidth, x, y, width, height;
  } cases[] = {
      {0xFFF8, 8, 0, 0, 8, 2},    // the second row starts at offset 0
      {0xFFFC, 8, 0, 0, 8, 1},    // a row that crosses the end of the segment
      {0x0000, 320, 0, 205, 8, 2},  // lineWidth x y beyond 65,535
      {0x0100, 4, 0, 0, 8, 2},    // rows wider than the line overlap
  };
  // A whole segment and 256 bytes more, so that a write which runs on past offset 0xFFFF instead
  // of wrapping shows up in the extra part.
  const uint32_t blockSize = 0x10000 + 0x100;
  const FarPtr block = board->dos.GetMem(blockSize);
  ASSERT_FALSE(block.IsNull());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    Bytes pixels(size_t(c.width) * c.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(1 + i);
    Write("WRAP.VD2", MovieBytes(c.width, c.height, TestPalette(), {{0, pixels}}));
    board->mem.Fill(block.Linear(), 0xAA, blockSize);
    // The cast to 16 bits below does the wrapping: 320 × 205 = 65,600 lands at offset 64. Rows are
    // laid down from the top, so where they overlap the later one wins: with a line of 4 and a
    // width of 8, the second row replaces the last four pixels of the first.
    Bytes expected(blockSize, 0xAA);
    for (int r = 0; r < c.height; ++r)
      for (int col = 0; col < c.width; ++col)
        expected[uint16_t(c.offset + c.lineWidth * c.y + c.x + r * c.lineWidth + col)] = pixels[r * c.width + col];
    player.OpenMovie("WRAP.VD2", {block.seg, c.offset}, c.lineWidth, c.x, c.y);
    EXPECT_EQ(Read(block.Linear(), blockSize), expected);
    player.CloseMovie();
  }
}

TEST_F(MoviePlayerTest, AMovieThatCannotStartLeavesScreenAndDacAlone) {
  Bytes wrongMagic = MovieBytes(4, 4, TestPalette(), {{0, Bytes(16, 1)}});
  wrongMagic[2] = '3';
  const Bytes whole = MovieBytes(4, 4, TestPalette(), {{0, Bytes(16, 1)}});
  // A cut at 300 bytes falls inside the palette, so the DAC stays untouched only if the palette is
  // read whole before it is loaded.
  const struct {
    const char* name;
    Bytes file;  // empty: no file at all
    bool lowMemory;
  } cases[] = {
      {"missing file", {}, false},
      {"wrong magic", wrongMagic, false},
      {"two bytes", Bytes(whole.begin(), whole.begin() + 2), false},
      {"palette cut short", Bytes(whole.begin(), whole.begin() + 300), false},
      {"too little conventional memory", whole, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the previous case must go, or a case without one would find it.
    std::filesystem::remove(dir.path() / "M.VD2");
    if (!c.file.empty()) Write("M.VD2", c.file);
    // This takes all but about 60,000 bytes of the largest block, too little for the frame buffer.
    // The free size is measured after it, so the later comparison covers only what the player
    // took.
    const FarPtr hog = c.lowMemory ? board->dos.GetMem(board->dos.LargestFreeBlock() - 60000) : FarPtr{};
    const uint32_t freeBefore = board->dos.LargestFreeBlock();
    const auto dacBefore = board->vga.Dac();
    const Bytes screenBefore = Screen();
    player.OpenMovie("M.VD2", MoviePlayer::kVgaMemory, 320, 0, 20);
    EXPECT_TRUE(player.movieError);
    EXPECT_TRUE(player.movieEnded);
    EXPECT_FALSE(player.fileOpen);
    EXPECT_EQ(board->vga.Dac(), dacBefore);
    EXPECT_EQ(Screen(), screenBefore);
    player.CloseMovie();
    // Closing clears the error flag even though the movie never opened.
    EXPECT_FALSE(player.movieError);
    EXPECT_EQ(board->dos.LargestFreeBlock(), freeBefore);
    if (!hog.IsNull()) board->dos.FreeMem(hog);
  }
}

TEST_F(MoviePlayerTest, AFrameThatCannotBeReadEndsTheMovie) {
  const Bytes picture(16, 5);
  const Bytes whole = MovieBytes(4, 4, TestPalette(), {{0, picture}, {0, Bytes(16, 6)}});
  // Offset of the second frame's header: the file header, then the first frame's three header
  // bytes and 16 pixels.
  const size_t secondFrame = vd2::kHeaderSize + 3 + 16;
  // The first cut leaves 10 of 16 promised pixels, the second two of three header bytes, the third
  // nothing at all. A file that stops without its marker thus counts as damaged, not as ended.
  const struct {
    const char* name;
    size_t length;
  } cases[] = {
      {"data cut short", secondFrame + 3 + 10},
      {"header cut short", secondFrame + 2},
      {"no end marker", secondFrame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("CUT.VD2", Bytes(whole.begin(), whole.begin() + c.length));
    // Cleared for each case, so that the fives found at the end come from this run and not the one
    // before.
    board->mem.Fill(platform::Memory::kGraphicsWindow, 0, 320 * 200);
    player.OpenMovie("CUT.VD2", MoviePlayer::kVgaMemory, 320, 0, 20);
    ASSERT_FALSE(player.movieEnded);
    player.ShowNextFrame();
    EXPECT_TRUE(player.movieEnded);
    EXPECT_TRUE(player.movieError);
    EXPECT_FALSE(player.fileOpen);
    // A further call after the failure must change nothing: the screen still shows the first
    // picture, with none of the second one's sixes, even where part of its data was there.
    player.ShowNextFrame();
    const Bytes screen = Screen();
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(Bytes(screen.begin() + (20 + row) * 320, screen.begin() + (20 + row) * 320 + 4), Bytes(4, 5));
    player.CloseMovie();
    EXPECT_FALSE(player.movieError);
  }
}

}  // namespace
}  // namespace knuffix::movie
