// The VD2 format alone: the encoder's codes decode to the picture it was
// given and are never longer than the raw frame, the decoder keeps to the
// frame's data and rectangle, and the parser tells damaged files apart.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "movie/vd2_format.h"

namespace knuffix::movie::vd2 {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = uint8_t(rng());
  return b;
}

Bytes Decoded(const Frame& frame, Bytes onto) {
  DrawFrame(frame, uint16_t(onto.size()), 1, onto);
  return onto;
}

TEST(Vd2Encoder, FramesDecodeToTheirPictureAndPickTheSmallerForm) {
  const Bytes noise = Noise(3000, 1);
  Bytes moved = noise;  // a small part changed: the rest is skipped
  for (size_t i = 1000; i < 1040; ++i) moved[i] = uint8_t(i);
  Bytes stripes(3000);  // long runs, also of the colours only a run can write
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = uint8_t(0xFC + (i / 300) % 4);
  Bytes sparse = Bytes(3000, 9);  // changes too close together for skips to pay
  for (size_t i = 0; i < sparse.size(); i += 2) sparse[i] = 10;
  struct Case {
    const char* name;
    Bytes previous, next;
    uint8_t type;
  } cases[] = {
      {"noise from black", Bytes(3000, 0), noise, kRaw},
      {"noise, first frame", {}, noise, kRaw},
      {"a small change", noise, moved, kRunLength},
      {"unchanged", noise, noise, kRunLength},
      {"stripes of 0xFC to 0xFF", noise, stripes, kRunLength},
      {"every other pixel", Bytes(3000, 9), sparse, kRaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frame = EncodeFrame(c.next, c.previous);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, c.type);
    EXPECT_LE(frame->data.size(), c.next.size());
    const Bytes start = c.previous.empty() ? Bytes(c.next.size(), 0x55) : c.previous;
    EXPECT_EQ(Decoded(*frame, start), c.next);
  }
  // An unchanged picture costs one skip per 256 pixels.
  EXPECT_EQ(EncodeFrame(noise, noise)->data.size(), 2u * ((3000 + 255) / 256));
}

TEST(Vd2Encoder, ShortestCodesForSmallRows) {
  const struct {
    Bytes previous, next, codes;
  } cases[] = {
      {{}, {5, 5, 5, 5}, {0xFF, 5, 4}},
      {{}, {5, 5, 5}, {5, 5, 5}},              // a run of three is no shorter
      {{}, {0xFE, 0xFF}, {0xFF, 0xFE, 1, 0xFF, 0xFF, 1}},
      {{}, Bytes(256, 7), {0xFF, 7, 0}},       // 256 is written as 0
      {{}, Bytes(257, 7), {7, 0xFF, 7, 0}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, {0xFE, 4}},
      {{1, 2, 3, 4}, {1, 9, 3, 4}, {1, 9, 3, 4}},  // a skip of one pixel is longer
      {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 9, 5, 6}, {0xFE, 3, 9, 5, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeRuns(c.next, c.previous), c.codes);
}

TEST(Vd2Encoder, RefusesWhatTheFormatCannotHold) {
  EXPECT_FALSE(EncodeFrame(Noise(70000, 2)));            // neither form fits 65,535 bytes
  EXPECT_TRUE(EncodeFrame(Bytes(70000, 3)));             // but runs of it do
  EXPECT_FALSE(EncodeFrame(Bytes{}));                    // size 0 is the end marker
  EXPECT_FALSE(EncodeMovie(4, 2, Palette{}, {Bytes(8, 1), Bytes(7, 1)}));  // a picture of the wrong size
}

TEST(Vd2Encoder, MovieParsesBackToItsPictures) {
  Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i % 64);
  std::vector<Bytes> pictures = {Noise(40 * 30, 3), Noise(40 * 30, 3), Bytes(40 * 30, 0xFF)};
  pictures[1][77] = 1;
  const auto file = EncodeMovie(40, 30, palette, pictures);
  ASSERT_TRUE(file);
  MovieFile movie;
  ASSERT_EQ(ParseMovie(*file, movie), ParseStatus::Ok);
  EXPECT_EQ(movie.width, 40);
  EXPECT_EQ(movie.height, 30);
  EXPECT_EQ(movie.palette, palette);
  ASSERT_EQ(movie.frames.size(), 3u);
  EXPECT_EQ(movie.frames[0].type, kRaw);
  EXPECT_EQ(movie.frames[1].type, kRunLength);
  EXPECT_EQ(DecodePictures(movie), pictures);
  EXPECT_EQ(Bytes(file->end() - 3, file->end()), (Bytes{0, 0, 0}));
}

