// knuarj_pack EXTRACTOR OUT GAMEDIR README NAME...
// Makes KNUARJ.EXE: the extractor with the named files and folders of the
// game tree appended (folders with everything in them, in name order), and
// README (UTF-8) as README.DOC in code page 437 with DOS line ends and as
// README.TXT in UTF-8.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "payload_format.h"
#include "payload_writer.h"
#include "platform/dos/cp437.h"

namespace fs = std::filesystem;
using knuffix::knuarj::PayloadEntry;

namespace {

// An empty file still sets ok, so a caller that needs content must test for that itself.
std::vector<uint8_t> ReadAll(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ok = in.is_open() && !in.bad();
  return bytes;
}

bool AddTree(const fs::path& root, const fs::path& name, std::vector<PayloadEntry>& entries) {
  const fs::path full = root / name;
  std::error_code ec;
  // symlink_status does not follow links, so a link is neither folder nor regular file here and
  // ends in the refusal below, as does a missing path.
  const fs::file_status status = fs::symlink_status(full, ec);
  if (fs::is_directory(status)) {
    // The folder goes in ahead of its contents, which also keeps empty folders in the payload.
    entries.push_back({PayloadEntry::Kind::kFolder, name.generic_string(), {}, {}, false});
    std::vector<fs::path> children;
    for (const auto& child : fs::directory_iterator(full, ec)) children.push_back(child.path().filename());
    // directory_iterator gives no fixed order; sorting makes the same tree yield the same sequence
    // of entries.
    std::sort(children.begin(), children.end());
    for (const fs::path& child : children) {
      if (!AddTree(root, name / child, entries)) return false;
    }
    // A folder that could not be opened yields no children; ec makes that a failure instead of an
    // empty folder.
    return !ec;
  }
  if (!fs::is_regular_file(status)) {
    std::cerr << "knuarj_pack: not a file or folder: " << full << "\n";
    return false;
  }
  bool ok = false;
  std::vector<uint8_t> data = ReadAll(full, ok);
  if (!ok) {
    std::cerr << "knuarj_pack: cannot read " << full << "\n";
    return false;
  }
  // Only the owner's execute bit counts, because an entry carries a single flag and not a full
  // mode.
  const bool executable = (fs::status(full).permissions() & fs::perms::owner_exec) != fs::perms::none;
  entries.push_back({PayloadEntry::Kind::kFile, name.generic_string(), std::move(data), {}, executable});
  return true;
}

std::vector<uint8_t> DosText(const std::vector<uint8_t>& utf8) {
  std::string text = knuffix::platform::Cp437FromUtf8(std::string(utf8.begin(), utf8.end()));
  std::vector<uint8_t> out;
  for (char c : text) {
    // Dropping each CR first and adding one before each LF gives "\r\n" for both "\n" and "\r\n"
    // input; otherwise the latter would become "\r\r\n".
    if (c == '\r') continue;
    if (c == '\n') out.push_back('\r');
    out.push_back(static_cast<uint8_t>(c));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Names are optional: with exactly four arguments the loop over argv[5] onwards does not run,
  // and the payload holds just the two README files.
  if (argc < 5) {
    std::cerr << "usage: knuarj_pack EXTRACTOR OUT GAMEDIR README NAME...\n";
    return 2;
  }
  bool ok = false;
  const std::vector<uint8_t> extractor = ReadAll(argv[1], ok);
  if (!ok || extractor.empty()) {
    std::cerr << "knuarj_pack: cannot read the extractor " << argv[1] << "\n";
    return 1;
  }
  std::vector<PayloadEntry> entries;
  for (int i = 5; i < argc; ++i) {
    if (!AddTree(argv[3], argv[i], entries)) return 1;
  }
  const std::vector<uint8_t> readme = ReadAll(argv[4], ok);
  if (!ok) {
    std::cerr << "knuarj_pack: cannot read " << argv[4] << "\n";
    return 1;
  }
  entries.push_back({PayloadEntry::Kind::kFile, "README.DOC", DosText(readme), {}, false});
  // The same text for Linux readers: UTF-8 with Linux line ends.
  std::vector<uint8_t> linuxText;
  for (uint8_t c : readme)
    if (c != '\r') linuxText.push_back(c);
  entries.push_back({PayloadEntry::Kind::kFile, "README.TXT", std::move(linuxText), {}, false});
  std::string error;
  const std::vector<uint8_t> payload = knuffix::knuarj::WritePayload(entries, &error);
  // An empty result is how WritePayload reports failure, with the reason in error.
  if (payload.empty()) {
    std::cerr << "knuarj_pack: the archive could not be written: " << error << "\n";
    return 1;
  }
  const std::vector<uint8_t> file = knuffix::knuarj::AppendPayload(extractor, payload);
  const fs::path out = argv[2];
  // The new file is built beside OUT and renamed over it, so a failed write leaves an earlier OUT
  // in place. Being in the same folder keeps the rename within one file system.
  const fs::path temporary = out.string() + ".part";
  {
    // The inner block ends the stream's life, so the file is closed before its mode is changed and
    // it is renamed.
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!stream.good()) {
      std::cerr << "knuarj_pack: cannot write " << temporary << "\n";
      return 1;
    }
  }
  // A file made by ofstream has no execute bits, yet the result is a program that must run.
  chmod(temporary.c_str(), 0755);
  std::error_code ec;
  fs::rename(temporary, out, ec);
  if (ec) {
    std::cerr << "knuarj_pack: cannot write " << out << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
