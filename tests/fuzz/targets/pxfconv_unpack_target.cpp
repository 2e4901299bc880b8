// pxfconv unpack: a picture library becomes one PNG per entry, in order,
// each holding that entry's pixels, or is refused with a reason and leaves
// no file behind.
#include <filesystem>
#include <fstream>
#include <iterator>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path folder = fuzz::RunFolder().path();
  const fs::path outputs = folder / "out";
  fuzz::WriteInput("IN.LIB", data, size);
  fs::remove_all(outputs);
  fs::create_directory(outputs);
  const pxfconv::Outcome o = pxfconv::RunConverter({"unpack", (folder / "IN.LIB").string(), (outputs / "P").string()});
  const auto written = size_t(std::distance(fs::directory_iterator(outputs), fs::directory_iterator()));
  if (o.code != pxfconv::exit_code::kOk) {
    FUZZ_CHECK(o.code == pxfconv::exit_code::kNotAccepted && !o.message.empty());
    FUZZ_CHECK(written == 0);
    return 0;
  }
  std::vector<pxfconv::LibraryEntry> entries;
  std::string error;
  FUZZ_CHECK(pxfconv::ReadLibrary({data, size}, entries, error));
  FUZZ_CHECK(written == entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%03zu.png", i);
    pxfconv::IndexedImage image;
    FUZZ_CHECK(pxfconv::ReadPng(ReadAll(outputs / name), image, error));
    graphics::pxf::Image expected;
    FUZZ_CHECK(graphics::pxf::DecodeFile({data + entries[i].offset, entries[i].size}, expected) ==
               graphics::pxf::FileStatus::Ok);
    FUZZ_CHECK(image.pixels == expected.pixels && image.width == expected.width);
  }
  return 0;
}
