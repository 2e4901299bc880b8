// DOS services: names over host folders, file handles, the memory arena,
// EXEC of host programs, the environment and the end of a program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_arena.h"
#include "platform/dos/dos_exec.h"
#include "platform/dos/dos_files.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::platform {
namespace {

using testing::MakeBoard;
using testing::RunAsProgram;
using testing::TempDir;
namespace fs = std::filesystem;

// Runs the emulated DOS services against a real temporary host folder and checks both the DOS
// error codes and what the host disk holds afterwards. The fixture builds a small tree with
// mixed-case names and then a board that sees it as drive C:, so upper-case DOS names find their
// targets only through the case-blind lookup. Tests of drives, environment, memory and program end
// build a board of their own, since their subject is fixed when the board is made. File handles,
// the current directory, the last return code and the exit chain are state kept in the board's DOS
// object, so the order of calls within a test matters.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "Games" / "Knuffix");
    dir.Write("Games/Readme.txt", "read me");
    board = MakeBoard({}, dir.str());
  }
  Dos& dos() { return board->dos; }

  // Declared before the board, so it is destroyed after it: the folder object outlives the DOS
  // object that works in it.
  TempDir dir;
  std::unique_ptr<Board> board;
};

// --- Names -------------------------------------------------------------------

TEST_F(DosTest, NamesResolveToHostPathsIgnoringCase) {
  struct Case {
    const char* name;
    const char* hostPath;  // below the C: folder
  };
  // In the fourth case A does not exist on the host and need not: the first ".." takes A back, the
  // second finds itself at the root and does nothing, and B is left.
  const Case cases[] = {
      {"C:\\GAMES\\KNUFFIX", "Games/Knuffix"},
      {"c:/games/readme.TXT", "Games/Readme.txt"},
      {"\\GAMES\\.\\KNUFFIX\\", "Games/Knuffix"},
      {"C:\\A\\..\\..\\B", "B"},  // ".." stops at the root and stays on C:
      {"C:\\..\\..\\Games\\Neu.Dat", "Games/Neu.Dat"},  // a new name keeps its spelling
      {"C:", ""},
      {"GAMES\\KNUFFIX\\..\\README.TXT", "Games/Readme.txt"},
  };
  for (const auto& c : cases) {
    std::string host;
    // Resolving succeeds for names that do not exist yet, such as B and Neu.Dat; whether the
    // target is there is for the later file call to find out.
    ASSERT_EQ(dos().Resolve(c.name, host), doserr::kOk) << c.name;
    // The empty host path is handled apart because appending an empty string to a path adds a
    // trailing separator, which would make it unequal to the bare root folder.
    EXPECT_EQ(fs::path(host), *c.hostPath ? dir.path() / c.hostPath : dir.path()) << c.name;
  }
}

TEST_F(DosTest, RelativeNamesFollowTheCurrentDirectory) {
  ASSERT_EQ(dos().ChangeDirectory("games"), doserr::kOk);
  // The directory is reported with the spelling found on the host, not the one that was typed:
  // "games" went in, "Games" comes back.
  EXPECT_EQ(dos().CurrentDirectory(), "C:\\Games");
  std::string host;
  ASSERT_EQ(dos().Resolve("knuffix\\..\\README.TXT", host), doserr::kOk);
  EXPECT_EQ(host, (dir.path() / "Games/Readme.txt").string());
  ASSERT_EQ(dos().ChangeDirectory("KNUFFIX"), doserr::kOk);
  EXPECT_EQ(dos().CurrentDirectory(), "C:\\Games\\Knuffix");
  ASSERT_EQ(dos().ChangeDirectory(".."), doserr::kOk);
  // Drives are numbered from 0 for A:, so 2 names C: explicitly and must agree with the call
  // without an argument.
  EXPECT_EQ(dos().CurrentDirectory(2), "C:\\Games");
  EXPECT_TRUE(dos().Exists("readme.txt"));
  ASSERT_EQ(dos().ChangeDirectory("\\"), doserr::kOk);
  EXPECT_EQ(dos().CurrentDirectory(), "C:\\");
}

TEST_F(DosTest, NameErrors) {
  uint16_t h = 0;
  // The code tells which part of a name failed: a missing folder on the way, or a file used as
  // one, is a path error, while a missing last part in a folder that exists is a file error.
  EXPECT_EQ(dos().Open("C:\\NOWHERE\\X.DAT", OpenMode::Read, h), doserr::kPathNotFound);
  EXPECT_EQ(dos().Open("C:\\GAMES\\README.TXT\\X", OpenMode::Read, h), doserr::kPathNotFound);
  EXPECT_EQ(dos().Open("C:\\GAMES\\MISSING.DAT", OpenMode::Read, h), doserr::kFileNotFound);
  EXPECT_EQ(dos().Open("Q:\\X.DAT", OpenMode::Read, h), doserr::kPathNotFound);
  // The length is passed because the string constructor would otherwise stop at the zero byte. A
  // host call would stop there too and create a file called A, so the name has to be refused as a
  // whole.
  EXPECT_EQ(dos().Create(std::string("A\0B", 3), h), doserr::kPathNotFound);
  // The same missing drive gives a different code here than in Open: directory calls report the
  // drive itself.
  EXPECT_EQ(dos().ChangeDirectory("Q:\\"), doserr::kInvalidDrive);
  EXPECT_EQ(dos().ChangeDirectory("GAMES\\README.TXT"), doserr::kPathNotFound);
  EXPECT_EQ(dos().ChangeDirectory("MISSING"), doserr::kPathNotFound);
  EXPECT_EQ(dos().SetCurrentDrive(16), doserr::kInvalidDrive);
  // The refused calls above must have left the current drive and directory where they were.
  EXPECT_EQ(dos().CurrentDrive(), 2);
  EXPECT_EQ(dos().CurrentDirectory(), "C:\\");
}

