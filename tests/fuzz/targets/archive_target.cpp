// A picture library: the archive's directory, every entry by index and by
// name, and each entry read as a picture, within the file and the pool.
#include "archive/archive.h"
#include "graphics/graphics.h"
#include "harness.h"

using namespace knuffix;

namespace {

// The board, pool and archive module are built on the first input and kept for the whole run, so
// each input has to leave the pool as it found it. The input becomes A.LIB; its directory yields
// an offset and size for each entry, and LoadPicture gets these as the range to read.
struct Context {
  std::unique_ptr<platform::Board> board = testing::MakeBoard({}, fuzz::RunFolder().str());
  flatmem::FlatMemory flat{*board};
  graphics::Graphics gfx{*board, flat};
  archive::Archive lib{*board};
  Context() {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + 1024 * 1024);
    gfx.InitGraphics();
    gfx.SetGraphMode(0x13);
    lib.InitArchiveModule();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Context c;
  fuzz::WriteInput("A.LIB", data, size);
  if (!c.lib.OpenArchive("A.LIB")) return 0;
  const int count = c.lib.ArchiveEntryCount();
  uint32_t offset = 0, entrySize = 0;
  // Indices run from 0 to count - 1, so count itself must find nothing, even in an empty library.
  FUZZ_CHECK(!c.lib.FindArchiveEntry(int16_t(count), "", offset, entrySize));
  for (int i = 0; i < count; ++i) {
    FUZZ_CHECK(c.lib.FindArchiveEntry(int16_t(i), "", offset, entrySize));
    uint32_t byNameOffset = 0, byNameSize = 0;
    FUZZ_CHECK(c.lib.FindArchiveEntry(-1, c.lib.directory[size_t(i)].Name(), byNameOffset, byNameSize));
    const uint32_t freeBefore = c.flat.freeBytes;
    graphics::Picture p;
    c.gfx.graphError = 0;
    c.gfx.LoadPicture("A.LIB", p, int32_t(offset), int32_t(entrySize));
    // Only a successful load leaves pixels to free; after a failure the count must already be back
    // at freeBefore.
    if (c.gfx.graphError == 0) c.flat.FreeFlat(p.data);
    FUZZ_CHECK(c.flat.freeBytes == freeBefore);
  }
  return 0;
}
