// The self-extracting archive: what it unpacks, and what it refuses to.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "entry_rules.h"
#include "extractor.h"
#include "payload_format.h"
#include "payload_writer.h"
#include "support/small_disk.h"
#include "support/test_board.h"

namespace knuffix::knuarj {
namespace {

namespace fs = std::filesystem;
using Kind = PayloadEntry::Kind;

// The values follow the entry's members: kind, path, content, link target, executable. Nothing is
// checked here, so tests can ask for paths the extractor has to refuse.
PayloadEntry File(std::string path, std::string text, bool executable = false) {
  return {Kind::kFile, std::move(path), std::vector<uint8_t>(text.begin(), text.end()), {}, executable};
}
PayloadEntry Folder(std::string path) { return {Kind::kFolder, std::move(path), {}, {}, false}; }
PayloadEntry Link(std::string path, std::string target) {
  return {Kind::kLink, std::move(path), {}, std::move(target), false};
}

// A file that cannot be opened reads as empty text, so comparing with "" would not tell a missing
// file from an empty one.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Unpacked {
  ExitCode code;
  std::string out, err;
};

// Keeps progress and error messages apart, so that a test can demand that a refusal prints no
// progress at all.
Unpacked Unpack(const std::vector<uint8_t>& payload, const fs::path& folder) {
  std::ostringstream out, err;
  ExitCode code = ExtractPayload(payload, folder, out, err);
  return {code, out.str(), err.str()};
}

// The extraction folder sits one level below the test's own folder, so a
// write that escapes it would show up beside it.
struct Sandbox {
  testing::TempDir root;
  // Built from root and therefore declared after it.
  fs::path folder = root.path() / "game";
  Sandbox() { fs::create_directory(folder); }
  // One is taken off for the game folder. This counts the top level alone, while EntriesInside
  // goes down into the subfolders.
  size_t EntriesOutside() const { return std::distance(fs::directory_iterator(root.path()), {}) - 1; }
  size_t EntriesInside() const { return std::distance(fs::recursive_directory_iterator(folder), {}); }
};

TEST(Extractor, UnpacksFilesFoldersAndInsideLinksWithOneLinePerFile) {
  Sandbox box;
  // GRAPHICS has no entry of its own, so its folder has to be made for the file in it. SOUNDS gets
  // no line but the link does, hence 4 files; names are shown without "./" and with backslashes.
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
  // The execute right follows the entry's flag and is not given to every file.
  EXPECT_NE(access((box.folder / "GRAPHICS/klopf.lib").c_str(), X_OK), 0);
}

TEST(Extractor, RefusesEntriesThatLeadOutsideAndWritesNothing) {
  // Where ok.txt comes first, an extractor that checked each entry just before writing it would
  // leave that file behind, so the whole list has to be judged first. The literal is split after
  // \x9B because the digits 31 would otherwise belong to the hex escape.
  const std::vector<std::vector<PayloadEntry>> hostile = {
      {File("ok.txt", "x"), File("../x", "escaped")},
      {File("ok.txt", "x"), File("/tmp/knuarj-escaped", "escaped")},
      {File("SOUNDS/../../x", "escaped")},
      {Link("out", "/etc")},
      {Link("out", "../x")},
      {Link("SOUNDS/out", "a/../../b")},
      {File("ok.txt", "x"), {Kind::kHardLink, "hard", {}, "/etc/passwd", false}},
      {File("", "x")},
      // Control characters could rewrite the terminal or forge a line.
      {File("ok.txt", "x"), File("a\x1b[2Jb", "x")},
      {File("x\nEntpacke SOUNDS\\aua1.voc", "x")},
      {File("csi\xC2\x9B" "31m", "x")},
      {File("del\x7F", "x")},
  };
  for (size_t i = 0; i < hostile.size(); ++i) {
    Sandbox box;
    Unpacked result = Unpack(WritePayload(hostile[i]), box.folder);
    EXPECT_EQ(result.code, kRefused) << "case " << i;
    EXPECT_NE(result.err.find("abgelehnt"), std::string::npos) << result.err;
    // The refused name can appear in the message, where its control characters must not reach the
    // terminal and its newline must not start a second line.
    EXPECT_EQ(result.err.find_first_of("\x1b\r\x7F"), std::string::npos) << "case " << i;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line, case " << i;
    EXPECT_EQ(result.out, "") << "case " << i;
    EXPECT_EQ(box.EntriesInside(), 0u) << "case " << i;
    EXPECT_EQ(box.EntriesOutside(), 0u) << "case " << i;
  }
  // The counts above see only the sandbox, and this path leads past it.
  EXPECT_FALSE(fs::exists("/tmp/knuarj-escaped"));
}

TEST(Extractor, ADamagedPayloadEndsWithAMessageAndWritesNothing) {
  // Bytes that do not compress, so that half the payload ends inside a.txt,
  // well past what the reader unpacks when it opens the payload.
  std::string noise(300000, '\0');
  // A fixed seed gives the same bytes in each run. Unsigned arithmetic wraps by definition, and
  // the top byte is taken because the low bits of such a generator repeat after a short while.
  uint32_t seed = 12345;
  for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 24);
  std::vector<uint8_t> payload = WritePayload({File("a.txt", noise), File("b.txt", "b")});
  // b.txt is a single byte beside 300000 that hardly compress, so the middle of the payload lies
  // inside a.txt.
  std::vector<uint8_t> truncated(payload.begin(), payload.begin() + payload.size() / 2);
  std::vector<uint8_t> garbage(1000, 0x5A);
  // A changed byte inside the compressed data is found by the trailer's
  // checksum (PayloadFormat below), not here: the gzip reader does not check.
  for (const auto& damaged : {truncated, garbage, std::vector<uint8_t>{}}) {
    Sandbox box;
    Unpacked result = Unpack(damaged, box.folder);
    EXPECT_EQ(result.code, kDamaged);
    EXPECT_EQ(result.err.rfind("KNUARJ: Das Archiv ist beschädigt: ", 0), 0u) << result.err;
    // The library's own English wording must not show through.
    EXPECT_EQ(result.err.find("Truncated"), std::string::npos) << result.err;
    EXPECT_EQ(box.EntriesInside(), 0u);
  }
  // The temporary Sandbox lives until the end of the statement, so its folder is there throughout
  // the call.
  Unpacked cut = Unpack(truncated, Sandbox().folder);
  EXPECT_EQ(cut.err, "KNUARJ: Das Archiv ist beschädigt: a.txt ist unvollständig.\n");
}