TEST(DosDrives, StartWhereTheHostWorkingDirectoryLies) {
  TempDir dir;
  // The folder "cx" shares its first letters with "c" but lies beside it, which catches a
  // comparison of plain strings that ignores where a folder name ends.
  fs::create_directories(dir.path() / "c" / "Spiele" / "Neu");
  fs::create_directories(dir.path() / "cx");
  const std::string c = (dir.path() / "c").string();
  std::string zPath = "Z:" + dir.path().string() + "/cx";
  // Builds the expected DOS form of a host path seen through Z:, the host's root: /tmp/x/cx
  // becomes Z:\tmp\x\cx.
  for (char& ch : zPath)
    if (ch == '/') ch = '\\';
  struct Case {
    std::string cwd;
    std::string directory;
  };
  const Case cases[] = {
      {c, "C:\\"},
      {c + "/./Spiele/../Spiele", "D:\\"},  // D: is C:\Spiele, the longer root
      {c + "/Spiele/Neu/", "D:\\Neu"},
      {c + "x", zPath},  // not below C: although its name starts so
  };
  for (const auto& k : cases) {
    DosSetup setup;
    setup.drives['C'] = c;
    // The lower-case letter and the trailing slash are part of the test: both must be accepted and
    // mean the same as 'D' and a root without the slash.
    setup.drives['d'] = c + "/Spiele/";
    setup.hostCwd = k.cwd;
    Board b(MachineConfig{}, ClockKind::Virtual, setup);
    EXPECT_EQ(b.dos.CurrentDirectory(), k.directory) << k.cwd;
    // Drive 3 is D:, which has a current directory of its own. When the host's working directory
    // lies elsewhere, D: starts at its root.
    EXPECT_EQ(b.dos.CurrentDirectory(3), k.directory[0] == 'D' ? k.directory : "D:\\");
  }
}

TEST(DosDrives, ADriveGivenThroughALinkHoldsTheWorkingDirectory) {
  // The host reports its working directory with links resolved; C: named
  // through a link to the same folder must still be the drive it lies on.
  TempDir dir;
  fs::create_directories(dir.path() / "real" / "Spiele");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "home");
  DosSetup setup;
  setup.drives['C'] = (dir.path() / "home").string();
  // The canonical form runs through "real", while C: was given as "home", so a comparison of the
  // two texts alone would find no common root.
  setup.hostCwd = fs::canonical(dir.path() / "real" / "Spiele").string();
  Board b(MachineConfig{}, ClockKind::Virtual, setup);
  EXPECT_EQ(b.dos.CurrentDirectory(), "C:\\Spiele");
  std::string host;
  ASSERT_EQ(b.dos.Resolve("NEU.DAT", host), doserr::kOk);
  // Host paths are built on the root as it was given, so the result goes through "home" and not
  // through the resolved folder.
  EXPECT_EQ(fs::path(host), dir.path() / "home" / "Spiele" / "NEU.DAT");
}

TEST_F(DosTest, DirectoriesAreMadeAndRemoved) {
  EXPECT_EQ(dos().MakeDirectory("C:\\Neu"), doserr::kOk);
  EXPECT_TRUE(fs::is_directory(dir.path() / "Neu"));
  EXPECT_EQ(dos().MakeDirectory("c:\\NEU"), doserr::kAccessDenied);  // exists already
  EXPECT_EQ(dos().MakeDirectory("C:\\NONE\\SUB"), doserr::kPathNotFound);
  // As with ChangeDirectory, a missing drive has a code of its own here, where Open answers with
  // path not found.
  EXPECT_EQ(dos().MakeDirectory("Q:\\SUB"), doserr::kInvalidDrive);
  ASSERT_EQ(dos().ChangeDirectory("NEU"), doserr::kOk);
  // The current directory is recognised although it was entered as "NEU" and lies on the host as
  // "Neu". It has to be left before it can be removed, hence the change to the root below.
  EXPECT_EQ(dos().RemoveDirectory("C:\\NEU"), doserr::kRemoveCurrentDir);
  EXPECT_EQ(dos().RemoveDirectory("C:\\GAMES"), doserr::kAccessDenied);  // not empty
  EXPECT_EQ(dos().RemoveDirectory("C:\\GAMES\\README.TXT"), doserr::kPathNotFound);
  ASSERT_EQ(dos().ChangeDirectory("\\"), doserr::kOk);
  EXPECT_EQ(dos().RemoveDirectory("neu"), doserr::kOk);
  EXPECT_FALSE(fs::exists(dir.path() / "Neu"));
}

// --- Files -------------------------------------------------------------------

