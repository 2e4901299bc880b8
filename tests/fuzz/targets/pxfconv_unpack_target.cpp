// pxfconv unpack: a picture library becomes a folder with one PNG per
// entry, each holding that entry's pixels, and the list that names them in
// library order; or it is refused with a reason and leaves no file behind.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "converter.h"
#include "graphics/pxf_format.h"
#include "harness.h"
#include "library_reader.h"
#include "png_io.h"

using namespace knuffix;
namespace fs = std::filesystem;

namespace {

fuzz::Bytes ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

size_t FilesIn(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = fuzz::RunFolder().path();
  const fs::path outputs = folder / "out";
  fuzz::WriteInput("IN.LIB", data, size);
  fs::remove_all(outputs);
  const pxfconv::Outcome o = pxfconv::RunConverter({"unpack", (folder / "IN.LIB").string(), outputs.string()});
  if (o.code != pxfconv::exit_code::kOk) {
    FUZZ_CHECK(o.code == pxfconv::exit_code::kNotAccepted && !o.message.empty());
    FUZZ_CHECK(FilesIn(outputs) == 0);
    return 0;
  }
  std::vector<pxfconv::LibraryEntry> entries;
  std::string error;
  FUZZ_CHECK(pxfconv::ReadLibrary({data, size}, entries, error));
  if (entries.empty()) {  // said in a warning, nothing written
    FUZZ_CHECK(!o.warnings.empty() && FilesIn(outputs) == 0);
    return 0;
  }
  FUZZ_CHECK(FilesIn(outputs) == entries.size() + 1);
  // The list names the pictures in library order.
  const fuzz::Bytes listed = ReadAll(outputs / pxfconv::kListName);
  std::istringstream list(std::string(listed.begin(), listed.end()));
  std::string line;
  size_t i = 0;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    FUZZ_CHECK(i < entries.size());
    pxfconv::IndexedImage image;
    FUZZ_CHECK(pxfconv::ReadPng(ReadAll(outputs / line), image, error));
    graphics::pxf::Image expected;
    FUZZ_CHECK(graphics::pxf::DecodeFile({data + entries[i].offset, entries[i].size}, expected) ==
               graphics::pxf::FileStatus::Ok);
    FUZZ_CHECK(image.pixels == expected.pixels && image.width == expected.width);
    ++i;
  }
  FUZZ_CHECK(i == entries.size());
  return 0;
}