TEST(Extractor, UnpackingAgainReplacesFilesAndNeverWritesThroughAPlantedLink) {
  Sandbox box;
  const std::vector<uint8_t> payload = WritePayload({File("SOUNDS/aua1.voc", "new"), File("knuffix.cfg", "cfg")});
  ASSERT_EQ(Unpack(payload, box.folder).code, kUnpacked);
  // A link planted where a file goes is replaced, its target left alone.
  fs::path victim = box.root.Write("victim", "keep");
  fs::remove(box.folder / "knuffix.cfg");
  fs::create_symlink(victim, box.folder / "knuffix.cfg");
  // Opening knuffix.cfg for writing would follow the link and put "cfg" into victim; the link
  // itself has to give way to a new file.
  EXPECT_EQ(Unpack(payload, box.folder).code, kUnpacked);
  EXPECT_EQ(ReadText(victim), "keep");
  EXPECT_EQ(ReadText(box.folder / "knuffix.cfg"), "cfg");
  // A link planted where a folder goes makes the write fail instead of following it.
  fs::remove_all(box.folder / "SOUNDS");
  fs::create_directory(box.root.path() / "elsewhere");
  fs::create_symlink(box.root.path() / "elsewhere", box.folder / "SOUNDS");
  // Following the link would put aua1.voc into elsewhere, so unlike a link in a file's place it is
  // neither used nor replaced.
  Unpacked result = Unpack(payload, box.folder);
  EXPECT_EQ(result.code, kWriteFailed);
  EXPECT_NE(result.err.find("SOUNDS\\aua1.voc konnte nicht geschrieben werden"), std::string::npos) << result.err;
  EXPECT_TRUE(fs::is_empty(box.root.path() / "elsewhere"));
}