TEST_F(DosTest, CreateWriteSeekRead) {
  uint16_t h = 0;
  ASSERT_EQ(dos().Create("games\\NeuDatei.Txt", h), doserr::kOk);
  // Handles 0 to 4 belong to the standard devices in DOS, so files are numbered from 5.
  EXPECT_GE(h, 5);
  uint32_t done = 0;
  ASSERT_EQ(dos().Write(h, "hello world", 11, done), doserr::kOk);
  EXPECT_EQ(done, 11u);
  uint32_t size = 0, pos = 0;
  ASSERT_EQ(dos().FileSize(h, size), doserr::kOk);
  EXPECT_EQ(size, 11u);

  char buf[16] = {};
  ASSERT_EQ(dos().Seek(h, 6, SeekOrigin::Start, pos), doserr::kOk);
  EXPECT_EQ(pos, 6u);
  // Asks for 16 bytes with 5 left: a short read is a success, and only the count tells how much of
  // the buffer is valid.
  ASSERT_EQ(dos().Read(h, buf, 16, done), doserr::kOk);
  EXPECT_EQ(std::string(buf, done), "world");
  ASSERT_EQ(dos().Read(h, buf, 16, done), doserr::kOk);  // at the end: nothing, no error
  EXPECT_EQ(done, 0u);
  // Offsets are signed and relative to the origin: 11 - 5 gives 6, then 6 - 2 gives 4. Five back
  // from there would be -1, before the start, and is refused.
  ASSERT_EQ(dos().Seek(h, -5, SeekOrigin::End, pos), doserr::kOk);
  EXPECT_EQ(pos, 6u);
  ASSERT_EQ(dos().Seek(h, -2, SeekOrigin::Current, pos), doserr::kOk);
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(dos().Seek(h, -5, SeekOrigin::Current, pos), doserr::kInvalidFunction);
  EXPECT_EQ(pos, 4u);  // a refused seek leaves the position
  ASSERT_EQ(dos().Close(h), doserr::kOk);
  EXPECT_EQ(dos().Close(h), doserr::kInvalidHandle);
  EXPECT_EQ(dir.Read("Games/NeuDatei.Txt"), "hello world");  // the name kept its case

  // Create again truncates.
  ASSERT_EQ(dos().Create("GAMES\\NEUDATEI.TXT", h), doserr::kOk);
  ASSERT_EQ(dos().FileSize(h, size), doserr::kOk);
  EXPECT_EQ(size, 0u);
  dos().Close(h);
  // On a host that tells case apart, a create that took the name literally would leave two files.
  // The existing one must be found and emptied instead.
  EXPECT_TRUE(fs::exists(dir.path() / "Games/NeuDatei.Txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "Games/NEUDATEI.TXT"));
}

TEST_F(DosTest, HandleErrors) {
  uint16_t h = 0;
  uint32_t done = 0, pos = 0, size = 0;
  char c = 0;
  // The values sit on the edges of the table: 0 and 4 are below the file handles, 5 is the first
  // file handle but not open, 25 is one past the last, and 0xFFFF is the largest a handle can
  // hold.
  for (uint16_t bad : {0, 4, 5, 25, 0xFFFF}) {
    EXPECT_EQ(dos().Read(bad, &c, 1, done), doserr::kInvalidHandle) << bad;
    EXPECT_EQ(dos().Write(bad, &c, 1, done), doserr::kInvalidHandle) << bad;
    EXPECT_EQ(dos().Seek(bad, 0, SeekOrigin::Start, pos), doserr::kInvalidHandle) << bad;
    EXPECT_EQ(dos().FileSize(bad, size), doserr::kInvalidHandle) << bad;
    // The handle is checked even when nothing is to be transferred.
    EXPECT_EQ(dos().ReadToMemory(bad, 0x5000, 0, done), doserr::kInvalidHandle) << bad;
  }
  ASSERT_EQ(dos().Open("GAMES\\README.TXT", OpenMode::Read, h), doserr::kOk);
  // The mode given at the open decides the direction; the refusal is an access error, not an
  // invalid handle.
  EXPECT_EQ(dos().Write(h, "x", 1, done), doserr::kAccessDenied);
  dos().Close(h);
  ASSERT_EQ(dos().Open("GAMES\\README.TXT", OpenMode::Write, h), doserr::kOk);
  EXPECT_EQ(dos().Read(h, &c, 1, done), doserr::kAccessDenied);
  dos().Close(h);
  // A folder exists, so the answer is access denied and not file not found, both for opening it
  // and for creating a file over it.
  EXPECT_EQ(dos().Open("GAMES", OpenMode::Read, h), doserr::kAccessDenied);
  EXPECT_EQ(dos().Create("GAMES\\KNUFFIX", h), doserr::kAccessDenied);
}

TEST_F(DosTest, AtMostTwentyFilesAreOpen) {
  std::vector<uint16_t> handles;
  for (int i = 0; i < 20; ++i) {
    uint16_t h = 0;
    ASSERT_EQ(dos().Open("GAMES\\README.TXT", OpenMode::Read, h), doserr::kOk) << i;
    handles.push_back(h);
  }
  // Twenty files from 5 upwards end at 24, which is why HandleErrors uses 25 as a handle that
  // cannot exist.
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 24);
  uint16_t h = 0;
  EXPECT_EQ(dos().Open("GAMES\\README.TXT", OpenMode::Read, h), doserr::kTooManyOpenFiles);
  EXPECT_EQ(dos().Create("NEW.DAT", h), doserr::kTooManyOpenFiles);
  // Frees handle 8 in the middle of the full table, so the next open can only succeed by searching
  // for the gap.
  ASSERT_EQ(dos().Close(handles[3]), doserr::kOk);
  ASSERT_EQ(dos().Open("GAMES\\README.TXT", OpenMode::Read, h), doserr::kOk);
  EXPECT_EQ(h, handles[3]);  // the freed handle is used again
}

TEST_F(DosTest, FilesMoveToAndFromBoardMemory) {
  // More than 65536 bytes, so that a length or an address kept in 16 bits would show.
  std::string data(70000, '\0');
  // i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each block by one against the one
  // before, so swapped neighbouring blocks do not compare equal.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 256);
  dir.Write("big.bin", data);
  uint16_t h = 0;
  uint32_t done = 0;
  ASSERT_EQ(dos().Open("BIG.BIN", OpenMode::Read, h), doserr::kOk);
  ASSERT_EQ(dos().ReadToMemory(h, 0x20000, 80000, done), doserr::kOk);  // more than the file
  EXPECT_EQ(done, 70000u);
  dos().Close(h);
  // The last byte proves that the whole length arrived, not just its low 16 bits (70000 - 65536 =
  // 4464).
  EXPECT_EQ(board->mem.Read8(0x20000 + 69999), uint8_t(data[69999]));

  ASSERT_EQ(dos().Create("COPY.BIN", h), doserr::kOk);
  // Writes back what the read left in memory, so the comparison with the original text below
  // checks all 70000 bytes in both directions.
  ASSERT_EQ(dos().WriteFromMemory(h, 0x20000, 70000, done), doserr::kOk);
  EXPECT_EQ(done, 70000u);
  dos().Close(h);
  EXPECT_EQ(dir.Read("COPY.BIN"), data);
}

TEST_F(DosTest, DeleteAndExists) {
  EXPECT_TRUE(dos().Exists("games\\readme.txt"));
  EXPECT_FALSE(dos().Exists("GAMES"));  // a folder is no file
  EXPECT_EQ(dos().Delete("GAMES\\KNUFFIX"), doserr::kAccessDenied);
  EXPECT_EQ(dos().Delete("GAMES\\README.TXT"), doserr::kOk);
  EXPECT_FALSE(dos().Exists("GAMES\\README.TXT"));
  // After the delete the folder is still there, so only the file is missing; in the next line the
  // folder itself is.
  EXPECT_EQ(dos().Delete("GAMES\\README.TXT"), doserr::kFileNotFound);
  EXPECT_EQ(dos().Delete("NONE\\README.TXT"), doserr::kPathNotFound);
}

TEST_F(DosTest, ATemporaryFileGetsANewNameAndBecomesAProgramByItsName) {
  std::string first, second;
  uint16_t a = 0, b = 0;
  // The folder may be given with or without the closing backslash; the name returned must be
  // complete either way, as the check of its start shows.
  ASSERT_EQ(dos().CreateTemp("C:\\GAMES\\KNUFFIX\\", first, a), doserr::kOk);
  ASSERT_EQ(dos().CreateTemp("C:\\GAMES\\KNUFFIX", second, b), doserr::kOk);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind("C:\\GAMES\\KNUFFIX\\", 0), 0u) << first;
  uint32_t done = 0;
  ASSERT_EQ(dos().Write(a, "neu", 3, done), doserr::kOk);
  dos().Close(a);
  dos().Close(b);
  EXPECT_TRUE(dos().Exists(first));
  EXPECT_TRUE(dos().Exists(second));
  // Counts the entries of the folder: both files were really created, and nothing else was left
  // beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "Games" / "Knuffix"), {}), 2);
  std::string unused;
  EXPECT_EQ(dos().CreateTemp("C:\\NIRGENDS", unused, a), doserr::kPathNotFound);

  // Renamed to a program's name over a link, it replaces the link and gets the run bit.
  const fs::path outside = dir.Write("outside.txt", "bleibt");
  // Writing through this link, or setting the run bit through it, would change the file outside.
  // The checks after the rename look for both.
  fs::create_symlink(outside, dir.path() / "Games" / "Knuffix" / "KNUARJ.EXE");
  ASSERT_EQ(dos().Rename(first, "C:\\GAMES\\KNUFFIX\\KNUARJ.EXE"), doserr::kOk);
  EXPECT_EQ(dir.Read("outside.txt"), "bleibt");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "Games" / "Knuffix" / "KNUARJ.EXE"));
  EXPECT_EQ(dir.Read("Games/Knuffix/KNUARJ.EXE"), "neu");
  EXPECT_EQ(::access((dir.path() / "Games/Knuffix/KNUARJ.EXE").c_str(), X_OK), 0);
  EXPECT_NE(::access(outside.c_str(), X_OK), 0);
}

