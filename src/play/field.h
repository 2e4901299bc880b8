// The playing field: nine holes, one rat slot each, the blood in the holes,
// the counters of a game, and the rules by which rats appear, move through
// their states, die under the scythe, and are drawn. The hammer, the scythe
// and the game loop read and change this state directly.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "graphics/graphics.h"
#include "play/field_geometry.h"
#include "play/random.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "sound/sound.h"

namespace knuffix::play {

enum class RatState : int16_t { Empty = 0, Rising = 1, Looking = 2, Sinking = 3, Squashed = 4, Beheaded = 5 };

struct RatSlot {
  uint16_t tick = 0;       // slows the animation down
  uint16_t frame = 0;      // picture 0..29 of the rat's set
  uint16_t stayLoops = 0;  // further rounds of looking around
  RatState state = RatState::Empty;
  uint8_t kind = 0;  // picture set 0..2

  friend bool operator==(const RatSlot&, const RatSlot&) = default;
};

class Playfield {
 public:
  static constexpr int kHoles = play::kHoles;
  static constexpr uint8_t kRingColour = 200;
  static constexpr int16_t kMaxBlood = 6;

  // Displacement of every rat picture of a hole, constant data.
  static constexpr std::array<FieldPoint, kHoles> ratOrigins = kRatOrigins;

  Playfield(graphics::Graphics& graphics, sound::Sound& sound, RandomGenerator& random,
            const shell::Resources& resources, const shell::Settings& settings);

  void InitPlayfieldTables();
  // Maybe starts a rat in an empty hole; called once a frame while the game time runs.
  void SpawnRat();
  void AdvanceRats();
  // Kills the rat of `hole` if it is alive and not already dying.
  void ScytheKill(uint16_t hole);
  // Blood, the ring round the hole under the mouse, the rats.
  void DrawField(int16_t mouseX, int16_t mouseY);

  // The first hole whose rectangle holds the point, or -1.
  int16_t HoleAt(int x, int y) const;
  // All nine slots Empty, all fields 0.
  void EmptyRatSlots();
  // aua(1 + Random(12)), volume 64, any channel.
  void PlayPainCry(uint8_t priority);
  // ratsHit x 100 div ratsTotal, or 0 without rats (32-bit, toward zero).
  int32_t PercentHit() const;
  // One more kill in the hole: its blood rises, up to six.
  void RaiseBlood(int hole);

  std::array<HoleRect, kHoles> holeRects{};
  std::array<FieldPoint, kHoles> hammerPositions{};
  std::array<FieldPoint, kHoles> bloodPositions{};
  std::array<RatSlot, kHoles> rats{};
  std::array<int16_t, kHoles> bloodLevel{};

  // The counters of a game.
  int32_t ratsTotal = 0;
  int32_t ratsHit = 0;  // can become negative: a blow on an empty hole costs one
  int32_t hitsThisSecond = 0;
  int32_t percentHit = 0;

  uint8_t textColour = 0;  // for texts, the menu's cross-hair and the slider knob
  std::string cheatBuffer;

 private:
  void StartRat(int hole);

  graphics::Graphics& graphics_;
  sound::Sound& sound_;
  RandomGenerator& random_;
  const shell::Resources& resources_;
  const shell::Settings& settings_;
};

}  // namespace knuffix::play
