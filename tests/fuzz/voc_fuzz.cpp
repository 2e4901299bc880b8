// LoadSample against damaged Creative Voice Files: the code follows from the
// length and the signature, a loaded sample is the file from offset 45 on,
// and a failure takes neither pool nor conventional memory.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "flatmem/flat_memory.h"
#include "mutator.h"
#include "sound/sound.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

// Builds Creative Voice Files in memory or reads them from fixtures, damages them and loads each
// through one sound module and memory pool. ExpectedSoundError works out the code from the file
// and the largest free block, and Check compares it with what LoadSample reports, then compares
// memory and frees the sample. Each Check must leave the pool as it found it, because the next
// file is judged against the same pool.
constexpr size_t kDataOffset = 45;

// A fixture that can't be opened gives empty bytes, not an error; DamagedSamples catches that with
// its size check.
Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(KNUFFIX_FIXTURES) + "/voc/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  return Bytes(s.begin(), s.end());
}

// A type 1 block of `count` bytes after the 26-byte file header.
Bytes MadeVoc(size_t count) {
  Bytes b(reinterpret_cast<const uint8_t*>("Creative Voice File\x1A"),
          reinterpret_cast<const uint8_t*>("Creative Voice File\x1A") + 20);
  b.insert(b.end(), {0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11});
  // The block length also counts the two bytes before the samples and is stored low byte first in
  // 24 bits: a count of 5000 gives 5002, stored as 8A 13 00.
  const uint32_t length = uint32_t(count + 2);
  b.insert(b.end(), {0x01, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), 0xA6, 0x00});
  for (size_t i = 0; i < count; ++i) b.push_back(uint8_t(128 + (i % 40)));
  b.push_back(0x00);  // terminator
  return b;
}

uint8_t ExpectedSoundError(const Bytes& file, uint32_t largestBlock) {
  // The length test comes first, as it keeps memcmp inside the data and the subtraction below from
  // wrapping.
  if (file.size() < 51 || std::memcmp(file.data(), "Creative Voice File\x1A", 20) != 0) return 3;
  if (file.size() - kDataOffset > largestBlock) return 1;
  return 0;
}

class VocFuzz : public ::testing::Test {
 protected:
  VocFuzz() : board(testing::MakeBoard({}, dir.str(), {}, &host)), flat(*board), sound(*board, flat) {
    flat.InitXms();
    flat.InitFlatMemory(2048);
    sound.InitSoundModule();
    EXPECT_TRUE(sound.InitSound(0x220, 5, 1));
  }

  void Check(const Bytes& file) {
    dir.Write("F.VOC", std::string(file.begin(), file.end()));
    const uint32_t freeBefore = flat.freeBytes, convBefore = board->dos.LargestFreeBlock();
    // Taken before the load, which itself uses up pool memory.
    const uint8_t error = ExpectedSoundError(file, flat.LargestFlatBlock());
    sound::Sample sample;
    sound.soundError = 0;
    sound.LoadSample("F", sample);
    ASSERT_EQ(sound.soundError, error) << "file of " << file.size() << " bytes";
    ASSERT_EQ(board->dos.LargestFreeBlock(), convBefore) << "the read buffer is given back";
    if (error != 0) {
      ASSERT_EQ(flat.freeBytes, freeBefore) << "a failed load takes no pool memory";
      return;
    }
    ASSERT_EQ(sample.length, file.size() - kDataOffset);
    Bytes data(sample.length);
    board->mem.ReadBlock(sample.address, data.data(), data.size());
    ASSERT_TRUE(std::equal(data.begin(), data.end(), file.begin() + kDataOffset));
    ASSERT_LE(sample.timeConstant, 255u);
    // Reading bytes 26 and 30 is within bounds, as a file that loaded has at least 51 bytes.
    if (file[26] == 1) {
      ASSERT_EQ(sample.timeConstant, file[30]);
    }
    if (file[26] != 8 && file[26] != 9) {
      ASSERT_FALSE(sample.stereo);
    }
    flat.FreeFlat(sample.address);
    ASSERT_EQ(flat.freeBytes, freeBefore);
  }

  // The order of the members matters: the board is built from dir and host, flat from the board,
  // and sound from both.
  testing::TempDir dir;
  testing::RecordingHost host;
  std::unique_ptr<platform::Board> board;
  flatmem::FlatMemory flat;
  sound::Sound sound;
};

TEST_F(VocFuzz, EveryCutOfASample) {
  const Bytes seed = MadeVoc(40);
  for (size_t n = 0; n <= seed.size(); ++n) {
    Check(Bytes(seed.begin(), seed.begin() + long(n)));
    // An ASSERT in Check only leaves Check, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

TEST_F(VocFuzz, DamagedSamples) {
  const std::vector<Bytes> seeds = {Fixture("sine22050.voc"), Fixture("stereo22050.voc"),
                                    Fixture("type9_22050.voc"), MadeVoc(5000), MadeVoc(20)};
  for (const Bytes& s : seeds) ASSERT_GT(s.size(), 51u);
  // The first block's type, its time constant or rate, and the stereo bytes.
  const std::vector<Field> fields = {{26, 1}, {27, 2}, {30, 2}, {30, 1}, {33, 1}, {35, 1}, {0, 1}};
  Mutator m(0x564F);
  for (int i = 0; i < 2000; ++i) {
    Check(m.Mutate(seeds[size_t(i) % seeds.size()], fields));
    if (HasFatalFailure()) return;
  }
}

TEST_F(VocFuzz, SamplesLargerThanThePoolHolds) {
  // Most of the pool taken: the samples that no longer fit must fail whole.
  uint32_t filler = 0;
  ASSERT_TRUE(flat.AllocFlat(filler, flat.LargestFlatBlock() - 3000));
  Mutator m(0x4655);
  for (int i = 0; i < 100; ++i) {
    // Undamaged files have 2933 to 3132 bytes, so 2888 to 3087 go to the pool, on both sides of
    // the 3000 left free.
    Bytes file = MadeVoc(2900 + m.Below(200));
    Check(m.Mutate(file));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace knuffix::fuzz