TEST_F(DosTest, CreateInAFolderThatCannotBeWrittenIsRefused) {
  // root may write anywhere in a folder of its own; /sys refuses everyone.
  std::string name = "C:\\LOCKED\\X.DAT";
  fs::create_directories(dir.path() / "Locked");
  fs::permissions(dir.path() / "Locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() == 0) name = "Z:\\SYS\\KNUFFIX.TST";
  uint16_t h = 0;
  EXPECT_EQ(dos().Create(name, h), doserr::kAccessDenied);
}

// --- Environment ---------------------------------------------------------------

TEST(DosEnvironment, NamesMatchInAnyCase) {
  DosSetup setup;
  setup.environment = {"PATH=C:\\DOS", "BLASTER=A220 I5 D1"};
  Board b(MachineConfig{}, ClockKind::Virtual, setup);
  EXPECT_EQ(b.dos.GetEnv("blaster"), "A220 I5 D1");
  // BLAST is the beginning of BLASTER: the whole name up to the equals sign has to match.
  EXPECT_FALSE(b.dos.GetEnv("BLAST").has_value());
  b.dos.SetEnv("Blaster", "A240");
  b.dos.SetEnv("neu", "1");
  EXPECT_EQ(b.dos.GetEnv("BLASTER"), "A240");
  EXPECT_EQ(b.dos.GetEnv("NEU"), "1");
  // Setting an empty value removes the entry, as SET PATH= does at the DOS prompt, so the lookup
  // finds nothing rather than an empty string.
  b.dos.SetEnv("PATH", "");
  EXPECT_FALSE(b.dos.GetEnv("PATH").has_value());
}

// --- Conventional memory ---------------------------------------------------------

TEST(DosMemory, LargestFreeBlockIsTheMachinesConventionalMemory) {
  // The odd sizes are not multiples of a 16-byte paragraph. The free size must still be reported
  // to the byte, not rounded to whole paragraphs.
  for (uint32_t conv : {600u * 1024, 131072u, 131071u, 17u}) {
    MachineConfig m;
    m.convBytes = conv;
    auto b = MakeBoard(m);
    EXPECT_EQ(b->dos.LargestFreeBlock(), conv);
    FarPtr all = b->dos.GetMem(conv);
    EXPECT_EQ(all, (FarPtr{Dos::kArenaSegment, 0})) << conv;
    EXPECT_EQ(b->dos.LargestFreeBlock(), 0u);
    EXPECT_TRUE(b->dos.GetMem(1).IsNull());
    b->dos.FreeMem(all);
    EXPECT_EQ(b->dos.LargestFreeBlock(), conv);
    // With 17 bytes configured, 18 would need the same two paragraphs as 17 and is refused all the
    // same: the limit counts in bytes.
    EXPECT_TRUE(b->dos.GetMem(conv + 1).IsNull());
  }
}

TEST(DosMemory, BlocksAreTakenFirstFitAndMergedWhenFreed) {
  MachineConfig m;
  // A hundred paragraphs of 16 bytes. Allocate counts in paragraphs, so the three blocks below
  // cover 0-9, 10-29 and 30-59 and leave 40 at the end.
  m.convBytes = 100 * 16;
  auto b = MakeBoard(m);
  Dos& dos = b->dos;
  uint16_t a = 0, c = 0, d = 0, e = 0;
  ASSERT_EQ(dos.Allocate(10, a), doserr::kOk);
  ASSERT_EQ(dos.Allocate(20, c), doserr::kOk);
  ASSERT_EQ(dos.Allocate(30, d), doserr::kOk);
  EXPECT_EQ(a, Dos::kArenaSegment);
  EXPECT_EQ(c, a + 10);
  EXPECT_EQ(d, c + 20);
  EXPECT_EQ(dos.LargestFreeBlock(), 40u * 16);
  EXPECT_EQ(dos.Allocate(41, e), doserr::kInsufficientMemory);

  ASSERT_EQ(dos.Release(c), doserr::kOk);
  EXPECT_EQ(dos.Release(c), doserr::kInvalidBlock);
  // Only the segment a block starts at releases it; one inside it is refused like one already
  // free.
  EXPECT_EQ(dos.Release(c + 1), doserr::kInvalidBlock);
  // The new hole has 20 paragraphs and does not touch the free 40 at the end, so the largest block
  // stays the same.
  EXPECT_EQ(dos.LargestFreeBlock(), 40u * 16);
  ASSERT_EQ(dos.Allocate(15, e), doserr::kOk);
  EXPECT_EQ(e, c);  // the first hole that fits
  // Here e is reused for the new block at paragraph 60. The 15-paragraph block is still reachable
  // through c, which has the same segment, so the loop below releases all four.
  ASSERT_EQ(dos.Allocate(25, e), doserr::kOk);
  EXPECT_EQ(e, d + 30);  // the 5-paragraph hole is too small

  // Freeing neighbours joins them into one block again.
  for (uint16_t s : {a, c, d, e}) ASSERT_EQ(dos.Release(s), doserr::kOk);
  EXPECT_EQ(dos.LargestFreeBlock(), 100u * 16);
}

TEST(DosMemory, GetMemRoundsToParagraphs) {
  auto b = MakeBoard();
  FarPtr p = b->dos.GetMem(65535);
  FarPtr q = b->dos.GetMem(1);
  EXPECT_EQ(p.off, 0);
  // 65535 bytes round up to 65536, which is 4096 paragraphs, and the single byte after it takes a
  // whole paragraph: 614400 - 65536 - 16 bytes remain.
  EXPECT_EQ(q.seg, p.seg + 4096);
  EXPECT_EQ(b->dos.LargestFreeBlock(), 600u * 1024 - 65536 - 16);
}

TEST(DosMemory, StaticBuffersLieBelowTheArenaAndNeverCrossADmaPage) {
  auto b = MakeBoard();
  FarPtr one = b->dos.StaticBuffer(500);
  // The second argument is the alignment of the linear address, not of the offset.
  FarPtr two = b->dos.StaticBuffer(500, 256);
  EXPECT_EQ(one.seg, Dos::kDataSegment);
  EXPECT_GE(two.Linear(), one.Linear() + 500);
  EXPECT_EQ(two.Linear() % 256, 0u);
  EXPECT_LE(two.Linear() + 500, uint32_t(Dos::kArenaSegment) * 16);
  // The two buffers already use part of the segment, so a request for its full size gets a null
  // pointer.
  EXPECT_TRUE(b->dos.StaticBuffer(Dos::kDataSegmentSize).IsNull());

  // A data segment that straddles 64 KB: the buffer moves past the boundary.
  DataSegment seg(0x0FF0, 0x4000);
  FarPtr first = seg.Take(0x80, 16);
  // The free space starts at 0xFF80, and 0x200 bytes from there would end at 0x1017F, across
  // 0x10000. A DMA transfer on the PC cannot cross that boundary, so the buffer starts on it and
  // the 0x80 bytes before it are skipped.
  FarPtr crossing = seg.Take(0x200, 16);
  EXPECT_EQ(first.Linear(), 0xFF00u);
  EXPECT_EQ(crossing.Linear(), 0x10000u);
  EXPECT_TRUE(seg.Take(0x4000, 16).IsNull());
}

// --- What is neither file nor folder ------------------------------------------

TEST_F(DosTest, APipeOrADeviceIsNoFile) {
  const fs::path pipe = dir.path() / "knuffix.cfg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The link shows that the kind of file is judged by what a link leads to, not by the link.
  fs::create_symlink(pipe, dir.path() / "Link.cfg");
  for (const char* name : {"KNUFFIX.CFG", "LINK.CFG"}) {
    uint16_t handle = 0;
    int code = 0;
    // Each would block in the host's open() if it got that far.
    for (OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite})
      EXPECT_EQ(dos().Open(name, mode, handle), doserr::kFileNotFound) << name;
    // Create answers differently from Open: the name is taken by something that cannot be replaced
    // with a file.
    EXPECT_EQ(dos().Create(name, handle), doserr::kAccessDenied) << name;
    EXPECT_EQ(handle, 0) << name;
    EXPECT_FALSE(dos().Exists(name)) << name;
    EXPECT_EQ(dos().Delete(name), doserr::kFileNotFound) << name;
    EXPECT_EQ(dos().Exec(name, "", code), doserr::kFileNotFound) << name;
    EXPECT_EQ(dos().ChangeDirectory(name), doserr::kPathNotFound) << name;
  }
  // The refused Delete and Create must not have removed or replaced the pipe.
  EXPECT_TRUE(fs::is_fifo(pipe));
  // Z: is the host's root: its /dev/null is a device.
  uint16_t handle = 0;
  EXPECT_EQ(dos().Open("Z:\\DEV\\NULL", OpenMode::Read, handle), doserr::kFileNotFound);
  EXPECT_FALSE(dos().Exists("Z:\\DEV\\NULL"));

  // A pipe that takes a file's place after its name was resolved is
  // refused by the open itself, without waiting for a writer.
  FileTable files;
  for (OpenMode mode : {OpenMode::Read, OpenMode::Write, OpenMode::ReadWrite})
    EXPECT_EQ(files.Open(pipe.string(), mode, false, handle), doserr::kFileNotFound);
  // With true as the third argument the refusal is the code that Create reports.
  EXPECT_EQ(files.Open(pipe.string(), OpenMode::ReadWrite, true, handle), doserr::kAccessDenied);
}

