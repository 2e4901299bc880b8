// The player's two weapons: the hammer on the left button, struck at the
// hole under the mouse, and the scythe-man on the right button, who sweeps
// the field row by row while scythe charges last. HandlePlayerInput runs
// once a frame, reads the mouse, decides hits and draws both weapons.
#pragma once
#include <cstdint>

#include "graphics/graphics.h"
#include "input/mouse.h"
#include "play/field.h"
#include "shell/resources.h"
#include "sound/sound.h"

namespace knuffix::play {

class Weapons {
 public:
  static constexpr int32_t kUnlimitedCharges = -1;
  static constexpr uint16_t kScythePictures = 9;  // 0..8 are shown

  Weapons(Playfield& field, input::Mouse& mouse, graphics::Graphics& graphics, sound::Sound& sound,
          const shell::Resources& resources);

  void HandlePlayerInput();
  // Inactive, picture 0, going down next time.
  void ResetHammer();
  // Inactive, picture 0, tick 0.
  void ResetScythe();

  uint16_t mouseButtons = 0;
  int16_t mouseX = 0;
  int16_t mouseY = 0;

  bool hammerActive = false;
  int16_t hammerHole = -1;
  uint16_t hammerFrame = 0;
  int16_t hammerStep = 1;

  bool scytheActive = false;
  uint16_t scytheFrame = 0;
  uint16_t scytheTick = 0;
  int32_t scytheCharges = 0;  // -1: unlimited

 private:
  bool StartScythe();
  void StartHammer();
  void SwingHammer();
  void LandBlow();
  void RunScythe();

  Playfield& field_;
  input::Mouse& mouse_;
  graphics::Graphics& graphics_;
  sound::Sound& sound_;
  const shell::Resources& resources_;
};

}  // namespace knuffix::play
