/*
 * Checks the VOC writer from three sides: byte for byte against files from sox, by loading its
 * output with the game's loader, and by letting sox read it. The limits follow: one block's
 * largest size and a path that cannot be written.
 */
#include "sound/voc_writer.h"

#include <vector>

#include "sound_fixture.h"
#include "support/sox_stat.h"

namespace knuffix::sound {
namespace {

// The values go 3, 10, 17 and so on; as 7 is odd, they repeat only after 256 samples, so a shifted
// copy does not match.
std::vector<uint8_t> Ramp(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 3);
  return v;
}

class VocWriterTest : public SoundFixture {};

TEST_F(VocWriterTest, SameBytesAsSoxWritesForOneMonoBlock) {
  // sox's own 8-bit mono files: header, one type 1 block, terminator.
  for (const char* name : {"sine22050.voc", "long22050.voc"}) {
    SCOPED_TRACE(name);
    std::string sox = Fixture(name);
    ASSERT_GT(sox.size(), 33u);
    // The audio starts at 32: 26 bytes of header, 4 of block type and size, then time constant and
    // codec. The last byte is the terminator.
    std::vector<uint8_t> audio(sox.begin() + 32, sox.end() - 1);
    EXPECT_EQ(EncodeVoc(audio, 211), sox);
  }
}

TEST_F(VocWriterTest, LoadSampleReadsWhatItWrites) {
  ASSERT_TRUE(sound->InitSound(0x220, 5, 1));
  std::vector<uint8_t> audio = Ramp(400);
  ASSERT_TRUE(WriteVoc(dir.path() / "ramp.voc", audio));
  Sample s;
  sound->LoadSample("ramp.voc", s);
  EXPECT_EQ(sound->soundError, 0);
  EXPECT_EQ(s.timeConstant, kGameTimeConstant);
  EXPECT_FALSE(s.stereo);
  // From file offset 45 on: the block's first 13 samples are skipped, the
  // terminator byte is taken along.
  ASSERT_EQ(s.length, audio.size() - 13 + 1);
  for (uint32_t i = 0; i + 1 < s.length; ++i) ASSERT_EQ(flat->PeekFlat(s.address + i), audio[13 + i]) << i;
  EXPECT_EQ(flat->PeekFlat(s.address + s.length - 1), 0);
}

TEST_F(VocWriterTest, SoxReadsEverySampleAtTheGamesRate) {
  std::vector<uint8_t> audio = Ramp(1000);
  audio[500] = 255;
  audio[501] = 0;
  ASSERT_TRUE(WriteVoc(dir.path() / "ramp.voc", audio));
  std::optional<testing::SoxStat> stat = testing::RunSoxStat(dir.path() / "ramp.voc");
  ASSERT_TRUE(stat) << "sox could not read the file";
  EXPECT_EQ(stat->samples, 1000);
  // 1000000 / (256 - 211) = 22222.2.
  EXPECT_NEAR(stat->sampleRate, 22222.2, 0.1);
  // Byte 255 is (255 - 128) / 128, and byte 0 is -1.
  EXPECT_NEAR(stat->maximum, 127.0 / 128, 1e-6);
  EXPECT_NEAR(stat->minimum, -1.0, 1e-6);
}

TEST_F(VocWriterTest, SamplesBeyondOneBlockAreRefused) {
  std::vector<uint8_t> tooMany(kMaxVocSamples + 1, 128);
  EXPECT_FALSE(EncodeVoc(tooMany));
  EXPECT_FALSE(WriteVoc(dir.path() / "big.voc", tooMany));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "big.voc"));
  std::vector<uint8_t> most(kMaxVocSamples, 128);
  std::optional<std::string> bytes = EncodeVoc(most);
  ASSERT_TRUE(bytes);
  // The 24-bit block size is full here; it also counts the two bytes before the samples.
  EXPECT_EQ(bytes->substr(27, 3), "\xFF\xFF\xFF");
}

TEST_F(VocWriterTest, AnUnwritableFileIsAFailure) {
  EXPECT_FALSE(WriteVoc(dir.path() / "no-such-folder" / "x.voc", Ramp(10)));
}

}  // namespace
}  // namespace knuffix::sound