// --- Programs ----------------------------------------------------------------

class DosExecTest : public DosTest {
 protected:
  void WriteProgram(const std::string& name, const std::string& text, fs::perms perms) {
    fs::permissions(dir.Write(name, text), perms);
  }
  static constexpr fs::perms kRunnable = fs::perms::owner_all;
};

TEST_F(DosExecTest, RunsAHostProgramInTheCurrentDirectory) {
  // The script writes to a relative name, so the place where Out.txt appears tells which directory
  // the program ran in: Knuffix, although the script lies one folder up.
  WriteProgram("Games/unpack.sh", "#!/bin/sh\necho \"$#:$1:$2\" > Out.txt\nexit 3\n", kRunnable);
  ASSERT_EQ(dos().ChangeDirectory("GAMES\\KNUFFIX"), doserr::kOk);
  int code = -1;
  // The tail is split at runs of blanks, and blanks at either end make no empty argument, so the
  // script counts two.
  ASSERT_EQ(dos().Exec("..\\UNPACK.SH", "  -x   ziel ", code), doserr::kOk);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(dir.Read("Games/Knuffix/Out.txt"), "2:-x:ziel\n");
}

TEST_F(DosExecTest, TheReturnCodeTellsHowTheProgramEndedAndIsReadOnce) {
  struct Case {
    const char* script;
    uint16_t returnCode;  // how it ended in the high byte, the code in the low
  };
  // The high byte is 0 for a normal end, 1 for Ctrl+C and 2 for another signal. The sleep keeps a
  // script from ending normally before its signal has taken effect.
  const Case cases[] = {
      {"exit 0", 0x0000},
      {"exit 3", 0x0003},
      {"exit 300", 0x002C},                 // the shell keeps 8 bits: 300 & 255
      {"kill -INT $$; sleep 5", 0x0182},    // Ctrl+C: 128 + 2
      {"kill -TERM $$; sleep 5", 0x028F},   // any other signal: 128 + 15
  };
  for (const Case& c : cases) {
    // The trap line restores the default action of both signals, so that they end the shell.
    WriteProgram("end.sh", std::string("#!/bin/sh\ntrap - INT TERM\n") + c.script + "\n", kRunnable);
    int code = -1;
    ASSERT_EQ(dos().Exec("END.SH", "", code), doserr::kOk) << c.script;
    EXPECT_EQ(dos().ReturnCode(), c.returnCode) << c.script;
    EXPECT_EQ(dos().ReturnCode(), 0) << c.script << ": read once";
  }
  // A program DOS could not start leaves the last return code as it was.
  WriteProgram("end.sh", "#!/bin/sh\nexit 7\n", kRunnable);
  int code = -1;
  ASSERT_EQ(dos().Exec("END.SH", "", code), doserr::kOk);
  EXPECT_EQ(dos().Exec("MISSING.EXE", "", code), doserr::kFileNotFound);
  EXPECT_EQ(dos().ReturnCode(), 0x0007);
}

