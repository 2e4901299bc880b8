/*
 * Writes VOC files to the temporary drive C:, loads them and checks the sample, the error code and
 * the memory left. What lands in the pool is the file from offset 45 to its end. The card must be
 * initialised first, which the test class does in its constructor.
 */
#include <vector>

#include "sound_fixture.h"

namespace knuffix::sound {
namespace {

class VocLoaderTest : public SoundFixture {
 protected:
  VocLoaderTest() { EXPECT_TRUE(sound->InitSound(0x220, 5, 1)); }

  std::string Stored(const Sample& s) {
    std::string out;
    for (uint32_t i = 0; i < s.length; ++i) out += char(flat->PeekFlat(s.address + i));
    return out;
  }
};

struct VocCase {
  const char* fixture;
  // For a rate this is 256 - 1000000 / rate, cut to whole numbers: 22,050 gives 256 - 45 = 211,
  // and 44,100 gives 256 - 22 = 234.
  uint32_t timeConstant;
  bool stereo;
};

TEST_F(VocLoaderTest, SoxFilesLoadFromOffset45WithTheFirstBlocksTimeConstant) {
  const VocCase cases[] = {
      {"sine22050.voc", 211, false},    // type 1 block: the byte itself
      {"type9_22050.voc", 211, false},  // type 9 at 22,050 Hz
      {"stereo22050.voc", 234, true},   // type 8 block, 44,100 Hz for the pair
      {"long22050.voc", 211, false},    // more than one 5000-byte piece
  };
  for (const VocCase& c : cases) {
    SCOPED_TRACE(c.fixture);
    std::string bytes = Fixture(c.fixture);
    // Fixture returns an empty string for a file it cannot open; this stops there, before
    // substr(45) could throw.
    ASSERT_GT(bytes.size(), 51u);
    dir.Write("SOUNDS/" + std::string(c.fixture), bytes);
    Sample s;
    // Cleared for each case, so that a code left by the one before cannot be taken for this
    // result.
    sound->soundError = 0;
    sound->LoadSample("SOUNDS\\" + std::string(c.fixture), s);
    EXPECT_EQ(sound->soundError, 0);
    EXPECT_EQ(s.timeConstant, c.timeConstant);
    EXPECT_EQ(s.stereo, c.stereo);
    EXPECT_EQ(s.length, bytes.size() - 45);
    EXPECT_EQ(Stored(s), bytes.substr(45));
  }
}

TEST_F(VocLoaderTest, FailuresSetTheirCodeAndTakeNoMemory) {
  std::string good = Fixture("sine22050.voc");
  std::string badSignature = good;
  // Byte 19 is the 0x1A that closes the signature of a VOC file.
  badSignature[19] = 0x1B;
  dir.Write("short.voc", good.substr(0, 50));
  dir.Write("bad.voc", badSignature);
  struct Case {
    const char* name;
    uint8_t error;
  } cases[] = {{"short.voc", 3}, {"bad.voc", 3}, {"missing.voc", 2}, {"missing", 2}};
  uint32_t free = flat->LargestFlatBlock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sound->soundError = 0;
    // Filled with junk, so that the zeros below show that a failed load clears them.
    Sample s{123, 456, 7, true};
    sound->LoadSample(c.name, s);
    EXPECT_EQ(sound->soundError, c.error);
    EXPECT_EQ(s.address, 0u);
    EXPECT_EQ(s.length, 0u);
  }
  EXPECT_EQ(flat->LargestFlatBlock(), free);
}

TEST_F(VocLoaderTest, ANameWithoutADotGetsVoc) {
  dir.Write("LACHE2.VOC", Fixture("sine22050.voc"));
  Sample s;
  sound->LoadSample("lache2", s);
  EXPECT_EQ(sound->soundError, 0);
  EXPECT_GT(s.length, 0u);
}

TEST_F(VocLoaderTest, ARateOfZeroLoadsWithTimeConstantZero) {
  std::string bytes = Fixture("type9_22050.voc");
  // The rate of a type 9 block is four bytes from offset 30. 22,050 fits in the lower two, so
  // clearing them makes the whole rate 0, which must not be divided by.
  bytes[30] = bytes[31] = 0;
  dir.Write("zero.voc", bytes);
  Sample s;
  sound->LoadSample("zero.voc", s);
  EXPECT_EQ(sound->soundError, 0);
  EXPECT_EQ(s.timeConstant, 0u);
  EXPECT_EQ(s.length, bytes.size() - 45);
}

TEST_F(VocLoaderTest, TooLittleMemoryIsCodeOneAndTakesNothing) {
  dir.Write("big.voc", Fixture("sine22050.voc"));
  for (bool conventional : {false, true}) {
    SCOPED_TRACE(conventional ? "no room for the read buffer" : "no room in the pool");
    std::vector<platform::FarPtr> taken;
    uint32_t rest = 0;
    if (conventional) {
      // Takes pieces until no block is left that could hold the read buffer.
      while (board->dos.LargestFreeBlock() >= Sound::kLoadPieceBytes)
        taken.push_back(board->dos.GetMem(Sound::kLoadPieceBytes));
    } else {
      ASSERT_TRUE(flat->AllocFlat(rest, flat->LargestFlatBlock() - 500));
    }
    // Measured after the memory is used up, so that any difference later comes from the load.
    uint32_t poolFree = flat->LargestFlatBlock();
    uint32_t convFree = board->dos.LargestFreeBlock();
    Sample s;
    sound->soundError = 0;
    sound->LoadSample("big.voc", s);
    EXPECT_EQ(sound->soundError, 1);
    EXPECT_EQ(s.address, 0u);
    EXPECT_EQ(flat->LargestFlatBlock(), poolFree);
    EXPECT_EQ(board->dos.LargestFreeBlock(), convFree);
    // Given back, so that the second pass fails for its own reason only.
    for (platform::FarPtr p : taken) board->dos.FreeMem(p);
    if (rest) flat->FreeFlat(rest);
  }
}

TEST(VocLoaderWithoutCard, NothingLoadsBeforeInitSound) {
  testing::TempDir dir;
  dir.Write("a.voc", std::string(100, 'x'));
  auto board = testing::MakeBoard({}, dir.str());
  flatmem::FlatMemory flat(*board);
  Sound sound(*board, flat);
  // A bad signature is code 3 as well but zeroes the address; the 1 that stays shows that the load
  // was refused earlier.
  Sample s{1, 2, 3, false};
  sound.LoadSample("a.voc", s);
  EXPECT_EQ(sound.soundError, 3);
  EXPECT_EQ(s.address, 1u);  // untouched
}

}  // namespace
}  // namespace knuffix::sound
