// LoadSoundEffects and LoadGraphics: every sample, picture, rat position
// table and font of the game, read once at start-up into the Resources.
// A file that is missing or damaged ends the program with its message
// (exit code 0, extended memory released); there is no partial start.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "platform/pc/board.h"
#include "shell/resources.h"
#include "sound/sound.h"

namespace knuffix::shell {

class ResourceLoader {
 public:
  ResourceLoader(platform::Board& board, flatmem::FlatMemory& flat, graphics::Graphics& graphics,
                 sound::Sound& sound, archive::Archive& archive, Resources& resources);

  // The 21 samples of SOUNDS; only when the card is in use.
  void LoadSoundEffects();
  // Every picture, offset table and font of GRAPHICS. Expects scratchBuffer
  // allocated and graphError 0.
  void LoadGraphics();

  // Every entry of a picture library into consecutive slots of `table` from
  // `firstSlot`; entries beyond the end of `table` are not loaded.
  void LoadPictureLibrary(std::string_view name, std::span<graphics::Picture> table, int firstSlot);
  // `count` 8-byte records into table entries firstEntry.. (never past the
  // end of `table`).
  void LoadOffsetTable(std::string_view name, std::span<PictureOffset> table, int firstEntry, int count);

 private:
  [[noreturn]] void LibraryFailed(const std::string& name, bool shutdownFirst);
  [[noreturn]] void Stop(std::string_view line);

  platform::Board& board_;
  flatmem::FlatMemory& flat_;
  graphics::Graphics& graphics_;
  sound::Sound& sound_;
  archive::Archive& archive_;
  Resources& resources_;
};

}  // namespace knuffix::shell
