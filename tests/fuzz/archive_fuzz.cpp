// OpenArchive and FindArchiveEntry against damaged archives: a directory is
// held exactly when it could be read whole, a failure holds none, and every
// entry is answered as its record says. Pictures read from such entries give
// one of LoadPicture's codes, a read error for an entry outside the file.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "mutator.h"
#include "pxf_oracle.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

// Whether the file holds its whole directory behind the count byte.
bool ValidArchive(const Bytes& file) {
  return !file.empty() && uint64_t(file[0]) * archive::kEntrySize <= file.size();
}

struct ArchiveSeed {
  Bytes file;
  std::vector<Field> fields;  // count, and every record's offset, size and name length
};

ArchiveSeed Seed(const std::vector<archive::ArchiveItem>& items) {
  ArchiveSeed s{*archive::WriteArchive(items), {{0, 1}}};
  const size_t dirStart = s.file.size() - items.size() * archive::kEntrySize;
  for (size_t i = 0; i < items.size(); ++i) {
    const size_t r = dirStart + i * archive::kEntrySize;
    s.fields.insert(s.fields.end(), {{r, 4}, {r + 4, 4}, {r + 8, 1}});
  }
  return s;
}

std::vector<ArchiveSeed> Seeds() {
  const auto pic = graphics::pxf::EncodeFile({3, 2, {1, 2, 2, 2, 0xFF, 4}, std::nullopt});
  std::vector<archive::ArchiveItem> many;
  for (int i = 0; i < 12; ++i) many.push_back({"E" + std::to_string(i % 5), Bytes(size_t(i), uint8_t(i))});
  return {Seed({{"PIC.PXF", pic}, {"EMPTY", {}}, {"TWELVE_CHARS", {1, 2, 3}}}), Seed({}),
          Seed({{"A", pic}}), Seed(many)};
}

class ArchiveFuzz : public ::testing::Test {
 protected:
  ArchiveFuzz() : board(testing::MakeBoard({}, dir.str())), flat(*board), gfx(*board, flat), lib(*board) {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 1024 * 1024);
    gfx.InitGraphics();
    gfx.SetGraphMode(0x13);
    lib.InitArchiveModule();
  }

  void Check(const Bytes& file) {
    dir.Write("A.LIB", std::string(file.begin(), file.end()));
    const bool valid = ValidArchive(file);
    ASSERT_EQ(lib.OpenArchive("A.LIB"), valid) << "file of " << file.size() << " bytes";
    uint32_t offset = 0, size = 0;
    if (!valid) {
      ASSERT_EQ(lib.ArchiveEntryCount(), 0);
      ASSERT_FALSE(lib.FindArchiveEntry(0, "", offset, size));
      return;
    }
    const int count = file[0];
    ASSERT_EQ(lib.ArchiveEntryCount(), count);
    ASSERT_FALSE(lib.FindArchiveEntry(int16_t(count), "", offset, size));
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(lib.FindArchiveEntry(int16_t(i), "", offset, size));
      // By name: the last entry of that name.
      const std::string name = lib.directory[size_t(i)].Name();
      ASSERT_LE(name.size(), size_t(archive::kMaxNameLength));
      int last = i;
      for (int k = i + 1; k < count; ++k)
        if (lib.directory[size_t(k)].Name() == name) last = k;
      uint32_t byNameOffset = 0, byNameSize = 0;
      ASSERT_TRUE(lib.FindArchiveEntry(-1, name, byNameOffset, byNameSize));
      ASSERT_EQ(byNameOffset, lib.directory[size_t(last)].offset);
      ASSERT_EQ(byNameSize, lib.directory[size_t(last)].size);
      if (size > 0) LoadEntry(file, offset, size);
    }
  }

  // An entry read as a picture: the code the decoder predicts for its bytes.
  void LoadEntry(const Bytes& file, uint32_t offset, uint32_t size) {
    const uint32_t freeBefore = flat.freeBytes;
    graphics::pxf::Image image;
    uint8_t error = graphics::graph_error::kReadError;  // an entry outside the file
    if (uint64_t(offset) + size <= file.size()) {
      const Bytes entry(file.begin() + offset, file.begin() + offset + size);
      error = ExpectedPictureError(entry, flat.LargestFlatBlock(), image);
    }
    graphics::Picture p;
    gfx.graphError = 0;
    gfx.LoadPicture("A.LIB", p, int32_t(offset), int32_t(size));
    ASSERT_EQ(gfx.graphError, error);
    if (error == 0) flat.FreeFlat(p.data);
    ASSERT_EQ(flat.freeBytes, freeBefore);
  }

  testing::TempDir dir;
  std::unique_ptr<platform::Board> board;
  flatmem::FlatMemory flat;
  graphics::Graphics gfx;
  archive::Archive lib;
};

TEST_F(ArchiveFuzz, EveryCutOfAnArchive) {
  const Bytes seed = Seeds()[0].file;
  for (size_t n = 0; n <= seed.size(); ++n) {
    Check(Bytes(seed.begin(), seed.begin() + long(n)));
    if (HasFatalFailure()) return;
  }
}

TEST_F(ArchiveFuzz, DamagedArchives) {
  Mutator m(0x4152);
  const auto seeds = Seeds();
  for (int i = 0; i < 2500; ++i) {
    const ArchiveSeed& s = seeds[size_t(i) % seeds.size()];
    Check(m.Mutate(s.file, s.fields));
    if (HasFatalFailure()) return;
  }
}

TEST_F(ArchiveFuzz, AFileThatCannotBeOpenedKeepsTheDirectory) {
  Check(Seeds()[0].file);
  ASSERT_FALSE(lib.OpenArchive("NONE.LIB"));
  EXPECT_EQ(lib.ArchiveEntryCount(), 3);
}

}  // namespace
}  // namespace knuffix::fuzz