TEST(DosExecEnvironment, TheDosEnvironmentInUtf8WithTheHostsOwnEntries) {
  // The literal is split after \xE1 because the following e would otherwise be read as another hex
  // digit. The bytes 0x81 and 0xE1 are ü and ß in the DOS code page.
  const std::vector<std::string> dosEnvironment = {
      "BLASTER=A220 I5 D1 T3", "PATH=C:\\DOS", "path=Z:\\", "Home=C:\\",
      "KNUFFIX_HOST=sdl",      "SPIEL=Gr\x81\xE1" "e",    "KAPUTT", "=leer",
      "KNUFFIX=bleibt",
  };
  const std::vector<std::string> hostEntries = {"PATH=/usr/bin:/bin", "HOME=/home/spieler",
                                                "KNUFFIX_HOST=headless", "TERM=xterm"};
  // The DOS entries come first in their order, without those that lack an equals sign or a name.
  // PATH, HOME and KNUFFIX_HOST come from the host and displace DOS entries of the same name in
  // any case, here "path" and "Home" too. TERM is not passed on.
  EXPECT_EQ(ChildEnvironment(dosEnvironment, hostEntries),
            (std::vector<std::string>{"BLASTER=A220 I5 D1 T3", "SPIEL=Grüße", "KNUFFIX=bleibt",
                                      "PATH=/usr/bin:/bin", "HOME=/home/spieler",
                                      "KNUFFIX_HOST=headless"}));
}

