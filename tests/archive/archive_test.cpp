#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "support/test_board.h"

namespace knuffix::archive {
namespace {

using Bytes = std::vector<uint8_t>;

class ArchiveTest : public ::testing::Test {
 protected:
  ArchiveTest() : board(knuffix::testing::MakeBoard({}, dir.str())), archive(*board) {
    archive.InitArchiveModule();
  }
  void Write(const std::string& name, const Bytes& bytes) {
    dir.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  Bytes Archive3() {
    return *WriteArchive({{"eins", {1, 2, 3}}, {"zwei", {4, 5}}, {"eins", {6}}});
  }

  knuffix::testing::TempDir dir;
  std::unique_ptr<platform::Board> board;
  Archive archive;
};

TEST(ArchiveWriter, LayoutAndLimits) {
  const Bytes file = *WriteArchive({{"ab", {7, 8}}, {"c", {}}});
  const Bytes expected = {2, 7, 8,
                          1, 0, 0, 0, 2, 0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          3, 0, 0, 0, 0, 0, 0, 0, 1, 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(file, expected);
  EXPECT_FALSE(WriteArchive({{"thirteen_chr", {}}, {"thirteen_char", {}}}).has_value());
  EXPECT_FALSE(WriteArchive(std::vector<ArchiveItem>(256)).has_value());
  EXPECT_TRUE(WriteArchive(std::vector<ArchiveItem>(255)).has_value());
}

TEST_F(ArchiveTest, EntriesByIndexAndByName) {
  Write("PICS.LIB", Archive3());
  ASSERT_TRUE(archive.OpenArchive("PICS.LIB"));
  EXPECT_EQ(archive.ArchiveEntryCount(), 3);
  uint32_t offset = 0, size = 0;
  EXPECT_FALSE(archive.FindArchiveEntry(3, "", offset, size));
  ASSERT_TRUE(archive.FindArchiveEntry(2, "", offset, size));
  EXPECT_EQ(offset, 6u);
  EXPECT_EQ(size, 1u);
  ASSERT_TRUE(archive.FindArchiveEntry(0, "", offset, size));
  EXPECT_EQ(offset, 1u);
  EXPECT_EQ(size, 3u);
  // A name two entries share gives the later one; names are case-sensitive.
  ASSERT_TRUE(archive.FindArchiveEntry(-1, "eins", offset, size));
  EXPECT_EQ(offset, 6u);
  ASSERT_TRUE(archive.FindArchiveEntry(-1, "zwei", offset, size));
  EXPECT_EQ(offset, 4u);
  EXPECT_FALSE(archive.FindArchiveEntry(-1, "Zwei", offset, size));
}

TEST_F(ArchiveTest, EmptyArchiveOpensWithNoEntries) {
  Write("EMPTY.LIB", *WriteArchive({}));
  ASSERT_TRUE(archive.OpenArchive("EMPTY.LIB"));
  EXPECT_EQ(archive.ArchiveEntryCount(), 0);
  uint32_t offset = 0, size = 0;
  EXPECT_FALSE(archive.FindArchiveEntry(0, "", offset, size));
  EXPECT_FALSE(archive.FindArchiveEntry(-1, "", offset, size));
}

// Only a directory that cannot be read whole fails; it leaves nothing held.
TEST_F(ArchiveTest, ArchivesWhoseDirectoryIsCutShortAreRefusedAndHoldNothing) {
  const Bytes good = Archive3();  // 70 bytes
  Bytes oneTooMany = good;
  oneTooMany[0] = 4;  // 84 directory bytes
  Bytes overlong = good;
  overlong[0] = 255;
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {{"empty file", {}}, {"count promises too much", overlong}, {"one entry too many", oneTooMany}};
  for (const auto& c : cases) {
    Write("PICS.LIB", good);
    ASSERT_TRUE(archive.OpenArchive("PICS.LIB"));
    Write("BAD.LIB", c.file);
    EXPECT_FALSE(archive.OpenArchive("BAD.LIB")) << c.what;
    EXPECT_EQ(archive.ArchiveEntryCount(), 0) << c.what;
  }
  // A file that cannot be opened leaves the directory held before.
  ASSERT_TRUE(archive.OpenArchive("PICS.LIB"));
  EXPECT_FALSE(archive.OpenArchive("MISSING.LIB"));
  EXPECT_EQ(archive.ArchiveEntryCount(), 3);
}

// Where an entry points is the reader's business: a complete directory
// opens even when its records point off the data, and gives them as stored.
TEST_F(ArchiveTest, ACompleteDirectoryOpensWhateverItsEntriesSay) {
  const Bytes good = Archive3();
  const size_t dir0 = good.size() - 3 * 21;
  Bytes outside = good;
  outside[dir0 + 4] = 200;  // entry 0's size reaches past the end of the file
  Bytes onCount = good;
  onCount[dir0] = 0;  // entry 0 on the count byte
  Bytes whole(21, 0);
  whole[0] = 1;  // the directory is the whole file, count byte included
  struct Case {
    const char* what;
    Bytes file;
    uint32_t offset, size;
  };
  const Case cases[] = {{"size past the end", outside, 1, 200},
                        {"offset 0", onCount, 0, 3},
                        {"directory over the count byte", whole, 1, 0}};
  for (const auto& c : cases) {
    Write("ODD.LIB", c.file);
    ASSERT_TRUE(archive.OpenArchive("ODD.LIB")) << c.what;
    uint32_t offset = 99, size = 99;
    ASSERT_TRUE(archive.FindArchiveEntry(0, "", offset, size)) << c.what;
    EXPECT_EQ(offset, c.offset) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
  }
}

TEST_F(ArchiveTest, NamesLongerThanTheirFieldAreCut) {
  Bytes file = *WriteArchive({{"abcdefghijkl", {1}}});
  file[1 + 1 + 8] = 200;  // the length byte claims more than 12 characters
  Write("LONG.LIB", file);
  ASSERT_TRUE(archive.OpenArchive("LONG.LIB"));
  EXPECT_EQ(archive.directory[0].Name(), "abcdefghijkl");
  uint32_t offset = 0, size = 0;
  EXPECT_TRUE(archive.FindArchiveEntry(-1, "abcdefghijkl", offset, size));
}

}  // namespace
}  // namespace knuffix::archive
