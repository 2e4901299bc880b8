// The self-extracting archive: what it unpacks, and what it refuses to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "entry_rules.h"
#include "extractor.h"
#include "payload_format.h"
#include "payload_writer.h"
#include "support/test_board.h"

namespace knuffix::knuarj {
namespace {

namespace fs = std::filesystem;
using Kind = PayloadEntry::Kind;

PayloadEntry File(std::string path, std::string text, bool executable = false) {
  return {Kind::kFile, std::move(path), std::vector<uint8_t>(text.begin(), text.end()), {}, executable};
}
PayloadEntry Folder(std::string path) { return {Kind::kFolder, std::move(path), {}, {}, false}; }
PayloadEntry Link(std::string path, std::string target) {
  return {Kind::kLink, std::move(path), {}, std::move(target), false};
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Unpacked {
  ExitCode code;
  std::string out, err;
};

Unpacked Unpack(const std::vector<uint8_t>& payload, const fs::path& folder) {
  std::ostringstream out, err;
  ExitCode code = ExtractPayload(payload, folder, out, err);
  return {code, out.str(), err.str()};
}

// The extraction folder sits one level below the test's own folder, so a
// write that escapes it would show up beside it.
struct Sandbox {
  testing::TempDir root;
  fs::path folder = root.path() / "game";
  Sandbox() { fs::create_directory(folder); }
  size_t EntriesOutside() const { return std::distance(fs::directory_iterator(root.path()), {}) - 1; }
  size_t EntriesInside() const { return std::distance(fs::recursive_directory_iterator(folder), {}); }
};

TEST(Extractor, UnpacksFilesFoldersAndInsideLinksWithOneLinePerFile) {
  Sandbox box;
  const std::vector<uint8_t> payload = WritePayload(
      {File("knuffix", "#!/bin/sh\n", true), Folder("SOUNDS"), File("SOUNDS/m\xC3\xBClla.voc", "voc"),
       File("./GRAPHICS/klopf.lib", "lib"), Link("SOUNDS/alias.voc", "m\xC3\xBClla.voc")});
  ASSERT_FALSE(payload.empty());

  Unpacked result = Unpack(payload, box.folder);
  EXPECT_EQ(result.code, kUnpacked) << result.err;
  EXPECT_EQ(result.out,
            "Entpacke knuffix\nEntpacke SOUNDS\\m\xC3\xBClla.voc\nEntpacke GRAPHICS\\klopf.lib\n"
            "Entpacke SOUNDS\\alias.voc\n4 Dateien entpackt.\n");
  EXPECT_EQ(ReadText(box.folder / "SOUNDS/m\xC3\xBClla.voc"), "voc");
  EXPECT_EQ(ReadText(box.folder / "GRAPHICS/klopf.lib"), "lib");
  EXPECT_EQ(fs::read_symlink(box.folder / "SOUNDS/alias.voc"), "m\xC3\xBClla.voc");
  EXPECT_EQ(access((box.folder / "knuffix").c_str(), X_OK), 0);
  EXPECT_NE(access((box.folder / "GRAPHICS/klopf.lib").c_str(), X_OK), 0);
}

TEST(Extractor, RefusesEntriesThatLeadOutsideAndWritesNothing) {
  const std::vector<std::vector<PayloadEntry>> hostile = {
      {File("ok.txt", "x"), File("../x", "escaped")},
      {File("ok.txt", "x"), File("/tmp/knuarj-escaped", "escaped")},
      {File("SOUNDS/../../x", "escaped")},
      {Link("out", "/etc")},
      {Link("out", "../x")},
      {Link("SOUNDS/out", "a/../../b")},
      {File("ok.txt", "x"), {Kind::kHardLink, "hard", {}, "/etc/passwd", false}},
      {File("", "x")},
  };
  for (size_t i = 0; i < hostile.size(); ++i) {
    Sandbox box;
    Unpacked result = Unpack(WritePayload(hostile[i]), box.folder);
    EXPECT_EQ(result.code, kRefused) << "case " << i;
    EXPECT_NE(result.err.find("abgelehnt"), std::string::npos) << result.err;
    EXPECT_EQ(box.EntriesInside(), 0u) << "case " << i;
    EXPECT_EQ(box.EntriesOutside(), 0u) << "case " << i;
  }
  EXPECT_FALSE(fs::exists("/tmp/knuarj-escaped"));
}

TEST(Extractor, ADamagedPayloadEndsWithAMessageAndWritesNothing) {
  std::vector<uint8_t> payload = WritePayload({File("a.txt", std::string(50000, 'a')), File("b.txt", "b")});
  std::vector<uint8_t> truncated(payload.begin(), payload.begin() + payload.size() / 2);
  std::vector<uint8_t> garbage(1000, 0x5A);
  // A changed byte inside the compressed data is found by the trailer's
  // checksum (PayloadFormat below), not here: the gzip reader does not check.
  for (const auto& damaged : {truncated, garbage, std::vector<uint8_t>{}}) {
    Sandbox box;
    Unpacked result = Unpack(damaged, box.folder);
    EXPECT_EQ(result.code, kDamaged);
    EXPECT_NE(result.err.find("beschädigt"), std::string::npos) << result.err;
    EXPECT_EQ(box.EntriesInside(), 0u);
  }
}

TEST(Extractor, UnpackingAgainReplacesFilesAndNeverWritesThroughAPlantedLink) {
  Sandbox box;
  const std::vector<uint8_t> payload = WritePayload({File("SOUNDS/aua1.voc", "new"), File("knuffix.cfg", "cfg")});
  ASSERT_EQ(Unpack(payload, box.folder).code, kUnpacked);
  // A link planted where a file goes is replaced, its target left alone.
  fs::path victim = box.root.Write("victim", "keep");
  fs::remove(box.folder / "knuffix.cfg");
  fs::create_symlink(victim, box.folder / "knuffix.cfg");
  EXPECT_EQ(Unpack(payload, box.folder).code, kUnpacked);
  EXPECT_EQ(ReadText(victim), "keep");
  EXPECT_EQ(ReadText(box.folder / "knuffix.cfg"), "cfg");
  // A link planted where a folder goes makes the write fail instead of following it.
  fs::remove_all(box.folder / "SOUNDS");
  fs::create_directory(box.root.path() / "elsewhere");
  fs::create_symlink(box.root.path() / "elsewhere", box.folder / "SOUNDS");
  Unpacked result = Unpack(payload, box.folder);
  EXPECT_EQ(result.code, kWriteFailed);
  EXPECT_NE(result.err.find("SOUNDS\\aua1.voc konnte nicht geschrieben werden"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::is_empty(box.root.path() / "elsewhere"));
}

TEST(PayloadFormat, FindsThePayloadOnlyBetweenProgramAndTrailer) {
  const std::vector<uint8_t> program(100, 0x90), payload(40, 0x1F);
  std::vector<uint8_t> file = AppendPayload(program, payload);
  std::optional<PayloadRange> range = FindPayload(file);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->offset, 100u);
  EXPECT_EQ(range->size, 40u);
  EXPECT_TRUE(PayloadIsIntact(file, *range));
  std::vector<uint8_t> flipped = file;
  flipped[120] ^= 0x01;  // one bit of the payload
  ASSERT_TRUE(FindPayload(flipped));
  EXPECT_FALSE(PayloadIsIntact(flipped, *FindPayload(flipped)));

  EXPECT_FALSE(FindPayload(program)) << "no trailer";
  EXPECT_FALSE(FindPayload(std::vector<uint8_t>(file.begin() + 1, file.end()))) << "cut at the front";
  std::vector<uint8_t> huge = file;
  huge[file.size() - kTrailerSize + 7] = 0xFF;  // offset far past the end
  EXPECT_FALSE(FindPayload(huge));
  std::vector<uint8_t> wrapping = file;
  for (int i = 8; i < 16; ++i) wrapping[file.size() - kTrailerSize + i] = 0xFF;  // size wraps the sum
  EXPECT_FALSE(FindPayload(wrapping));
}

TEST(EntryRules, PathsAndLinkTargets) {
  EXPECT_EQ(PlainEntryPath("./SOUNDS//aua1.voc"), "SOUNDS/aua1.voc");
  EXPECT_EQ(PlainEntryPath("GRAPHICS/"), "GRAPHICS");
  for (const char* bad : {"", "/", "/etc/x", "..", "a/..", "a/../b", ".", "./"}) {
    EXPECT_FALSE(PlainEntryPath(bad)) << bad;
  }
  EXPECT_TRUE(LinkStaysInside("aua1.voc"));
  EXPECT_TRUE(LinkStaysInside("./sub/x"));
  for (const char* bad : {"", "/etc", "..", "../x", "a/../../x", "a/.."}) {
    EXPECT_FALSE(LinkStaysInside(bad)) << bad;
  }
}

}  // namespace
}  // namespace knuffix::knuarj
