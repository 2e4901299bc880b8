// What LoadPicture must answer for the bytes of a picture (a whole file or
// an archive entry's range), told by the pure decoder: the streaming loader
// and the decoder are separate code and have to agree on every input.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/pxf_format.h"

namespace knuffix::fuzz {

// The graphError LoadPicture should set (0 for a good picture, whose
// pixels and palette are then in `image`). `largestBlock` is the pool's.
inline uint8_t ExpectedPictureError(const std::vector<uint8_t>& file, uint32_t largestBlock,
                                    graphics::pxf::Image& image) {
  namespace pxf = graphics::pxf;
  if (file.size() < pxf::kHeaderSize) return 2;
  pxf::Header h;
  if (!pxf::ParseHeader(file, h) || h.width == 0 || h.height == 0 || h.compressionFlag == 0)
    return 3;
  if (uint32_t(h.width) * h.height > largestBlock) return 1;
  switch (pxf::DecodeFile(file, image)) {
    case pxf::FileStatus::Ok: return 0;
    case pxf::FileStatus::Truncated: return 2;
    case pxf::FileStatus::BadRun: return 3;
    default:
      ADD_FAILURE() << "the decoder disagrees with the header checks";
      return 0xFF;
  }
}

}  // namespace knuffix::fuzz
