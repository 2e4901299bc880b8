// A ".fnt" font through LoadFont: a failure keeps conventional memory.
#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "harness.h"

using namespace knuffix;

// Board, pool and graphics module last for the whole run, while the input is written as F.FNT and
// loaded by its bare name. An accepted font is drawn with and then released.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto board = testing::MakeBoard({}, fuzz::RunFolder().str());
  static flatmem::FlatMemory flat(*board);
  static graphics::Graphics gfx(*board, flat);
  // The comma expression ties InitGraphics to the static's initialisation, so it runs once, before
  // the first load.
  static bool started = (gfx.InitGraphics(), true);
  (void)started;
  fuzz::WriteInput("F.FNT", data, size);
  const uint32_t convBefore = board->dos.LargestFreeBlock();
  gfx.graphError = 0;
  const uint8_t slot = gfx.LoadFont("F");
  if (gfx.graphError != 0) {
    FUZZ_CHECK(slot == graphics::Graphics::kBuiltinFontSlot);
    FUZZ_CHECK(board->dos.LargestFreeBlock() == convBefore);
    return 0;
  }
  FUZZ_CHECK(slot < graphics::Graphics::kFontSlots);
  graphics::FontSlot& font = gfx.fontSlots[slot];
  gfx.DrawText(0, 0, "Knuffix \x8E\x99\x9A", 15);  // draws with the loaded glyphs
  // Without this release, each accepted font would leave less conventional memory for later
  // inputs.
  board->dos.FreeMem(font.glyphs);
  font = {};
  return 0;
}
