#include "sounds/sounds.h"

namespace knuffix::mkdata {

void WriteSounds(const std::filesystem::path& gameDir) {
  std::filesystem::create_directories(gameDir / "SOUNDS");
}

}  // namespace knuffix::mkdata
