// Dos::Resolve against damaged DOS names: a name is refused with a DOS
// error or turned into a host path that stays below its drive's root, with
// every folder on the way existing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mutator.h"
#include "platform/dos/dos.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

using namespace platform;

// Feeds 3000 damaged names to Resolve and judges each answer by its own properties, since no
// second resolver predicts it: a refusal needs one of two error codes, a success a well-formed
// host path.
TEST(DosPathFuzz, DamagedNames) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "games" / "Knuffix");
  std::filesystem::create_directories(dir.path() / "Über");
  dir.Write("games/Knuffix/knuffix.cfg", "x");
  dir.Write("readme.txt", "x");
  auto board = testing::MakeBoard({}, dir.str());
  // Normalised because the root is later compared with the resolved path as plain text.
  const std::string root = std::filesystem::path(dir.str()).lexically_normal().string();

  // The literal is split after \x9A because B and E are hex digits and would be read as part of
  // the escape.
  const std::vector<std::string> seeds = {"C:\\GAMES\\KNUFFIX\\KNUFFIX.CFG", "games\\..\\..\\..\\readme.txt",
                                          "\\\x9A" "BER\\NEU.TXT", "C:..\\..\\GAMES\\", "Z:\\tmp\\..\\..",
                                          "c:/games/./knuffix/../knuffix", "README.TXT\\X"};
  const std::vector<std::string> tokens = {"..", "\\", "/", ":", ".", "C:", "Z:", "D:", "\x9A", "\x81",
                                           "\x01", "\x7F", "\xFF", "...", "\\..\\..\\.."};
  Mutator m(0x444F);
  int resolved = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = m.MutateText(seeds[size_t(i) % seeds.size()], tokens);
    std::string hostPath;
    const uint16_t error = board->dos.Resolve(name, hostPath);
    if (error != doserr::kOk) {
      ASSERT_TRUE(error == doserr::kPathNotFound || error == doserr::kInvalidDrive) << name << ": " << error;
      continue;
    }
    // The cast to uint8_t matters: toupper is undefined for negative values, and damage puts bytes
    // such as 0xFF in front of the colon.
    ++resolved;
    // The drive named in front (C: when none), Z: being the host's "/".
    const char letter = name.size() >= 2 && name[1] == ':' ? char(std::toupper(uint8_t(name[0]))) : 'C';
    ASSERT_TRUE(letter == 'C' || letter == 'Z') << name;
    const std::string driveRoot = letter == 'Z' ? "/" : root;
    ASSERT_EQ(hostPath.compare(0, driveRoot.size(), driveRoot), 0) << name << " gives " << hostPath;
    std::string rest = hostPath.substr(driveRoot.size());
    // A matching prefix is not enough. With root /tmp/ab, the path /tmp/abc/x passes the
    // comparison but leaves "c/x", which fails here. For Z: the root "/" has already taken the
    // slash.
    ASSERT_TRUE(rest.empty() || driveRoot == "/" || rest[0] == '/') << name << " gives " << hostPath;
    for (const auto& part : std::filesystem::path(rest).relative_path()) {
      ASSERT_TRUE(part != "." && part != ".." && !part.empty()) << name << " gives " << hostPath;
    }
    const std::filesystem::path parent = std::filesystem::path(hostPath).parent_path();
    // The drive's root is exempt, as its parent lies outside the drive. Only the parent must
    // exist; the last part may name a new file.
    if (hostPath != driveRoot) {
      ASSERT_TRUE(std::filesystem::is_directory(parent)) << name;
    }
  }
  // Without this the loop would also pass if every name were refused.
  EXPECT_GT(resolved, 300) << "the damage should leave many names resolvable";
}

}  // namespace
}  // namespace knuffix::fuzz
