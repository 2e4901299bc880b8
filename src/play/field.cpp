/*
 * Runs the rats of the nine holes as small state machines and draws the field. SpawnRat picks an
 * empty slot and StartRat fills it; each AdvanceRats call then moves every slot on, through
 * rising, looking and sinking or through a death animation, until it is Empty and can be used
 * again. ScytheKill switches a living rat to its death run and updates blood and score. DrawField
 * only reads this state. InitPlayfieldTables must run before hit tests and drawing, because the
 * position tables start as zeros.
 */
#include "play/field.h"

namespace knuffix::play {

using shell::Resources;

namespace {

// The hover ring: eight outlines round (bx + 32, by + 15), slightly offset,
// so that the ring looks thick and soft.
struct RingOutline {
  int16_t dx, rx, ry;
};
constexpr std::array<RingOutline, 8> kRing = {
    {{0, 21, 10}, {0, 22, 10}, {-1, 22, 10}, {1, 22, 10}, {0, 23, 11}, {-1, 23, 11}, {1, 23, 11}, {0, 24, 12}}};

constexpr uint8_t kFullVolume = 64;

// Frames of the states: the last picture of each run.
constexpr uint16_t kLastRisingFrame = 4;
constexpr uint16_t kFirstLookingFrame = 5;
constexpr uint16_t kLastLookingFrame = 14;
// The two End values are exclusive: a slot turns Empty when its frame reaches 19 or 29, so a dying
// rat is not drawn with those pictures.
constexpr uint16_t kSquashedEnd = 19;
constexpr uint16_t kBeheadedFirst = 20;
constexpr uint16_t kBeheadedEnd = 29;

}  // namespace

Playfield::Playfield(graphics::Graphics& graphics, sound::Sound& sound, RandomGenerator& random,
                     const Resources& resources, const shell::Settings& settings)
    : graphics_(graphics), sound_(sound), random_(random), resources_(resources), settings_(settings) {}

void Playfield::InitPlayfieldTables() {
  holeRects = kHoleRects;
  hammerPositions = kHammerPositions;
  bloodPositions = kBloodPositions;
  bloodLevel.fill(0);
}

void Playfield::EmptyRatSlots() { rats.fill(RatSlot{}); }

int16_t Playfield::HoleAt(int x, int y) const {
  for (int h = 0; h < kHoles; ++h)
    if (holeRects[size_t(h)].Contains(x, y)) return int16_t(h);
  return -1;
}

// Two hits out of three rats give 200 / 3 = 66; a ratsHit of -1 with three rats gives -33.
int32_t Playfield::PercentHit() const { return ratsTotal > 0 ? ratsHit * 100 / ratsTotal : 0; }

void Playfield::PlayPainCry(uint8_t priority) {
  uint32_t r = random_.Random(12);
  sound_.PlaySample(resources_.samples[size_t(shell::kAua1 + r)], priority, kFullVolume,
                    sound::Sound::kAnyChannel, false);
}

void Playfield::RaiseBlood(int hole) {
  // The cap protects DrawField, which uses the level minus one as picture index, 0 to 5.
  if (bloodLevel[size_t(hole)] < kMaxBlood) ++bloodLevel[size_t(hole)];
}

void Playfield::SpawnRat() {
  // A draw equal to spawnChance still passes: with a chance of 9, the draws 0 to 9 start a rat, 10
  // in 200 calls on average.
  if (random_.Random(200) > settings_.spawnChance) return;
  // The nine tries may hit the same hole twice, so on a crowded field a call can end without a rat
  // although a hole is free.
  for (int attempt = 0; attempt < kHoles; ++attempt) {
    int h = int(random_.Random(kHoles));
    if (rats[size_t(h)].state == RatState::Empty) {
      StartRat(h);
      return;
    }
  }
}

void Playfield::StartRat(int hole) {
  RatSlot& rat = rats[size_t(hole)];
  rat.state = RatState::Rising;
  rat.frame = 0;
  rat.tick = 0;
  // Counts the repeats after the first round of looking. A value of 1 gives two rounds of ten
  // calls each, a value of 3 gives four.
  rat.stayLoops = uint16_t(random_.Random(3) + 1);
  rat.kind = uint8_t(random_.Random(3));
  // Counted on appearing, so a rat that sinks unhurt lowers the percentage.
  ++ratsTotal;
  static constexpr std::array<int, 4> kAppearing = {shell::kAnnoy1, shell::kAnnoy1 + 1, shell::kAnnoy1 + 2,
                                                    shell::kMuella};
  sound_.PlaySample(resources_.samples[size_t(kAppearing[random_.Random(4)])], 255, kFullVolume,
                    sound::Sound::kAnyChannel, false);
}

void Playfield::AdvanceRats() {
  for (RatSlot& rat : rats) {
    switch (rat.state) {
      case RatState::Rising:
        // The tick makes each picture last two calls, so frames 0 to 4 take ten calls before
        // looking starts at frame 5.
        if (rat.tick >= 1) {
          ++rat.frame;
          rat.tick = 0;
          if (rat.frame > kLastRisingFrame) rat.state = RatState::Looking;
        } else {
          ++rat.tick;
        }
        break;
      case RatState::Looking:
        ++rat.frame;
        rat.tick = 0;
        if (rat.frame > kLastLookingFrame) {
          if (rat.stayLoops > 0) {
            --rat.stayLoops;
            rat.frame = kFirstLookingFrame;
          } else {
            // The tick is already 0 here, so sinking from frame 4 takes eight calls; at frame 0
            // the slot is freed.
            rat.state = RatState::Sinking;
            rat.frame = kLastRisingFrame;
          }
        }
        break;
      case RatState::Sinking:
        if (rat.tick >= 1) {
          rat.tick = 0;
          --rat.frame;
          if (rat.frame == 0) rat.state = RatState::Empty;
        } else {
          ++rat.tick;
        }
        break;
      case RatState::Squashed:
        // Each picture lasts four calls here, against two in the beheaded run.
        if (rat.tick >= 3) {
          rat.tick = 0;
          ++rat.frame;
          if (rat.frame >= kSquashedEnd) rat.state = RatState::Empty;
        } else {
          ++rat.tick;
        }
        break;
      case RatState::Beheaded:
        if (rat.tick >= 1) {
          rat.tick = 0;
          ++rat.frame;
          if (rat.frame >= kBeheadedEnd) rat.state = RatState::Empty;
        } else {
          ++rat.tick;
        }
        break;
      case RatState::Empty:
        break;
    }
  }
}

void Playfield::ScytheKill(uint16_t hole) {
  // HoleAt's -1 becomes 65535 as a uint16_t and is turned away here too.
  if (hole >= kHoles) return;
  RatSlot& rat = rats[hole];
  // Dying rats are left out so that one rat cannot count as two hits or restart its animation.
  if (rat.state == RatState::Empty || rat.state == RatState::Squashed || rat.state == RatState::Beheaded) return;
  rat.frame = kBeheadedFirst;
  rat.state = RatState::Beheaded;
  rat.tick = 0;
  PlayPainCry(0);
  RaiseBlood(hole);
  ++ratsHit;
}

void Playfield::DrawField(int16_t mouseX, int16_t mouseY) {
  for (size_t h = 0; h < kHoles; ++h)
    if (bloodLevel[h] > 0)
      graphics_.DrawSprite(bloodPositions[h].x, bloodPositions[h].y,
                           resources_.bloodPictures[size_t(bloodLevel[h] - 1)]);

  int16_t hover = HoleAt(mouseX, mouseY);
  if (hover >= 0) {
    const FieldPoint& base = bloodPositions[size_t(hover)];
    for (const RingOutline& o : kRing)
      graphics_.DrawEllipse(int16_t(base.x + 32 + o.dx), int16_t(base.y + 15), o.rx, o.ry, kRingColour);
  }

  // Rats come last, over blood and ring. The holes are numbered from top to bottom of the screen,
  // so a lower rat covers the one behind it.
  for (size_t h = 0; h < kHoles; ++h) {
    const RatSlot& rat = rats[h];
    if (rat.state == RatState::Empty) continue;
    const shell::PictureOffset& at = resources_.ratOffsets[rat.kind][rat.frame];
    graphics_.DrawSprite(int16_t(at.x + ratOrigins[h].x + 1), int16_t(at.y + ratOrigins[h].y + 1),
                         resources_.ratPictures[rat.kind][rat.frame]);
  }
}

}  // namespace knuffix::play
