// What LoadEditorPicture must answer for the bytes of a file, told by the
// pure decoder with the editor's flag rule (only the value 1 is set).
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pxf_format.h"

namespace knuffix::fuzz {

inline uint8_t ExpectedEditorPictureError(const std::vector<uint8_t>& file, uint32_t largestBlock,
                                          graphics::pxf::Image& image) {
  namespace pxf = graphics::pxf;
  pxf::Header h;
  if (!pxf::ParseHeader(file, h)) return 3;  // short or a wrong magic string
  if (uint32_t(h.width) * h.height > largestBlock) return 1;
  switch (pxf::DecodeFile(file, image, pxf::FlagRule::OnlyOne)) {
    case pxf::FileStatus::Ok: return 0;
    case pxf::FileStatus::ZeroSize:
      // An empty picture loads; only its palette has to be there.
      image = {h.width, h.height, {}, std::nullopt};
      return h.paletteFlag == 1 && file.size() < pxf::kHeaderSize + pxf::kPaletteSize ? 3 : 0;
    default: return 3;  // truncated, or a run of 0 or past the last pixel
  }
}

}  // namespace knuffix::fuzz