TEST(Vd2Decoder, KeepsToTheRectangleAndTheData) {
  // A 4 x 3 rectangle in an image with a guard behind it.
  const struct {
    const char* name;
    Frame frame;
    Bytes expected;  // 12 pixels and 4 guard bytes, drawn over 0x11 with guard 0xAA
  } cases[] = {
      {"a run of 256 stops at the last pixel", {kRunLength, {0xFF, 7, 0, 9, 9}},
       {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"a run across row ends", {kRunLength, {1, 0xFF, 2, 6}},
       {1, 2, 2, 2, 2, 2, 2, 0x11, 0x11, 0x11, 0x11, 0x11, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"codes after the last pixel are ignored", {kRunLength, {0xFE, 11, 3, 4, 5, 6}},
       {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 3, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"a run cut off by the end of the data", {kRunLength, {4, 0xFF, 5}},
       {4, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"a skip cut off by the end of the data", {kRunLength, {4, 0xFE}},
       {4, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"raw data longer than the rectangle", {kRaw, Bytes(20, 8)},
       {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"raw data shorter than the rectangle", {kRaw, {1, 2, 3}},
       {1, 2, 3, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xAA, 0xAA, 0xAA, 0xAA}},
      {"another type draws nothing", {2, Bytes(12, 8)},
       {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xAA, 0xAA, 0xAA, 0xAA}},
  };
  for (const auto& c : cases) {
    Bytes image(12, 0x11);
    image.resize(16, 0xAA);
    DrawFrame(c.frame, 4, 3, image);
    EXPECT_EQ(image, c.expected) << c.name;
  }
}

TEST(Vd2Parser, TellsDamagedFilesApart) {
  Palette palette{};
  palette[5] = 63;
  const Bytes good = *EncodeMovie(2, 2, palette, {{1, 2, 3, 4}, {1, 2, 3, 5}});
  const size_t secondFrame = kHeaderSize + 3 + 4;
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
  Bytes wrongMagic = good;
  wrongMagic[2] = '1';
  const struct {
    const char* name;
    Bytes file;
    ParseStatus status;
    size_t frames;
  } cases[] = {
      {"whole", good, ParseStatus::Ok, 2},
      {"wrong magic", wrongMagic, ParseStatus::BadMagic, 0},
      {"two bytes", cut(2), ParseStatus::BadMagic, 0},
      {"palette cut short", cut(700), ParseStatus::Truncated, 0},
      {"no end marker", cut(good.size() - 3), ParseStatus::Truncated, 2},
      {"frame header cut short", cut(secondFrame + 2), ParseStatus::Truncated, 1},
      {"frame data cut short", cut(secondFrame + 4), ParseStatus::Truncated, 1},
      {"only the end marker", *EncodeMovie(2, 2, palette, {}), ParseStatus::Ok, 0},
  };
  for (const auto& c : cases) {
    MovieFile movie;
    EXPECT_EQ(ParseMovie(c.file, movie), c.status) << c.name;
    EXPECT_EQ(movie.frames.size(), c.frames) << c.name;
  }
  MovieFile movie;
  ParseMovie(good, movie);
  EXPECT_EQ(movie.palette, palette);
}

}  // namespace
}  // namespace knuffix::movie::vd2
