// LoadPcx: a 256-colour PCX file into an editor picture and the palette
// table. The encoded data is read in one transfer into the work buffer, the
// palette in a second one from the end of the file.
#include <vector>

#include "editor/editor_graphics.h"
#include "editor/pcx_format.h"

namespace knuffix::editor {

namespace doserr = platform::doserr;
using platform::OpenMode;
using platform::SeekOrigin;

void EditorGraphics::LoadPcx(std::string_view name, EditorPicture& picture) {
  auto& dos = board_.dos;
  gfxError = gfx_error::kNone;
  uint16_t handle = 0;
  if (dos.Open(WithDefaultExtension(name, ".pcx"), OpenMode::Read, handle) != doserr::kOk) {
    gfxError = gfx_error::kCannotOpen;
    return;
  }
  auto refuse = [&] {
    dos.Close(handle);
    gfxError = gfx_error::kNotAccepted;
  };
  uint8_t head[pcx::kHeaderSize];
  uint32_t done = 0;
  if (dos.Read(handle, head, sizeof head, done) != doserr::kOk || done != sizeof head) return refuse();
  const pcx::Header header = pcx::ParseHeader(head);
  if (!pcx::Accepted(header)) return refuse();

  uint32_t fileSize = 0, position = 0;
  dos.FileSize(handle, fileSize);
  const int64_t dataLength = int64_t(fileSize) - int64_t(pcx::kHeaderSize) - int64_t(pcx::kTrailerSize);
  if (dataLength < 0 || dataLength > kWorkBufferSize) return refuse();
  std::vector<uint8_t> fallback;
  uint8_t* data = workBuffer_;
  if (data == nullptr) {
    fallback.resize(kWorkBufferSize);
    data = fallback.data();
  }
  if (dos.Read(handle, data, uint32_t(dataLength), done) != doserr::kOk || done != dataLength) return refuse();
  if (dos.Seek(handle, int64_t(fileSize) - int64_t(pcx::kPaletteSize), SeekOrigin::Start, position) !=
          doserr::kOk ||
      dos.Read(handle, paletteTable.data(), uint32_t(pcx::kPaletteSize), done) != doserr::kOk ||
      done != pcx::kPaletteSize)
    return refuse();
  for (uint8_t& v : paletteTable) v = uint8_t(v >> 2);  // 8-bit values to the DAC's 6
  dos.Close(handle);

  // Pixels that the data does not reach stay colour 0.
  EditorPicture loaded;
  NewPicture(header.Width(), header.Height(), loaded);
  if (gfxError != gfx_error::kNone) return;
  pcx::DecodeRuns({data, size_t(dataLength)}, loaded.width, loaded.height, header.bytesPerLine,
                  Pixels(loaded));
  picture = loaded;
}

}  // namespace knuffix::editor
