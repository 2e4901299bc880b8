/*
 * Checks the run-length coding and the file layout of PXF pictures on plain byte vectors, without
 * a board or a pool. The encoder is compared with streams written out by hand, and the decoder
 * gets hand-made, cut and altered input as well as the encoder's own output. The global operator
 * new is replaced to record the largest single request in largestAllocation, which the last test
 * resets before a decode and reads after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "graphics/pxf_format.h"

// The largest single allocation of this test program, so a test can see
// how much memory a decoder asked for.
namespace {
// Constant-initialised, so it is ready for allocations made while other static objects are being
// constructed.
std::atomic<size_t> largestAllocation{0};
}  // namespace

void* operator new(size_t size) {
  size_t seen = largestAllocation.load();
  // A failed exchange reloads `seen`, so the loop ends once this size is stored or another thread
  // has stored one at least as large.
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which would count as exhausted memory here, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Not inlined, so the compiler never pairs a `new` of the caller with this
// `free`.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace knuffix::graphics::pxf {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(PxfEncoding, RunRules) {
  struct Case {
    const char* what;
    Bytes pixels;
    Bytes stream;
  };
  // The count is a single byte, so 300 equal pixels need two codes, 255 + 45. The 8 behind them
  // takes the place of the last pixel, which is coded alone.
  Bytes three100(300, 4);
  three100.push_back(8);
  Bytes expected300 = {0xFF, 4, 255, 0xFF, 4, 45, 8};
  // A run code is 0xFF, colour, count, so a pixel of 0xFF can't stand plain and becomes a run of
  // 1.
  const Case cases[] = {
      {"run of 2 then the last pixel alone", {7, 7, 7}, {7, 7, 7}},
      {"a run of 4 and the last pixel", {9, 9, 9, 9, 9}, {0xFF, 9, 4, 9}},
      {"0xFF pixels are always runs", {0xFF, 0xFF}, {0xFF, 0xFF, 1, 0xFF, 0xFF, 1}},
      {"runs stop at 255", three100, expected300},
      {"single pixels stay plain", {1, 2, 1}, {1, 2, 1}},
      {"one pixel", {0}, {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeRuns(c.pixels), c.stream) << c.what;
}

TEST(PxfEncoding, HeaderAndPaletteLayout) {
  Image img{2, 1, {5, 6}, Palette{}};
  (*img.palette)[767] = 63;
  const Bytes file = EncodeFile(img);
  ASSERT_EQ(file.size(), kHeaderSize + kPaletteSize + 2);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 10), (Bytes{3, 'P', 'X', 'F', 2, 0, 1, 0, 1, 1}));
  EXPECT_EQ(file[10 + 767], 63);
  // 10 header bytes and 768 palette bytes put the first pixel at 778.
  EXPECT_EQ(file[778], 5);
}

TEST(PxfDecoding, MalformedStreamsStopWithoutWritingPastThePicture) {
  struct Case {
    const char* what;
    Bytes stream;
    RunStatus status;
  };
  const Case cases[] = {
      {"complete, trailing bytes ignored", {0xFF, 3, 4, 9, 9, 9}, RunStatus::Ok},
      {"count 0", {0xFF, 3, 0, 1, 1, 1, 1}, RunStatus::ZeroCount},
      {"run past the last pixel", {1, 0xFF, 3, 5}, RunStatus::PastEnd},
      {"ends early", {1, 2}, RunStatus::NeedMore},
      {"ends inside a run", {1, 0xFF, 3}, RunStatus::NeedMore},
  };
  // In the PastEnd case one pixel is stored and a run of 5 meets 3 free places, so an unchecked
  // fill would change the first two guard bytes.
  for (const auto& c : cases) {
    Bytes buffer(8, 0xEE);
    RunDecoder dec(std::span<uint8_t>(buffer.data(), 4));  // bytes 4..7 guard the end
    dec.Feed(c.stream);
    EXPECT_EQ(dec.Status(), c.status) << c.what;
    EXPECT_EQ(Bytes(buffer.begin() + 4, buffer.end()), Bytes(4, 0xEE)) << c.what;
  }
}

TEST(PxfDecoding, RunsSplitBetweenPiecesAndRoundTrip) {
  Bytes pixels;
  // Every seventh pixel is 0xFF and those between repeat a colour, so the stream holds many
  // three-byte codes for the byte-wise feed to split.
  for (int i = 0; i < 2000; ++i) pixels.push_back(uint8_t(i % 7 == 0 ? 0xFF : (i / 50) % 3));
  const Bytes stream = EncodeRuns(pixels);
  Bytes out(pixels.size());
  RunDecoder dec(out);
  for (size_t i = 0; i < stream.size(); ++i) dec.Feed({&stream[i], 1});  // byte by byte
  EXPECT_EQ(dec.Status(), RunStatus::Ok);
  EXPECT_EQ(out, pixels);

  Image img{40, 50, pixels, std::nullopt};
  Image back;
  ASSERT_EQ(DecodeFile(EncodeFile(img), back), FileStatus::Ok);
  EXPECT_EQ(back.pixels, pixels);
  EXPECT_FALSE(back.palette.has_value());
}

TEST(PxfDecoding, WholeFileErrors) {
  Image img{2, 2, {1, 2, 3, 4}, Palette{}};
  const Bytes good = EncodeFile(img);
  Image out;
  EXPECT_EQ(DecodeFile(Bytes(good.begin(), good.begin() + 9), out), FileStatus::TooShort);
  Bytes bad = good;
  bad[0] = 4;
  EXPECT_EQ(DecodeFile(bad, out), FileStatus::BadMagic);
  bad = good;
  bad[4] = bad[5] = 0;
  EXPECT_EQ(DecodeFile(bad, out), FileStatus::ZeroSize);
  // The palette ends at byte 778, so 500 bytes stop inside it; the next line lacks just the last
  // pixel.
  EXPECT_EQ(DecodeFile(Bytes(good.begin(), good.begin() + 500), out), FileStatus::Truncated);
  EXPECT_EQ(DecodeFile(Bytes(good.begin(), good.end() - 1), out), FileStatus::Truncated);
  // Raw data, and a palette flag of 2 that only the game takes as set.
  Bytes raw = {3, 'P', 'X', 'F', 2, 0, 1, 0, 0, 0, 9, 8};
  ASSERT_EQ(DecodeFile(raw, out), FileStatus::Ok);
  EXPECT_EQ(out.pixels, (Bytes{9, 8}));
  Bytes two = {3, 'P', 'X', 'F', 2, 0, 1, 0, 0, 2, 9, 8};
  ASSERT_EQ(DecodeFile(two, out, FlagRule::OnlyOne), FileStatus::Ok);
  EXPECT_EQ(out.pixels, (Bytes{9, 8}));
  // Taken as set, the flag asks for 768 palette bytes where 2 are left.
  EXPECT_EQ(DecodeFile(two, out, FlagRule::NonZero), FileStatus::Truncated);
}

TEST(PxfDecoding, AllocatesNoMoreThanTheDataCanFill) {
  // 65,535 x 65,535 claimed by files far too short for it: each fails at
  // once, without asking for the 4 GiB of its header.
  const Bytes header = {3, 'P', 'X', 'F', 0xFF, 0xFF, 0xFF, 0xFF};
  struct Case {
    const char* what;
    Bytes tail;  // flags and data
  };
  const Case cases[] = {
      {"compressed, no data", {1, 0}},
      {"compressed, a few runs", {1, 0, 0xFF, 7, 255, 0xFF, 7, 255, 1}},
      {"raw, a few bytes", {0, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Bytes file = header;
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    // Reset only after the file is built, so the setup's own requests don't count.
    largestAllocation = 0;
    Image out;
    EXPECT_EQ(DecodeFile(file, out), FileStatus::Truncated) << c.what;
    EXPECT_LT(largestAllocation.load(), size_t(1) << 20) << c.what;
  }
  // The bound is exact: three bytes can stand for 255 pixels, not 256.
  Image out;
  // A three-byte code gives up to 255 pixels and a leftover byte one, so 5 bytes give 255 + 2 =
  // 257.
  EXPECT_EQ(MaxDecodedPixels(3), 255u);
  EXPECT_EQ(MaxDecodedPixels(5), 257u);
  // Width bytes 255, 0 are 255 pixels, which the single run fills; 0, 1 on the next line are 256,
  // one too many.
  EXPECT_EQ(DecodeFile(Bytes{3, 'P', 'X', 'F', 255, 0, 1, 0, 1, 0, 0xFF, 7, 255}, out), FileStatus::Ok);
  EXPECT_EQ(DecodeFile(Bytes{3, 'P', 'X', 'F', 0, 1, 1, 0, 1, 0, 0xFF, 7, 255}, out), FileStatus::Truncated);
}

}  // namespace
}  // namespace knuffix::graphics::pxf
