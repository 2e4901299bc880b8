// KNUFFIX_MACHINE: the machine description over the defaults, and the
// values it refuses.
#include <gtest/gtest.h>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

// Checks how a text of comma-separated key=value items becomes a machine configuration, and that a
// faulty text is refused with a message naming the culprit. This helper serves the texts that
// should parse: it records a failure with the parser's message and falls back to the defaults, so
// the calling test can go on. The tests for refused texts call the parser directly, because they
// need the error string.
MachineConfig Parse(const std::string& text) {
  std::string error;
  auto m = ParseMachine(text, error);
  EXPECT_TRUE(m.has_value()) << text << ": " << error;
  return m.value_or(MachineConfig{});
}

TEST(MachineDescription, KeysChangeOnlyWhatTheyName) {
  MachineConfig defaults = Parse("");
  EXPECT_EQ(defaults.convBytes, 600u * 1024);
  EXPECT_TRUE(defaults.xmsInstalled);
  EXPECT_EQ(defaults.xmsKb, 16384u);
  EXPECT_EQ(defaults.xmsVersion, 0x0300);
  EXPECT_FALSE(defaults.v86);
  EXPECT_TRUE(defaults.mouse && defaults.mixer && defaults.vbe);
  EXPECT_FALSE(defaults.mono);
  ASSERT_TRUE(defaults.soundCard.has_value());
  EXPECT_EQ(defaults.soundCard->port, 0x220);

  // The sound card is given as port, interrupt line and DMA channel, with the port in hexadecimal
  // without a prefix: 240 means 0x240. conv counts in units of 1024 bytes.
  MachineConfig m = Parse("conv=128,xms=5501,xmsver=0x0200,v86=1,mouse=0,sb=240:7:3,mixer=0,vbe=0,mono=1");
  EXPECT_EQ(m.convBytes, 128u * 1024);
  EXPECT_EQ(m.xmsKb, 5501u);
  EXPECT_EQ(m.xmsVersion, 0x0200);
  EXPECT_TRUE(m.v86);
  EXPECT_FALSE(m.mouse || m.mixer || m.vbe);
  EXPECT_TRUE(m.mono);
  ASSERT_TRUE(m.soundCard.has_value());
  EXPECT_EQ(m.soundCard->port, 0x240);
  EXPECT_EQ(m.soundCard->irq, 7);
  EXPECT_EQ(m.soundCard->dma, 3);

  MachineConfig none = Parse("xms=none,sb=none");
  EXPECT_FALSE(none.xmsInstalled);
  EXPECT_FALSE(none.soundCard.has_value());
  EXPECT_EQ(none.convBytes, defaults.convBytes);
}

TEST(MachineDescription, DiskFaultsAddUp) {
  // Other than a single setting, a repeated fault key appends to a list, in the order of the text.
  // The file name is optional and stays empty when left out.
  MachineConfig m = Parse("fault=read:1000:klopf.lib,fault=full:0,fault=vanish:0:AUA1.VOC,fault=write:9");
  ASSERT_EQ(m.fileFaults.size(), 4u);
  EXPECT_EQ(m.fileFaults[0].kind, FileFault::Kind::kRead);
  EXPECT_EQ(m.fileFaults[0].afterBytes, 1000u);
  EXPECT_EQ(m.fileFaults[0].fileName, "klopf.lib");
  EXPECT_EQ(m.fileFaults[1].kind, FileFault::Kind::kFull);
  EXPECT_EQ(m.fileFaults[1].fileName, "");
  EXPECT_EQ(m.fileFaults[2].kind, FileFault::Kind::kVanish);
  EXPECT_EQ(m.fileFaults[3].kind, FileFault::Kind::kWrite);
  EXPECT_EQ(m.fileFaults[3].afterBytes, 9u);
}

TEST(MachineDescription, ConvIsTheLargestBlockAProgramFinds) {
  // Up to the most the arena below the video memory holds, every value is
  // exactly the largest free block; beyond it the value is refused.
  for (uint32_t kb : {0u, 127u, 128u, 600u, 622u}) {
    MachineConfig m = Parse("conv=" + std::to_string(kb));
    auto board = testing::MakeBoard(m);
    // Building a board ties the parser's upper limit to the arena: 622 is accepted and must be
    // available in one piece, and 623 is refused already in the text.
    EXPECT_EQ(board->dos.LargestFreeBlock(), kb * 1024) << kb;
  }
  std::string error;
  EXPECT_FALSE(ParseMachine("conv=623", error).has_value());
  EXPECT_NE(error.find("conv"), std::string::npos) << error;
}

TEST(MachineDescription, MalformedTextsNameWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"conv", "'conv' is not key=value"},
      {"conv=600,", "'' is not key=value"},
      {"ram=4", "unknown key 'ram'"},
      {"CONV=600", "unknown key 'CONV'"},
      {"conv=-1", "bad value '-1' for conv"},
      {"conv=60x", "bad value '60x' for conv"},
      {"conv=", "bad value '' for conv"},
      {"xms=lots", "bad value 'lots' for xms"},
      {"xms=65536", "bad value '65536' for xms"},
      {"xmsver=300", "bad value '300' for xmsver"},
      {"xmsver=0x10000", "bad value '0x10000' for xmsver"},
      {"v86=yes", "bad value 'yes' for v86"},
      {"mouse=2", "bad value '2' for mouse"},
      {"mono=", "bad value '' for mono"},
      {"sb=220:5", "bad value '220:5' for sb"},
      {"sb=220:16:1", "bad value '220:16:1' for sb"},
      {"sb=220:5:4", "bad value '220:5:4' for sb"},
      {"sb=2g0:5:1", "bad value '2g0:5:1' for sb"},
      {"fault=read", "bad value 'read' for fault"},
      {"fault=burn:1", "bad value 'burn:1' for fault"},
      {"fault=read:x", "bad value 'read:x' for fault"},
      {"fault=read:1:", "bad value 'read:1:' for fault"},
      {"fault=read:1:a:b", "bad value 'read:1:a:b' for fault"},
  };
  for (const auto& [text, reason] : cases) {
    std::string error;
    EXPECT_FALSE(ParseMachine(text, error).has_value()) << text;
    // The full message is compared, so changing its wording in the parser means changing this
    // table too.
    EXPECT_EQ(error, reason) << text;
  }
}

}  // namespace
}  // namespace knuffix::platform
