// A PXF picture through the game's loader, checked against the pure decoder.
#include "graphics/graphics.h"
#include "graphics/pxf_format.h"
#include "harness.h"

using namespace knuffix;
namespace pxf = graphics::pxf;

namespace {

// The same bytes go two ways: as F.PXF through LoadPicture into the board's memory, and straight
// from the input through DecodeFile. The board and pool outlive each input, so the pool's free
// count must come out unchanged.
struct Context {
  std::unique_ptr<platform::Board> board = testing::MakeBoard({}, fuzz::RunFolder().str());
  flatmem::FlatMemory flat{*board};
  graphics::Graphics gfx{*board, flat};
  Context() {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 1024 * 1024);
    gfx.InitGraphics();
    gfx.SetGraphMode(0x13);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Context c;
  fuzz::WriteInput("F.PXF", data, size);
  const uint32_t freeBefore = c.flat.freeBytes;
  graphics::Picture p;
  c.gfx.graphError = 0;
  c.gfx.LoadPicture("F", p, 0, 0);
  const uint8_t error = c.gfx.graphError;
  FUZZ_CHECK(error <= 4);

  // A picture the loader accepts decodes to the same pixels.
  pxf::Image image;
  const fuzz::Bytes file(data, data + size);
  if (error == 0) {
    FUZZ_CHECK(pxf::DecodeFile(file, image) == pxf::FileStatus::Ok);
    FUZZ_CHECK(p.width == image.width && p.height == image.height);
    fuzz::Bytes pixels(image.pixels.size());
    // The loader's pixels lie in the board's memory, so they are copied out before the comparison.
    c.board->mem.ReadBlock(p.data, pixels.data(), pixels.size());
    FUZZ_CHECK(pixels == image.pixels);
    c.flat.FreeFlat(p.data);
  } else {
    // For a refused file the decoder runs under the other flag rule and its status is ignored: it
    // only has to get through the bytes.
    pxf::DecodeFile(file, image, pxf::FlagRule::OnlyOne);
  }
  FUZZ_CHECK(c.flat.freeBytes == freeBefore);
  return 0;
}