// --- Payloads made by hand: other formats, and headers that lie -------------

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes) {
  z_stream z{};
  // 15 is the largest window, and the 16 added to it asks zlib for a gzip header and trailer.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // deflate is called just once, with Z_FINISH, so the buffer has to hold the whole result;
  // deflateBound gives its upper limit.
  std::vector<uint8_t> out(deflateBound(&z, bytes.size()) + 64);
  z.next_in = const_cast<uint8_t*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& gz) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);
  // Room for 1 MiB. Longer output would be cut, but the archive unpacked here holds a single byte
  // of content.
  std::vector<uint8_t> out(1 << 20);
  z.next_in = const_cast<uint8_t*>(gz.data());
  z.avail_in = static_cast<uInt>(gz.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// A ustar header for a file of `size` bytes, whatever follows it.
std::vector<uint8_t> UstarHeader(const std::string& name, uint64_t size) {
  std::vector<uint8_t> h(512, 0);
  // Copies the characters alone; where a text is shorter than its field, the zeros already there
  // end it.
  auto put = [&](size_t at, const std::string& text) { std::copy(text.begin(), text.end(), h.begin() + long(at)); };
  char octal[16];
  put(0, name);
  put(100, "0000644");
  put(108, "0000000");
  put(116, "0000000");
  // At least eleven octal digits: 10'000'000 becomes 00046113200. The number is only a claim and
  // need not match the data that follows.
  std::snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(size));
  put(124, octal);
  put(136, "07346545000");
  h[156] = '0';
  put(257, "ustar");
  put(263, "00");
  // The checksum adds up all 512 bytes with its own field counted as eight blanks, so it comes
  // after the other fields. Six digits and a NUL then replace seven of the blanks. With a wrong
  // sum the header itself would be rejected and the claimed size never looked at.
  std::fill(h.begin() + 148, h.begin() + 156, ' ');
  unsigned sum = 0;
  for (uint8_t b : h) sum += b;
  std::snprintf(octal, sizeof octal, "%06o", sum);
  put(148, octal);
  h[154] = 0;
  return h;
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Extractor, OnlyGzipOfTarIsAcceptedAnythingElseIsDamaged) {
  const std::vector<uint8_t> good = WritePayload({File("a.txt", "a")});
  // Taken from a payload in the right form, so that each case is wrong in one respect: no gzip,
  // gzip once too often, or another format inside.
  const std::vector<uint8_t> tar = Gunzip(good);
  ASSERT_FALSE(tar.empty());
  // A cpio archive in gzip, as libarchive writes one.
  std::vector<uint8_t> cpio(4096);
  // libarchive counts the bytes written in here, so it has to outlive the writer. It is final only
  // when archive_write_free has closed the archive, which is why the buffer is cut to size after
  // the block.
  size_t used = 0;
  {
    archive* w = archive_write_new();
    archive_write_set_format_cpio_newc(w);
    archive_write_open_memory(w, cpio.data(), cpio.size(), &used);
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "a.txt");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The header carries the size ahead of the data, so it has to be known before
    // archive_write_header.
    archive_entry_set_size(e, 1);
    archive_write_header(w, e);
    archive_write_data(w, "a", 1);
    archive_entry_free(e);
    archive_write_free(w);
  }
  cpio.resize(used);
  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
  };
  const Case cases[] = {{"tar without gzip", tar}, {"gzip twice", Gzip(good)}, {"cpio in gzip", Gzip(cpio)}};
  for (const Case& c : cases) {
    Sandbox box;
    Unpacked result = Unpack(c.payload, box.folder);
    EXPECT_EQ(result.code, kDamaged) << c.what;
    EXPECT_NE(result.err.find("beschädigt"), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(box.EntriesInside(), 0u) << c.what;
  }
}

TEST(Extractor, SizesThePayloadCannotHoldOrDoesNotHoldStopItBeforeAnythingIsWritten) {
  // 1024 zeros are the two empty blocks that end a tar archive. The second case goes without them,
  // so its stream simply stops.
  const std::vector<uint8_t> data(1000, 'x'), end(1024, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> payload;
    std::string said;  // what the line names
  };
  const Case cases[] = {
      // A terabyte claimed by a payload of a few hundred bytes.
      {"claims a terabyte", Gzip(Joined({UstarHeader("riesig.bin", 1ull << 40), data, end})), "riesig.bin"},
      // 10 MB claimed, 1000 bytes there: the tar stream ends early.
      {"cut short", Gzip(Joined({UstarHeader("kurz.bin", 10'000'000), data})), "kurz.bin"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    Unpacked result = Unpack(c.payload, box.folder);
    EXPECT_EQ(result.code, kDamaged) << c.what;
    // rfind from position 0 tests the beginning of the text: the file's name has to follow the
    // fixed words directly.
    EXPECT_EQ(result.err.rfind("KNUARJ: Das Archiv ist beschädigt: " + c.said, 0), 0u) << c.what << ": " << result.err;
    EXPECT_EQ(result.err.find("Truncated"), std::string::npos) << result.err;
    EXPECT_EQ(box.EntriesInside(), 0u) << c.what;
  }
}

// Writes beyond `bytes` fail with EFBIG (for root too) while it stands.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    // The default action of this signal would end the whole test process at the first write over
    // the limit; ignored, it leaves the write to fail with an error.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit is lowered, since an ordinary user may raise that again, as the
    // destructor has to.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
  }
  rlimit saved{};
};

