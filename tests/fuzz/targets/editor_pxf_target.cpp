// A PXF picture through the editor's reader, checked against the pure
// decoder with the editor's flag rule; a failed load keeps no memory.
#include "fuzz/editor_oracle.h"
#include "editor_context.h"

using namespace knuffix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::EditorContext c;
  fuzz::WriteInput("F.PXF", data, size);
  const uint32_t freeBefore = c.board->dos.LargestFreeBlock();
  const fuzz::Bytes file(data, data + size);
  graphics::pxf::Image expected;
  const uint8_t error = fuzz::ExpectedEditorPictureError(file, freeBefore, expected);
  editor::EditorPicture p;
  c.gfx.LoadEditorPicture("F", p, 0);
  FUZZ_CHECK(c.gfx.gfxError == error);
  if (error == 0) {
    FUZZ_CHECK(p.width == expected.width && p.height == expected.height);
    const auto pixels = c.gfx.Pixels(p);
    FUZZ_CHECK(fuzz::Bytes(pixels.begin(), pixels.end()) == expected.pixels);
    c.gfx.DisposePicture(p);
  }
  FUZZ_CHECK(c.board->dos.LargestFreeBlock() == freeBefore);
  return 0;
}
