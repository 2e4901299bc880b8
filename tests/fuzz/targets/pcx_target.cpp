// A PCX file through LoadPcx: an accepted file has its header's size, and
// a failed load keeps no memory.
#include "editor/pcx_format.h"
#include "editor_context.h"

using namespace knuffix;
namespace pcx = editor::pcx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::EditorContext c;
  fuzz::WriteInput("F.PCX", data, size);
  const uint32_t freeBefore = c.board->dos.LargestFreeBlock();
  editor::EditorPicture p;
  c.gfx.LoadPcx("F.PCX", p);
  const uint8_t error = c.gfx.gfxError;
  FUZZ_CHECK(error == 0 || error == 1 || error == 3);
  if (error == 0) {
    FUZZ_CHECK(size >= pcx::kHeaderSize + pcx::kTrailerSize);
    const pcx::Header h = pcx::ParseHeader(std::span<const uint8_t, pcx::kHeaderSize>(data, pcx::kHeaderSize));
    FUZZ_CHECK(pcx::Accepted(h) && p.width == h.Width() && p.height == h.Height());
    c.gfx.DisposePicture(p);
  }
  FUZZ_CHECK(c.board->dos.LargestFreeBlock() == freeBefore);
  return 0;
}