TEST(Extractor, AWriteThatFailsLeavesTheEarlierInstallationAsItWasAndSaysWhyInGerman) {
  // The entry that fails, aua1.voc, is the last. The program, the folder MOVIE and its film come
  // before it, so a failure this late must still leave no trace of them.
  const std::vector<uint8_t> update =
      WritePayload({File("knuffix", "neues Programm", true), Folder("MOVIE"), File("MOVIE/intro.vd2", "neu"),
                    File("SOUNDS/aua1.voc", std::string(3000, 'v'))});
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> prepare;  // besides the earlier installation
    // 2000 lies below the 3000 bytes of aua1.voc and well above the other files, so it stops that
    // one alone.
    size_t limit;                                  // largest file the disk takes, 0: any
    std::string line;
  };
  const Case cases[] = {
      {"file too big for the disk", {}, 2000,
       "KNUARJ: SOUNDS\\aua1.voc konnte nicht geschrieben werden (Datei zu groß für den Datenträger).\n"},
      {"a file where a folder goes", [](const fs::path& f) { std::ofstream(f / "SOUNDS"); }, 0,
       "KNUARJ: SOUNDS\\aua1.voc konnte nicht geschrieben werden (ein Teil des Pfades ist kein Ordner).\n"},
      {"a folder where a file goes", [](const fs::path& f) { fs::create_directories(f / "SOUNDS/aua1.voc"); }, 0,
       "KNUARJ: SOUNDS\\aua1.voc konnte nicht geschrieben werden (an seiner Stelle steht ein Ordner).\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the unpacking starts.
    std::ofstream(box.folder / "knuffix") << "altes Programm";
    // Empty in the first case, and calling an empty std::function would throw.
    if (c.prepare) c.prepare(box.folder);
    std::set<std::string> before;
    // Listed after prepare, so what it put in the way must also still be there afterwards.
    for (const auto& e : fs::recursive_directory_iterator(box.folder)) before.insert(e.path().string());
    Unpacked result;
    {
      // The limit holds for the whole process, so it is lifted at the end of this block, before
      // the checks read and report.
      std::optional<FileSizeLimit> limit;
      if (c.limit) limit.emplace(c.limit);
      result = Unpack(update, box.folder);
    }
    EXPECT_EQ(result.code, kWriteFailed) << c.what;
    EXPECT_EQ(result.err, c.line + "KNUARJ: Es wurde nichts verändert.\n") << c.what;
    EXPECT_EQ(ReadText(box.folder / "knuffix"), "altes Programm") << c.what;
    std::set<std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(box.folder)) after.insert(e.path().string());
    EXPECT_EQ(after, before) << c.what << ": no temporary file, no new folder left";
  }
}

