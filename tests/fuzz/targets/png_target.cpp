// A PNG through the converter's reader: what it accepts is a whole picture
// whose indices name palette entries, and it writes back and reads again
// unchanged.
#include "harness.h"
#include "png_io.h"

using namespace knuffix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pxfconv::IndexedImage image;
  std::string error;
  if (!pxfconv::ReadPng({data, size}, image, error)) return 0;
  FUZZ_CHECK(image.pixels.size() == size_t(image.width) * image.height);
  for (uint8_t p : image.pixels) FUZZ_CHECK(image.colours == 0 || p < image.colours);
  if (image.width == 0 || image.width > 65535 || image.height > 65535) return 0;
  fuzz::Bytes png;
  FUZZ_CHECK(pxfconv::WritePng(image, png, error));
  pxfconv::IndexedImage again;
  FUZZ_CHECK(pxfconv::ReadPng(png, again, error));
  FUZZ_CHECK(again.pixels == image.pixels && again.palette == image.palette);
  return 0;
}
