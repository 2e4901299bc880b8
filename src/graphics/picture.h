// The game's in-memory picture: its size and the flat address of
// width x height pixel bytes, row by row.
#pragma once
#include <cstdint>

namespace knuffix::graphics {

struct Picture {
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t data = 0;  // flat address in the pool
};

}  // namespace knuffix::graphics
