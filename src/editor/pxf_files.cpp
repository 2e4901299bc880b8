// The editor's PXF writer and reader. The writer always produces what the
// game's reader accepts (compressed, with palette, as the editor calls it);
// the reader takes raw and compressed pictures and counts only the flag
// value 1 as set.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_graphics.h"
#include "graphics/pxf_format.h"

namespace knuffix::editor {

namespace pxf = graphics::pxf;
namespace doserr = platform::doserr;
using platform::OpenMode;
using platform::SeekOrigin;

namespace {

constexpr int kDiskReadError = 100;

}  // namespace

void EditorGraphics::SavePicture(std::string_view name, const EditorPicture& picture, bool compress,
                                 bool withPalette) {
  auto& dos = board_.dos;
  gfxError = gfx_error::kNone;
  // The picture goes into a new file that replaces the old one only when it
  // is written whole: a write that fails (a full disk) leaves the old file
  // as it was, and the picture stays in the editor. The new file has a name
  // nobody can plant a link under, and a picture kept behind a link is
  // written into the file the link points to.
  uint16_t handle = 0;
  if (dos.CreateReplacement(WithDefaultExtension(name, ".pxf"), handle) != doserr::kOk) {
    gfxError = gfx_error::kCannotOpen;
    return;
  }
  bool written = true;
  auto write = [&](const uint8_t* data, size_t count) {
    uint32_t done = 0;
    if (written && count > 0 && dos.Write(handle, data, uint32_t(count), done) != doserr::kOk) written = false;
  };
  const auto head = pxf::EncodeHeader({picture.width, picture.height, uint8_t(compress ? 1 : 0),
                                       uint8_t(withPalette ? 1 : 0)});
  write(head.data(), head.size());
  if (withPalette) {
    FetchPalette();
    write(paletteTable.data(), paletteTable.size());
  }
  const std::span<uint8_t> pixels = Pixels(picture);
  if (compress) {
    // The stream is written whole however long it gets; a picture of many
    // isolated 0xFF pixels takes three bytes for each.
    const std::vector<uint8_t> runs = pxf::EncodeRuns(pixels);
    write(runs.data(), runs.size());
  } else {
    write(pixels.data(), pixels.size());
  }
  if (!written) {
    dos.DiscardReplacement(handle);
    gfxError = gfx_error::kCannotOpen;
  } else if (dos.CommitReplacement(handle) != doserr::kOk) {
    gfxError = gfx_error::kCannotOpen;
  }
}

void EditorGraphics::LoadEditorPicture(std::string_view name, EditorPicture& picture, uint32_t offset) {
  auto& dos = board_.dos;
  gfxError = gfx_error::kNone;
  uint16_t handle = 0;
  if (dos.Open(WithDefaultExtension(name, ".pxf"), OpenMode::Read, handle) != doserr::kOk) {
    gfxError = gfx_error::kCannotOpen;
    return;
  }
  EditorPicture loaded;
  auto fail = [&](uint8_t code) {
    DisposePicture(loaded);
    dos.Close(handle);
    gfxError = code;
  };
  // Reads exactly `count` bytes; false when the file ends first. A failing
  // transfer is a read error that ends the program.
  auto read = [&](uint8_t* into, uint32_t count) {
    uint32_t done = 0;
    if (dos.Read(handle, into, count, done) != doserr::kOk) {
      DisposePicture(loaded);
      dos.Close(handle);
      dos.RunError(kDiskReadError);
    }
    return done == count;
  };

  uint32_t position = 0;
  uint8_t head[pxf::kHeaderSize];
  pxf::Header header;
  if (dos.Seek(handle, offset, SeekOrigin::Start, position) != doserr::kOk ||
      !read(head, sizeof head) || !pxf::ParseHeader(head, header)) {
    fail(gfx_error::kNotAccepted);
    return;
  }
  const uint32_t count = uint32_t(header.width) * header.height;
  NewPicture(header.width, header.height, loaded);
  if (gfxError != gfx_error::kNone) {
    fail(gfx_error::kNoMemory);
    return;
  }
  // The palette counts only once the whole picture has been read.
  std::optional<pxf::Palette> palette;
  if (header.paletteFlag == 1) {
    palette.emplace();
    if (!read(palette->data(), pxf::kPaletteSize)) {
      fail(gfx_error::kNotAccepted);
      return;
    }
  }
  const std::span<uint8_t> pixels = Pixels(loaded);
  if (header.compressionFlag == 1) {
    // The stream is decoded through the work buffer in pieces of its size,
    // so any length of encoded data is read without a second big buffer.
    std::vector<uint8_t> fallback;
    uint8_t* chunk = workBuffer_;
    if (chunk == nullptr) {
      fallback.resize(kWorkBufferSize);
      chunk = fallback.data();
    }
    pxf::RunDecoder decoder(pixels);
    while (decoder.Status() == pxf::RunStatus::NeedMore) {
      uint32_t done = 0;
      if (dos.Read(handle, chunk, kWorkBufferSize, done) != doserr::kOk) {
        DisposePicture(loaded);
        dos.Close(handle);
        dos.RunError(kDiskReadError);
      }
      if (done == 0) break;  // the data ends before the last pixel
      decoder.Feed({chunk, done});
    }
    if (decoder.Status() != pxf::RunStatus::Ok) {
      fail(gfx_error::kNotAccepted);
      return;
    }
  } else if (!pixels.empty() && !read(pixels.data(), count)) {
    fail(gfx_error::kNotAccepted);
    return;
  }
  dos.Close(handle);
  if (palette) paletteTable = *palette;
  picture = loaded;
}

}  // namespace knuffix::editor
