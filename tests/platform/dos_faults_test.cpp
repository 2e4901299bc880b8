// The disk's faults of the machine description, as a program meets them
// through the DOS file services.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_board.h"

namespace knuffix::platform {
namespace {

using Kind = FileFault::Kind;

struct Disk {
  explicit Disk(std::vector<FileFault> faults) {
    MachineConfig machine;
    machine.fileFaults = std::move(faults);
    board = testing::MakeBoard(machine, dir.str());
    dir.Write("klopf.lib", std::string(100, 'k'));
    dir.Write("other.dat", std::string(100, 'o'));
  }
  uint16_t Open(const char* name) {
    uint16_t handle = 0;
    EXPECT_EQ(board->dos.Open(name, OpenMode::Read, handle), doserr::kOk) << name;
    return handle;
  }
  // Reads of `piece` bytes until one fails or the file ends: the bytes of each.
  std::vector<int> ReadInPieces(const char* name, uint32_t piece, uint16_t& lastError) {
    uint16_t handle = Open(name);
    std::vector<int> got;
    std::vector<uint8_t> buffer(piece);
    uint32_t done = 0;
    do {
      lastError = board->dos.Read(handle, buffer.data(), piece, done);
      got.push_back(int(done));
    } while (lastError == doserr::kOk && done == piece);
    board->dos.Close(handle);
    return got;
  }
  testing::TempDir dir;
  std::unique_ptr<Board> board;
};

TEST(DiskFaults, AReadFaultComesAfterItsBytesAndOnlyInTheNamedFile) {
  Disk disk({{Kind::kRead, 50, "KLOPF.LIB"}});
  uint16_t error = 0;
  EXPECT_EQ(disk.ReadInPieces("GRAPHICS\\..\\klopf.lib", 30, error), (std::vector<int>{30, 20}));
  EXPECT_EQ(error, doserr::kReadFault);
  EXPECT_EQ(disk.ReadInPieces("other.dat", 30, error), (std::vector<int>{30, 30, 30, 10}));
  EXPECT_EQ(error, doserr::kOk);
}

TEST(DiskFaults, AVanishedFileIsGoneForDosAloneUntilItIsMadeAgain) {
  // Without a name the fault hits every file that is read; the host's
  // files stay as they were all the same.
  for (const char* name : {"klopf.lib", ""}) {
    Disk disk({{Kind::kVanish, 0, name}});
    uint16_t error = 0;
    EXPECT_EQ(disk.ReadInPieces("klopf.lib", 10, error), (std::vector<int>{0}));
    EXPECT_EQ(error, doserr::kReadFault);
    Dos& dos = disk.board->dos;
    uint16_t handle = 0;
    EXPECT_FALSE(dos.Exists("klopf.lib"));
    EXPECT_EQ(dos.Open("klopf.lib", OpenMode::Read, handle), doserr::kFileNotFound);
    EXPECT_EQ(dos.Delete("klopf.lib"), doserr::kFileNotFound);
    EXPECT_EQ(dos.Rename("klopf.lib", "moved.lib"), doserr::kFileNotFound);
    EXPECT_EQ(disk.dir.Read("klopf.lib"), std::string(100, 'k')) << name;
    EXPECT_TRUE(dos.Exists("other.dat"));
    // A file written under the name is there again, with its new bytes.
    ASSERT_EQ(dos.Create("KLOPF.LIB", handle), doserr::kOk);
    dos.Close(handle);
    EXPECT_TRUE(dos.Exists("klopf.lib"));
    EXPECT_TRUE(disk.dir.Read("klopf.lib").empty());
  }
}

TEST(DiskFaults, WriteFaultsAndAFullDiskPlaceWhatFitsAndFailTheRest) {
  struct Case {
    FileFault fault;
    std::vector<uint32_t> written;  // of two writes of 6 bytes, one to each file
    std::vector<uint16_t> errors;
  };
  const Case cases[] = {
      {{Kind::kWrite, 4, "a.dat"}, {4, 6}, {doserr::kWriteFault, doserr::kOk}},
      {{Kind::kWrite, 0, ""}, {0, 0}, {doserr::kWriteFault, doserr::kWriteFault}},
      {{Kind::kFull, 10, ""}, {6, 4}, {doserr::kOk, doserr::kWriteFault}},
  };
  for (const Case& c : cases) {
    Disk disk({c.fault});
    const char* names[] = {"a.dat", "b.dat"};
    for (int i = 0; i < 2; ++i) {
      uint16_t handle = 0;
      ASSERT_EQ(disk.board->dos.Create(names[i], handle), doserr::kOk);
      uint32_t done = 99;
      EXPECT_EQ(disk.board->dos.Write(handle, "123456", 6, done), c.errors[i]) << names[i];
      EXPECT_EQ(done, c.written[i]) << names[i];
      disk.board->dos.Close(handle);
      EXPECT_EQ(disk.dir.Read(names[i]).size(), c.written[i]) << names[i];
    }
  }
}

TEST(DiskFaults, RenameReplacesTheFileUnderTheNewName) {
  Disk disk({});
  EXPECT_EQ(disk.board->dos.Rename("KLOPF.LIB", "other.dat"), doserr::kOk);
  EXPECT_EQ(disk.dir.Read("other.dat"), std::string(100, 'k'));
  EXPECT_FALSE(std::filesystem::exists(disk.dir.path() / "klopf.lib"));
  EXPECT_EQ(disk.board->dos.Rename("missing.dat", "x.dat"), doserr::kFileNotFound);
  EXPECT_EQ(disk.board->dos.Rename("other.dat", "Q:\\x.dat"), doserr::kPathNotFound);
}

}  // namespace
}  // namespace knuffix::platform
