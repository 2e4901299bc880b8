// pxfconv topng: a PXF file becomes a PNG holding exactly its pixels, or is
// refused as no picture with a reason and nothing written.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "converter.h"
#include "graphics/pxf_format.h"
#include "harness.h"
#include "png_io.h"

using namespace knuffix;
namespace fs = std::filesystem;

// The converter runs on real files in the run folder, and a direct decode of the same bytes says
// which outcome to expect. For a good picture the written PNG is read back, and its size and
// pixels are compared with that decode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path in = fs::path(fuzz::RunFolder().str()) / "IN.PXF";
  const fs::path out = fs::path(fuzz::RunFolder().str()) / "OUT.PNG";
  fuzz::WriteInput("IN.PXF", data, size);
  // An OUT.PNG left by an earlier input would make the check for a refused file fail.
  fs::remove(out);
  const pxfconv::Outcome o = pxfconv::RunConverter({"topng", in.string(), out.string()});
  graphics::pxf::Image expected;
  const bool isPicture = graphics::pxf::DecodeFile({data, size}, expected) == graphics::pxf::FileStatus::Ok;
  if (!isPicture) {
    FUZZ_CHECK(o.code == pxfconv::exit_code::kNotAccepted && !o.message.empty());
    FUZZ_CHECK(!fs::exists(out));
    return 0;
  }
  FUZZ_CHECK(o.code == pxfconv::exit_code::kOk);
  std::ifstream file(out, std::ios::binary);
  // Read in binary and whole, since ReadPng takes the file's bytes, not a path.
  const fuzz::Bytes png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  pxfconv::IndexedImage image;
  std::string error;
  FUZZ_CHECK(pxfconv::ReadPng(png, image, error));
  FUZZ_CHECK(image.width == expected.width && image.height == expected.height);
  FUZZ_CHECK(image.pixels == expected.pixels);
  return 0;
}