TEST_F(DosExecTest, TheChildGetsTheDosEnvironmentAndTheCurrentDirectory) {
  DosSetup setup;
  setup.drives['C'] = dir.str();
  setup.hostCwd = dir.str();
  setup.environment = {"PATH=C:\\DOS", "KNUFFIX_LIMIT=5"};
  setup.hostEntries = {"PATH=/usr/bin:/bin", "HOME=/home/spieler", "KNUFFIX_LIMIT=60"};
  Board b(MachineConfig{}, ClockKind::Virtual, setup);
  WriteProgram("Games/show.sh",
               "#!/bin/sh\nprintf '%s\\n' \"$SPIEL\" \"$BLASTER\" \"$PATH\" \"$HOME\" "
               "\"$KNUFFIX_LIMIT\" \"$(pwd)\" > Env.txt\n",
               kRunnable);
  // Host variable names are case-sensitive and the script reads $SPIEL, so the name must reach the
  // child in capitals although it is set in small letters.
  b.dos.SetEnv("spiel", "Gr\x81\xE1" "e");
  ASSERT_EQ(b.dos.ChangeDirectory("GAMES\\KNUFFIX"), doserr::kOk);
  int code = -1;
  ASSERT_EQ(b.dos.Exec("C:\\GAMES\\SHOW.SH", "", code), doserr::kOk);
  EXPECT_EQ(code, 0);
  // BLASTER appears although the setup does not list it, and the limit is the host's 60, not the 5
  // of the DOS environment. The folder is compared in canonical form because the temporary folder
  // may itself be reached through a link.
  EXPECT_EQ(dir.Read("Games/Knuffix/Env.txt"),
            "Grüße\nA220 I5 D1 T3\n/usr/bin:/bin\n/home/spieler\n60\n" +
                fs::canonical(dir.path() / "Games/Knuffix").string() + "\n");
}

