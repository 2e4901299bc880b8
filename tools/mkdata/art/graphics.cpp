#include "art/graphics.h"

namespace knuffix::mkdata {

void WriteGraphics(const std::filesystem::path& gameDir) {
  std::filesystem::create_directories(gameDir / "GRAPHICS");
}

}  // namespace knuffix::mkdata
