// pxfconv --palette: the palette of a PXF picture or of a picture library,
// or a refusal with a reason. A palette taken from a PXF picture is the one
// the picture reader gives.
#include "graphics/pxf_format.h"
#include "harness.h"
#include "pictures.h"

using namespace knuffix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  graphics::pxf::Palette palette{};
  const auto refusal = pxfconv::PaletteOf(file, palette);
  if (refusal) {
    FUZZ_CHECK(!refusal->message.empty());
    return 0;
  }
  if (pxfconv::LooksLikePxf(file)) {
    graphics::pxf::Image image;
    FUZZ_CHECK(graphics::pxf::DecodeFile(file, image) == graphics::pxf::FileStatus::Ok);
    FUZZ_CHECK(image.palette && *image.palette == palette);
  }
  return 0;
}