TEST_F(DosExecTest, ProgramsThatCannotRun) {
  WriteProgram("plain.sh", "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write);
  // The length keeps the zero bytes in the text. The file has the run bit but is no format the
  // host can start, which separates a bad format from the missing permission of plain.sh.
  WriteProgram("junk.exe", std::string("MZ\x90\x00\x03\x00", 6), kRunnable);
  int code = -1;
  EXPECT_EQ(dos().Exec("KNUARJ.EXE", "", code), doserr::kFileNotFound);
  EXPECT_EQ(dos().Exec("NONE\\KNUARJ.EXE", "", code), doserr::kPathNotFound);
  EXPECT_EQ(dos().Exec("GAMES", "", code), doserr::kAccessDenied);
  EXPECT_EQ(dos().Exec("PLAIN.SH", "", code), doserr::kAccessDenied);
  EXPECT_EQ(dos().Exec("JUNK.EXE", "", code), doserr::kInvalidFormat);
}

TEST_F(DosExecTest, AFileCreatedAsAProgramGetsTheRunBitAndStarts) {
  struct Case {
    const char* name;
    bool runnable;
  };
  // The extension decides, in any case. The last name is only "EXE" without a dot, so it has no
  // extension and gets no run bit.
  for (const Case& c : {Case{"UNPACK.EXE", true}, Case{"unpack.com", true}, Case{"UNPACK.BAT", false},
                        Case{"EXE", false}}) {
    uint16_t handle = 0;
    ASSERT_EQ(dos().Create(c.name, handle), doserr::kOk) << c.name;
    const std::string script = "#!/bin/sh\nexit 4\n";
    uint32_t done = 0;
    dos().Write(handle, script.data(), uint32_t(script.size()), done);
    dos().Close(handle);
    std::string host;
    dos().Resolve(c.name, host);
    EXPECT_EQ(::access(host.c_str(), X_OK) == 0, c.runnable) << c.name;
    int code = -1;
    if (c.runnable) {
      EXPECT_EQ(dos().Exec(c.name, "", code), doserr::kOk) << c.name;
      EXPECT_EQ(code, 4);
    }
  }
}

// --- The end of a program --------------------------------------------------------

// Three modules chain their exit procedures as the run-time library expects:
// keep the previous one, put it back first thing.
struct ChainedModules {
  // Modules are installed in the order 0, 1, 2, so 2 is at the head of the chain. The procedures
  // hold pointers to this object, which therefore has to live until the chain has run.
  explicit ChainedModules(Dos& dos, int haltInModule = -1) {
    for (int i = 0; i < 3; ++i) {
      auto saved = std::make_shared<std::function<void()>>(dos.exitProc);
      dos.exitProc = [this, &dos, saved, i, haltInModule] {
        // Put back before anything else, so that a Halt further down continues with the previous
        // module instead of entering this one again.
        dos.exitProc = *saved;
        order.push_back(i);
        // The code names the module: 41 from module 1, 40 from module 0. The number is recorded
        // first, so a module that halts still appears in the order.
        if (i == haltInModule) dos.Halt(40 + i);
      };
    }
  }
  std::vector<int> order;
};

TEST(DosExit, ChainRunsLastInstalledFirst) {
  auto b = MakeBoard();
  ChainedModules normal(b->dos);
  EXPECT_EQ(RunAsProgram(*b, [] {}), 0);
  EXPECT_EQ(normal.order, (std::vector<int>{2, 1, 0}));
  // Module 0 saved the empty procedure it found, so after a full run nothing is installed and the
  // next chain starts afresh.
  EXPECT_FALSE(b->dos.exitProc);

  ChainedModules halted(b->dos);
  EXPECT_EQ(RunAsProgram(*b, [&] { b->dos.Halt(5); }), 5);
  EXPECT_EQ(halted.order, (std::vector<int>{2, 1, 0}));
}

TEST(DosExit, HaltInsideAProcedureSetsTheCodeAndTheChainGoesOn) {
  auto b = MakeBoard();
  ChainedModules modules(b->dos, 1);
  // Module 2 runs with code 5 pending, module 1 replaces it with 41, and module 0 still gets its
  // turn.
  EXPECT_EQ(RunAsProgram(*b, [&] { b->dos.Halt(5); }), 41);
  EXPECT_EQ(modules.order, (std::vector<int>{2, 1, 0}));
}

TEST(DosExit, RunTimeErrorIsReportedAfterTheChain) {
  // Declared before the board, which keeps a pointer to it, so it is destroyed after the board.
  testing::RecordingHost host;
  Board b(MachineConfig{}, ClockKind::Virtual, {}, &host);
  ChainedModules modules(b.dos);
  EXPECT_EQ(RunAsProgram(b, [&] { b.dos.RunError(201); }), 201);
  EXPECT_EQ(modules.order, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"Runtime error 201 at 0000:0000."}));
  // Reported once: a later normal end says nothing.
  EXPECT_EQ(RunAsProgram(b, [] {}), 0);
  EXPECT_EQ(host.Lines().size(), 1u);
}

TEST(DosExit, HaltInAnExitProcedureClearsAPendingRunTimeError) {
  testing::RecordingHost host;
  Board b(MachineConfig{}, ClockKind::Virtual, {}, &host);
  // Module 0 is the last of the chain, so the error is still pending when it halts; its 40
  // replaces 106 and the message is dropped.
  ChainedModules modules(b.dos, 0);
  EXPECT_EQ(RunAsProgram(b, [&] { b.dos.RunError(106); }), 40);
  EXPECT_TRUE(host.Lines().empty());
}

}  // namespace
}  // namespace knuffix::platform
