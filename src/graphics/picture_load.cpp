// LoadPicture: a compressed PXF picture from a file of its own or from a
// byte range of a larger file (an archive entry) into the flat pool.
#include <algorithm>
#include <string>

#include "graphics/graphics.h"
#include "graphics/pxf_format.h"

namespace knuffix::graphics {

using platform::OpenMode;
using platform::SeekOrigin;
namespace doserr = platform::doserr;

void Graphics::LoadPicture(std::string_view name, Picture& picture, int32_t offset, int32_t size) {
  auto& dos = board_.dos;
  std::string fileName(name);
  if (fileName.find('.') == std::string::npos) fileName += ".PXF";
  uint16_t handle = 0;
  if (dos.Open(fileName, OpenMode::Read, handle) != doserr::kOk) {
    graphError = graph_error::kReadError;
    return;
  }
  // Every failure closes the file, and one after the allocation also returns
  // the picture's block: a half-loaded picture never stays in the pool.
  bool allocated = false;
  auto fail = [&](uint8_t error) {
    if (allocated) {
      flat_.FreeFlat(picture.data);
      picture = {};
    }
    graphError = error;
    dos.Close(handle);
  };

  // A range that does not lie wholly inside the file (an archive entry
  // whose directory record is damaged) cannot be read; negative values are
  // such ranges' offsets and sizes past 2 GB.
  uint32_t fileSize = 0;
  if (dos.FileSize(handle, fileSize) != doserr::kOk || offset < 0 || size < 0 ||
      int64_t(offset) + int64_t(size) > int64_t(fileSize)) {
    fail(graph_error::kReadError);
    return;
  }
  uint32_t position = 0;
  if (offset > 0 && dos.Seek(handle, offset, SeekOrigin::Start, position) != doserr::kOk) {
    fail(graph_error::kReadError);
    return;
  }
  // What may be read from here on: the given size, or the rest of the file.
  int64_t remaining = size > 0 ? int64_t(size) : int64_t(fileSize) - int64_t(position);

  // The header and the palette have to lie inside the range as well, so a
  // load from an archive entry never reads into the next entry.
  uint8_t head[pxf::kHeaderSize];
  uint32_t done = 0;
  if (remaining < int64_t(pxf::kHeaderSize) ||
      dos.Read(handle, head, pxf::kHeaderSize, done) != doserr::kOk || done != pxf::kHeaderSize) {
    fail(graph_error::kReadError);
    return;
  }
  remaining -= pxf::kHeaderSize;

  pxf::Header header;
  if (!pxf::ParseHeader(head, header) || header.width == 0 || header.height == 0 ||
      header.compressionFlag == 0) {
    fail(graph_error::kBadFormat);
    return;
  }
  if (scratchBuffer.IsNull()) {  // no read buffer to decode through
    fail(graph_error::kNoMemory);
    return;
  }
  const uint32_t pixels = uint32_t(header.width) * header.height;
  if (flat_.LargestFlatBlock() < pixels || !flat_.AllocFlat(picture.data, pixels)) {
    fail(graph_error::kNoMemory);
    return;
  }
  allocated = true;
  picture.width = header.width;
  picture.height = header.height;

  if (header.paletteFlag != 0) {
    if (remaining < int64_t(pxf::kPaletteSize) ||
        dos.Read(handle, paletteArray.data(), pxf::kPaletteSize, done) != doserr::kOk ||
        done != pxf::kPaletteSize) {
      fail(graph_error::kReadError);
      return;
    }
    remaining -= pxf::kPaletteSize;
  }

  uint8_t* out = board_.mem.Direct(picture.data, pixels);
  const uint8_t* chunk = board_.mem.Direct(scratchBuffer.Linear(), kReadChunk);
  if (out == nullptr || chunk == nullptr) {
    fail(graph_error::kNoMemory);
    return;
  }
  pxf::RunDecoder decoder({out, pixels});
  while (decoder.Status() == pxf::RunStatus::NeedMore) {
    // Data that ends before the last pixel is a read error.
    const uint32_t want = uint32_t(std::min<int64_t>(remaining, kReadChunk));
    if (want == 0 || dos.ReadToMemory(handle, scratchBuffer.Linear(), want, done) != doserr::kOk ||
        done != want) {
      fail(graph_error::kReadError);
      return;
    }
    remaining -= want;
    decoder.Feed({chunk, want});
  }
  if (decoder.Status() != pxf::RunStatus::Ok) {  // a run of 0 or past the last pixel
    fail(graph_error::kBadFormat);
    return;
  }
  // Success leaves graphError as it was: the start-up loads several pictures
  // and looks at graphError once after all of them.
  dos.Close(handle);
}

}  // namespace knuffix::graphics