TEST(Extractor, APayloadThatDoesNotFitTheDiskIsRefusedBeforeAnythingIsWritten) {
  testing::SmallDisk disk(1 << 20);
  KNUFFIX_NEED_DISK(disk);
  const fs::path folder = disk.path() / "game";
  fs::create_directory(folder);
  std::ofstream(folder / "knuffix") << "altes Programm";
  // 64 MB of zeros pack into a payload of some 64 KB.
  const std::vector<uint8_t> bomb = WritePayload({File("knuffix", "neu"), File("MOVIE/intro.vd2", std::string(64 << 20, '\0'))});
  // The payload itself would fit on the disk of 1 MiB, so the refusal has to come from the
  // unpacked size.
  ASSERT_LT(bomb.size(), 200'000u);
  Unpacked result = Unpack(bomb, folder);
  EXPECT_EQ(result.code, kNoRoom);
  // Only the beginning is compared, since the free space depends on the file system. The film
  // alone accounts for 64 * 1024 = 65536 of the KByte named.
  EXPECT_EQ(result.err.rfind("KNUARJ: Zu wenig Platz im Zielordner: \"Knuffix\" braucht 65544 KByte, frei sind ", 0), 0u)
      << result.err;
  EXPECT_NE(result.err.find("Es wurde nichts verändert.\n"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadText(folder / "knuffix"), "altes Programm");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

TEST(PayloadFormat, FindsThePayloadOnlyBetweenProgramAndTrailer) {
  const std::vector<uint8_t> program(100, 0x90), payload(40, 0x1F);
  // 100 bytes of program, 40 of payload, then the trailer. The offset counts from the start of the
  // whole file.
  std::vector<uint8_t> file = AppendPayload(program, payload);
  std::optional<PayloadRange> range = FindPayload(file);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->offset, 100u);
  EXPECT_EQ(range->size, 40u);
  EXPECT_TRUE(PayloadIsIntact(file, *range));
  std::vector<uint8_t> flipped = file;
  flipped[120] ^= 0x01;  // one bit of the payload
  // Byte 120 lies in the payload's range from 100 to 139. FindPayload goes by the numbers in the
  // trailer and still answers; it takes PayloadIsIntact to notice the changed bit.
  ASSERT_TRUE(FindPayload(flipped));
  EXPECT_FALSE(PayloadIsIntact(flipped, *FindPayload(flipped)));

  EXPECT_FALSE(FindPayload(program)) << "no trailer";
  // The trailer still says offset 100 and size 40, but only 139 bytes stand before it now.
  EXPECT_FALSE(FindPayload(std::vector<uint8_t>(file.begin() + 1, file.end()))) << "cut at the front";
  std::vector<uint8_t> huge = file;
  huge[file.size() - kTrailerSize + 7] = 0xFF;  // offset far past the end
  EXPECT_FALSE(FindPayload(huge));
  std::vector<uint8_t> wrapping = file;
  // A size of 2^64 - 1 added to offset 100 wraps to 99, which would pass as a range ending inside
  // the file if only the sum were looked at.
  for (int i = 8; i < 16; ++i) wrapping[file.size() - kTrailerSize + i] = 0xFF;  // size wraps the sum
  EXPECT_FALSE(FindPayload(wrapping));
}

TEST(EntryRules, PathsAndLinkTargets) {
  EXPECT_EQ(PlainEntryPath("./SOUNDS//aua1.voc"), "SOUNDS/aua1.voc");
  EXPECT_EQ(PlainEntryPath("GRAPHICS/"), "GRAPHICS");
  // A ".." is refused even where the path would stay inside, as in a/../b, and so is a path of
  // which nothing remains, such as "./".
  for (const char* bad : {"", "/", "/etc/x", "..", "a/..", "a/../b", ".", "./"}) {
    EXPECT_FALSE(PlainEntryPath(bad)) << bad;
  }
  EXPECT_TRUE(LinkStaysInside("aua1.voc"));
  EXPECT_TRUE(LinkStaysInside("./sub/x"));
  // a/.. is refused here too, although it leads no further than the folder the link stands in.
  for (const char* bad : {"", "/etc", "..", "../x", "a/../../x", "a/.."}) {
    EXPECT_FALSE(LinkStaysInside(bad)) << bad;
  }
}

TEST(EntryRules, ControlCharactersAreFoundAndNeverShown) {
  struct Case {
    std::string name;
    bool control;
    std::string shown;
  };
  // A slash is shown as a backslash and a control character as one '?', even when it takes two
  // bytes, as U+009B does. An incomplete UTF-8 sequence is also shown as '?' but does not count as
  // a control character, so the two functions can disagree about a name.
  const Case cases[] = {
      {"SOUNDS/m\xC3\xBClla.voc", false, "SOUNDS\\m\xC3\xBClla.voc"},
      {"a\x1b[2J", true, "a?[2J"},
      {"zeile\nzwei\r", true, "zeile?zwei?"},
      {"csi\xC2\x9B", true, "csi?"},      // U+009B, a C1 control in UTF-8
      {"roh\x9B", true, "roh?"},           // the same as a lone byte
      {"kaputt\xC3", false, "kaputt?"},    // no UTF-8, yet no control
      {"\xE2\x82\xAC", false, "\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasControlCharacter(c.name), c.control) << c.shown;
    EXPECT_EQ(ShownName(c.name), c.shown);
  }
}

}  // namespace
}  // namespace knuffix::knuarj
