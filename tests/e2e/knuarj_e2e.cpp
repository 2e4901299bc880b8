// KNUARJ.EXE as built into build/dist: run in a folder, it unpacks the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/run.h"
#include "support/small_disk.h"
#include "support/test_board.h"

#ifdef KNUFFIX_DIST_DIR
namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;
const fs::path kArchive = fs::path(KNUFFIX_DIST_DIR) / "KNUARJ.EXE";

// The archive unpacks into its current folder, so this decides where the files go.
RunOptions In(const testing::TempDir& folder) {
  RunOptions options;
  options.cwd = folder.str();
  return options;
}

TEST(KnuarjE2e, UnpacksTheGameTreeWithItsReadmeInTheFolderItRunsIn) {
  testing::TempDir folder;
  // copy_file takes the permissions along, so the copy can be started at once.
  fs::copy_file(kArchive, folder.path() / "KNUARJ.EXE");
  RunResult result = e2e::Run((folder.path() / "KNUARJ.EXE").string(), In(folder));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.Lines().front(), "KNUARJ: \"Knuffix\" wird entpackt...");
  EXPECT_NE(result.out.find("Entpacke knuffix\n"), std::string::npos);
  EXPECT_NE(result.out.find("Entpacke README.DOC\n"), std::string::npos);
  for (const char* name : {"knuffix", "SOUNDS", "GRAPHICS", "MOVIE", "README.DOC"}) {
    EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
  }
  const std::string readme = folder.Read("README.DOC");
  EXPECT_NE(readme.find("Tasten und Maus\r\n"), std::string::npos) << "DOS line ends";
  // The literal is split because the c after \x94 is itself a hex digit and would be read as part
  // of the escape.
  EXPECT_NE(readme.find("L\x94" "chern"), std::string::npos) << "code page 437";
  // README.TXT says the same in UTF-8 for Linux, and `readme` shows README.DOC as just that.
  const std::string text = folder.Read("README.TXT");
  EXPECT_NE(text.find("Aus neun Löchern"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  RunResult shown = e2e::Run((folder.path() / "readme").string(), In(folder));
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  // The program's output must equal README.TXT byte for byte; on a failure only the first 200
  // characters are printed.
  EXPECT_TRUE(shown.out == text) << shown.out.substr(0, 200);
  // Unpacking again over the first installation works.
  EXPECT_EQ(e2e::Run((folder.path() / "KNUARJ.EXE").string(), In(folder)).exitCode, 0);
}

TEST(KnuarjE2e, ATruncatedOrDamagedArchiveEndsWithAMessageAndWritesNothing) {
  std::ifstream in(kArchive, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string flipped = whole;
  // One flipped bit leaves the length as it was, so only a check of the contents can notice it,
  // while the shortened copy lacks its last 100 bytes.
  flipped[whole.size() - 1000] ^= 0x01;
  for (const std::string& damaged : {whole.substr(0, whole.size() - 100), flipped}) {
    testing::TempDir folder;
    fs::path copy = folder.Write("KNUARJ.EXE", damaged);
    // The file was written as plain data and needs the right to be executed before it can be
    // started.
    fs::permissions(copy, fs::perms::owner_all);
    RunResult result = e2e::Run(copy.string(), In(folder));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("KNUARJ: "), std::string::npos);
    // The one entry is the archive itself: damage has to be found before the first file is
    // written.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
  }
}

TEST(KnuarjE2e, OnAWriteProtectedDiskItSaysSoAndEndsInFailure) {
  testing::SmallDisk disk(256u << 20);  // room for the whole tree: the protection is what stops it
  KNUFFIX_NEED_DISK(disk);
  fs::copy_file(kArchive, disk.path() / "KNUARJ.EXE");
  // The archive must be on the disk before this, as nothing can be copied there afterwards.
  ASSERT_TRUE(disk.MakeReadOnly());
  RunOptions options;
  options.cwd = disk.path().string();
  RunResult result = e2e::Run((disk.path() / "KNUARJ.EXE").string(), options);
  // A failed write ends with 1, a damaged archive with 2.
  EXPECT_EQ(result.exitCode, 1);
  // The text starts with a blank because a file name stands before it, which the test leaves open.
  EXPECT_NE(result.err.find(" konnte nicht geschrieben werden (Datenträger ist schreibgeschützt).\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(disk.path()), {}), 1);
}

}  // namespace
}  // namespace knuffix::e2e
#endif
